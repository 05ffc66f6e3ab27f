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

// The place is a template argument, so that a native build, even unoptimised, computes and
// passes nothing for a mark.
#if MIXCALC_CODE_ADDRESSES
template <Place kPlace>
[[gnu::always_inline]] inline void mark_place() {}
#else
inline Place marked_place = 0;
template <Place kPlace>
[[gnu::always_inline]] inline void mark_place() {
  marked_place = kPlace;
}
#endif

// The address of a fault that the caller raises itself: the caller's return address, or the place
// marked last where code has none. Always inlined, so that the return address is the caller's own
// (even unoptimised); the caller is never inlined, so that it lies in the failing statement.
[[gnu::always_inline]] inline std::uintptr_t raised_fault_address() {
#if MIXCALC_CODE_ADDRESSES
  return reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
#else
  return marked_place;
#endif
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_FAULT_PLACE_H_
