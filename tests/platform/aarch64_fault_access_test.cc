// Decoding of aarch64 fault syndromes and instruction words. The words are what the GNU assembler
// gives for the instruction in each row's name.
#include "platform/aarch64_fault_access.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/fault_codes.h"

namespace mixcalc::platform::aarch64 {
namespace {

// Checks how the kind of access behind a fault is worked out from three inputs: an instruction
// word, a syndrome value, and the area of frame records that may hold that syndrome. No fault is
// raised; each test walks a table of literal inputs and names the row in its trace. The record
// areas are built byte by byte with a small builder, so that malformed ones can be made as easily
// as well-formed ones. The syndrome used in those areas is also a row of the syndrome table, which
// ties the two steps together.
struct InstructionCase {
  const char* name;
  std::uint32_t word;
  std::uintptr_t access;
};

// No single bit gives the direction. ldr x0 (0xF9400020) and str x0 (0xF9000020) differ in bit 22
// alone, yet ldrsw and str q0 both have bit 23 set and bit 22 clear, one loading and the other
// storing; bit 26, set for the vector register, tells them apart.
const InstructionCase kInstructionCases[] = {
    // Loads of one register, every addressing form.
    {"ldr x0, [x1]", 0xF9400020, kAccessRead},
    {"ldr w0, [x1, #4]", 0xB9400420, kAccessRead},
    {"ldrb w0, [x1], #1", 0x38401420, kAccessRead},
    {"ldrsw x0, [x1, x2]", 0xB8A26820, kAccessRead},
    {"ldursb w0, [x1, #-3]", 0x38DFD020, kAccessRead},
    {"ldur x0, [x1, #-8]", 0xF85F8020, kAccessRead},
    {"ldtr x0, [x1]", 0xF8400820, kAccessRead},
    {"ldr q0, [x1]", 0x3DC00020, kAccessRead},
    {"ldr d0, [x1, #8]", 0xFD400420, kAccessRead},
    {"ldraa x0, [x1]", 0xF8200420, kAccessRead},
    {"ldapr x0, [x1]", 0xF8BFC020, kAccessRead},
    {"ldapur w0, [x1, #4]", 0x99404020, kAccessRead},
    {"ldr x0, <literal>", 0x58000000, kAccessRead},
    // Loads of several registers.
    {"ldp x0, x1, [x2]", 0xA9400440, kAccessRead},
    {"ldp q0, q1, [x2, #32]!", 0xADC10440, kAccessRead},
    {"ldxr x0, [x1]", 0xC85F7C20, kAccessRead},
    {"ldar w0, [x1]", 0x88DFFC20, kAccessRead},
    {"ld1 {v0.16b}, [x1]", 0x4C407020, kAccessRead},
    {"ld1 {v0.s}[1], [x1], #4", 0x0DDF9020, kAccessRead},
    // Stores.
    {"str x0, [x1]", 0xF9000020, kAccessWrite},
    {"strb w0, [x1, #1]!", 0x38001C20, kAccessWrite},
    {"stur w0, [x1, #-4]", 0xB81FC020, kAccessWrite},
    {"sttr x0, [x1]", 0xF8000820, kAccessWrite},
    {"str q0, [x1]", 0x3D800020, kAccessWrite},
    {"str d0, [x1, x2, lsl #3]", 0xFC227820, kAccessWrite},
    {"stp x29, x30, [sp, #-16]!", 0xA9BF7BFD, kAccessWrite},
    {"stp q0, q1, [x2]", 0xAD000440, kAccessWrite},
    {"stxr w3, x0, [x1]", 0xC8037C20, kAccessWrite},
    {"stlr x0, [x1]", 0xC89FFC20, kAccessWrite},
    {"stlur w0, [x1]", 0x99000020, kAccessWrite},
    {"st1 {v0.16b}, [x1]", 0x4C007020, kAccessWrite},
    {"st1 {v0.s}[1], [x1], #4", 0x0D9F9020, kAccessWrite},
    // Reads that also write.
    {"ldadd x0, x1, [x2]", 0xF8200041, kAccessWrite},
    {"swp w0, w1, [x2]", 0xB8208041, kAccessWrite},
    {"cas x0, x1, [x2]", 0xC8A07C41, kAccessWrite},
    {"casp x0, x1, x2, x3, [x4]", 0x48207C82, kAccessWrite},
    // Not a memory access: nothing to go by.
    {"add x0, x1, x2", 0x8B020020, kAccessRead},
};

TEST(Aarch64FaultAccessTest, InstructionWordGivesItsDirection) {
  for (const InstructionCase& c : kInstructionCases) {
    SCOPED_TRACE(c.name);
    // A mismatch does not end the loop, so one run reports every wrong row.
    EXPECT_EQ(access_from_instruction(c.word), c.access);
  }
}

struct SyndromeCase {
  const char* name;
  std::uint64_t syndrome;
  bool known;
  // Compared only when `known` is true; the other rows hold 0 as a filler.
  std::uintptr_t access;
};

// The bits from 26 up give the class: 0x92000006 >> 26 is 0x24, a data abort, and 0x82000006 >> 26
// is 0x20, an instruction abort. Within a data abort bit 6 marks a write, as in 0x92000046. The
// cache maintenance row, 0x92000146, has bit 6 set too, but also bit 8, and must come out as a
// read.
const SyndromeCase kSyndromeCases[] = {
    {"data abort, read, translation fault", 0x92000006, true, kAccessRead},
    {"data abort, write, translation fault", 0x92000046, true, kAccessWrite},
    {"data abort, write, permission fault", 0x9200004F, true, kAccessWrite},
    {"data abort from the kernel on a user's behalf, write", 0x96000046, true, kAccessWrite},
    {"data abort by a cache maintenance instruction", 0x92000146, true, kAccessRead},
    {"instruction abort", 0x82000006, true, kAccessExecute},
    {"instruction abort taken in the kernel", 0x86000006, true, kAccessExecute},
    {"unknown reason", 0x02000000, false, 0},
    {"breakpoint instruction", 0xF20003E8, false, 0},
};

TEST(Aarch64FaultAccessTest, SyndromeGivesTheAccessOfAnAbortOnly) {
  for (const SyndromeCase& c : kSyndromeCases) {
    SCOPED_TRACE(c.name);
    // A decoder that returned true without storing an access would leave this value to be compared
    // below.
    std::uintptr_t access = 0xDEAD;
    ASSERT_EQ(access_from_syndrome(c.syndrome, &access), c.known);
    if (c.known) {
      EXPECT_EQ(access, c.access);
    }
  }
}

// A reserved area laid out as the kernel lays it: records of an 8-byte header (magic, size in
// bytes) and a body, the syndrome record's body being the 64-bit syndrome.
class Records {
 public:
  // `size` counts the 8 header bytes, as the header itself does: 16 leaves room for just the
  // 64-bit body, and 528 gives 520 body bytes, zero after the first 8.
  Records& add(std::uint32_t magic, std::uint32_t size, std::uint64_t body = 0) {
    add_header(magic, size);
    // The test against 8 keeps the unsigned subtraction from wrapping to a huge length.
    std::vector<std::uint8_t> rest(size > 8 ? size - 8 : 0, 0);
    if (!rest.empty()) std::memcpy(rest.data(), &body, rest.size() < 8 ? rest.size() : 8);
    bytes_.insert(bytes_.end(), rest.begin(), rest.end());
    return *this;
  }
  // A header alone, whatever size it claims.
  Records& add_header(std::uint32_t magic, std::uint32_t size) {
    // The fields are copied in the host's byte order, the magic first and the size at offset 4.
    std::uint8_t header[8];
    std::memcpy(header, &magic, 4);
    std::memcpy(header + 4, &size, 4);
    bytes_.insert(bytes_.end(), header, header + 8);
    return *this;
  }
  Records& end() { return add_header(0, 0); }
  // `count` must not exceed the bytes gathered so far. Cutting 4 from a trailing header leaves its
  // magic without its size.
  Records& cut(std::size_t count) {
    bytes_.erase(bytes_.end() - static_cast<std::ptrdiff_t>(count), bytes_.end());
    return *this;
  }
  // The pointer holds only until the next record is added, since the vector may move its bytes.
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr std::uint32_t kFloatMagic = 0x46508001;
constexpr std::uint32_t kSyndromeMagic = 0x45535201;
constexpr std::uint32_t kFloatSize = 528;
constexpr std::uint64_t kSyndrome = 0x92000046;

struct RecordsCase {
  const char* name;
  // Held by value: the chained calls return a reference to a temporary, which is copied here
  // before it ends.
  Records records;
  bool found;
};

// A syndrome record of 8 bytes has no body and is passed over, the search going on to the next. A
// size that cannot be right stops the search instead: 4096 reaches past an area of 32 bytes, and 0
// would never move the walk forward.
TEST(Aarch64FaultAccessTest, SyndromeRecordIsFoundAmongTheFrameRecords) {
  const RecordsCase cases[] = {
      {"after the floating-point record",
       Records().add(kFloatMagic, kFloatSize).add(kSyndromeMagic, 16, kSyndrome).end(), true},
      {"first", Records().add(kSyndromeMagic, 16, kSyndrome).end(), true},
      {"absent, as under an emulator", Records().add(kFloatMagic, kFloatSize).end(), false},
      {"too short to hold a syndrome",
       Records().add(kSyndromeMagic, 8).add(kSyndromeMagic, 16, kSyndrome).end(), true},
      {"beyond the end marker",
       Records().add(kFloatMagic, kFloatSize).end().add(kSyndromeMagic, 16, kSyndrome), false},
      {"behind a record that claims more than the area holds",
       Records().add_header(kFloatMagic, 4096).add(kSyndromeMagic, 16, kSyndrome).end(), false},
      {"behind a record that claims less than its header",
       Records().add_header(kFloatMagic, 0).add(kSyndromeMagic, 16, kSyndrome).end(), false},
      {"in an area that ends inside a header",
       Records().add(kFloatMagic, kFloatSize).add_header(kSyndromeMagic, 16).cut(4), false},
  };
  for (const RecordsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Differs from `kSyndrome`, so a search that reports success without storing anything fails
    // the comparison.
    std::uint64_t syndrome = 0;
    ASSERT_EQ(find_fault_syndrome(c.records.data(), c.records.size(), &syndrome), c.found);
    if (c.found) {
      EXPECT_EQ(syndrome, kSyndrome);
    }
  }
}

}  // namespace
}  // namespace mixcalc::platform::aarch64
