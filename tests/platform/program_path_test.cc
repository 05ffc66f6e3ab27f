// The module path calls of the real platform layer at the edges of their buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace mixcalc::platform {
namespace {

TEST(ProgramPathTest, IsCutToTheBufferLeavingRoomForItsEnd) {
  char whole[kPathCapacity];
  get_program_path(whole, sizeof whole);
  ASSERT_GT(std::strlen(whole), 4u);
  char cut[5];
  std::memset(cut, 'x', sizeof cut);
  get_program_path(cut, sizeof cut);
  EXPECT_EQ(std::string(cut), std::string(whole, 4));
  char none[1] = {'x'};
  get_program_path(none, sizeof none);
  EXPECT_EQ(none[0], '\0');
}

TEST(ProgramPathDeathTest, NoRoomForTheEndIsCaught) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out in this build";
#else
  char path[1];
  EXPECT_DEATH(get_program_path(path, 0), "capacity >= 1");
  std::uintptr_t base = 0;
  EXPECT_DEATH(find_module(0, &base, path, 0), "capacity >= 1");
#endif
}

}  // namespace
}  // namespace mixcalc::platform
