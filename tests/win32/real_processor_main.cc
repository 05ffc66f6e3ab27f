// The main of a test program that runs only on a real processor (emulated_processor.h).
#include <gtest/gtest.h>

#include "tests/win32/emulated_processor.h"

int main(int argc, char** argv) {
  if (win32_test::skipped_on_emulated_processor()) {
    return win32_test::kSkippedExit;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
