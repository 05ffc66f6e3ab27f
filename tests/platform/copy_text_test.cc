// copy_text at the edges of its buffer: the text is cut to leave room for its end, and nothing is
// written past the buffer. A guard byte after the buffer shows a write past it without the
// sanitizers.
#include "platform/copy_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/row_name.h"

namespace mixcalc::platform {
namespace {

constexpr char kGuard = '#';
constexpr char kUnwritten = 'x';

struct CopyRow {
  const char* name;
  const char* source;
  std::size_t capacity;
  const char* copied;
};

void PrintTo(const CopyRow& row, std::ostream* out) { *out << row.name; }

class CopyTextTest : public ::testing::TestWithParam<CopyRow> {};

TEST_P(CopyTextTest, CutsToTheCapacityAndWritesNothingPastIt) {
  const CopyRow& row = GetParam();
  // The buffer, then its guard byte.
  char memory[16];
  ASSERT_LT(row.capacity, sizeof memory);
  std::memset(memory, kUnwritten, sizeof memory);
  memory[row.capacity] = kGuard;

  copy_text(row.source, memory, row.capacity);

  EXPECT_EQ(memory[row.capacity], kGuard) << "a byte written past the buffer";
  ASSERT_NE(std::memchr(memory, '\0', row.capacity), nullptr) << "no end within the buffer";
  EXPECT_EQ(std::string(memory), row.copied);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyTextTest,
    ::testing::Values(CopyRow{"shorter than the buffer", "abc", 8, "abc"},
                      CopyRow{"one less than the capacity", "abcdefg", 8, "abcdefg"},
                      CopyRow{"exactly the capacity", "abcdefgh", 8, "abcdefg"},
                      CopyRow{"longer than the capacity", "abcdefghijk", 8, "abcdefg"},
                      CopyRow{"empty", "", 8, ""}, CopyRow{"room for the end only", "a", 1, ""}),
    testing::RowName());

}  // namespace
}  // namespace mixcalc::platform
