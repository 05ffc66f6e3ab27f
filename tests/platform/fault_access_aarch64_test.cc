// aarch64's fault syndromes and the signal frame's records that hold them (its instruction words
// are rows of fault_access_test.cc).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::aarch64 {
namespace {

// `access` is compared only where `known` is true; the other rows hold 0 as a filler.
struct SyndromeCase {
  const char* name;
  std::uint64_t syndrome;
  bool known;
  std::uintptr_t access;
};

// The top six bits give the exception class: 0x92000046 >> 26 is 0x24, a data abort from user
// mode. Bit 6 marks a write, so ...06 is a read and ...46 a write. A cache maintenance instruction
// sets bit 8 as well, and its row expects a read although bit 6 is set.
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
    // Starts as none of the expected codes. kAccessRead is 0, so starting from zero would hide a
    // decoder that stores nothing.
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
  // `size` includes the header: 16 leaves an 8-byte body for the syndrome, 528 leaves 520 bytes
  // that are zero after the first eight, and 8 or less leaves no body.
  Records& add(std::uint32_t magic, std::uint32_t size, std::uint64_t body = 0) {
    add_header(magic, size);
    std::vector<std::uint8_t> rest(size > 8 ? size - 8 : 0, 0);
    if (!rest.empty()) std::memcpy(rest.data(), &body, rest.size() < 8 ? rest.size() : 8);
    bytes_.insert(bytes_.end(), rest.begin(), rest.end());
    return *this;
  }
  // A header alone, whatever size it claims.
  Records& add_header(std::uint32_t magic, std::uint32_t size) {
    std::uint8_t header[8];
    std::memcpy(header, &magic, 4);
    std::memcpy(header + 4, &size, 4);
    bytes_.insert(bytes_.end(), header, header + 8);
    return *this;
  }
  Records& end() { return add_header(0, 0); }
  // Drops bytes from the end; `count` must not exceed what has been added.
  Records& cut(std::size_t count) {
    bytes_.erase(bytes_.end() - static_cast<std::ptrdiff_t>(count), bytes_.end());
    return *this;
  }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr std::uint32_t kFloatMagic = 0x46508001;
constexpr std::uint32_t kSyndromeMagic = 0x45535201;
// Header included: 8 bytes, two 4-byte status words and 32 registers of 16 bytes.
constexpr std::uint32_t kFloatSize = 528;
constexpr std::uint64_t kSyndrome = 0x92000046;

struct RecordsCase {
  const char* name;
  Records records;
  bool found;
};

// The rows pin down the walk over the records. A syndrome record without a body is stepped over,
// and the search goes on. The end marker stops it, as does a size that cannot be followed: 4096 in
// an area of 32 bytes, or 0, which would never advance. The last area keeps only four bytes of its
// final header, so the size there cannot be read.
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
    // Zero differs from kSyndrome, so a found record must really have been copied out.
    std::uint64_t syndrome = 0;
    ASSERT_EQ(find_fault_syndrome(c.records.data(), c.records.size(), &syndrome), c.found);
    if (c.found) {
      EXPECT_EQ(syndrome, kSyndrome);
    }
  }
}

}  // namespace
}  // namespace mixcalc::platform::aarch64
