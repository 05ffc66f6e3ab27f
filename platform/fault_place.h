// Where a fault that the program raises itself is reported. On a system with code addresses the
// report names the return address of the function that raises it, which lies in the failing
// statement. WebAssembly has none (its code is not in memory), so there the dialogue marks each
// step that can fail with a number before taking it, and the number of the last marked step is
// reported instead. Elsewhere a mark compiles to nothing, so native programs do not change.
#ifndef MIXCALC_PLATFORM_FAULT_PLACE_H_
#define MIXCALC_PLATFORM_FAULT_PLACE_H_

#include <cstdint>

namespace mixcalc::platform {

// A place's number: the step of the dialogue in its upper hex digits, the part of the step (a
// figure of a pair, the line end) in the last one. Example: 0x42 is the second pair's
// temperature. 0 is no mark yet.
using Place = std::uint32_t;

#if MIXCALC_CODE_ADDRESSES
[[gnu::always_inline]] inline void mark_place(Place) {}
#else
inline Place marked_place = 0;
[[gnu::always_inline]] inline void mark_place(Place place) { marked_place = place; }

// What a raised fault's address holds: the place marked last.
inline std::uintptr_t marked_fault_address() { return marked_place; }
#endif

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_FAULT_PLACE_H_
