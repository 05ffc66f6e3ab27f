#include "program_under_test.h"

#include <gtest/gtest.h>
#include <unistd.h>  // environ

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace mixcalc::e2e {
namespace {

bool variable_is_one(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

ProgramUnderTest read_program_under_test() {
  ProgramUnderTest program;
  const char* launcher = std::getenv("MIXCALC_E2E_LAUNCHER");
  const char* path = std::getenv("MIXCALC_E2E_PROGRAM");
  if (launcher == nullptr || path == nullptr || *launcher == '\0' || *path == '\0') {
    program.command = {MIXCALC_BINARY};
    program.module = "mixcalc";
    return program;
  }
  program.command = {launcher, path};
  const std::string_view file = path;
  // A WebAssembly program under a WASI runner: its platform layer is the WASI one, and its
  // module is always the program's name.
  if (file.ends_with(".wasm")) {
    program.wasi = true;
    program.module = "mixcalc";
    program.every_plumbing = !variable_is_one("MIXCALC_E2E_ONE_PLUMBING");
    return program;
  }
  program.windows = true;
  // Wine names the module by its file name, extension included.
  program.module = std::string(file.substr(file.rfind('/') + 1));
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "WINE", 4) == 0 || std::strncmp(*entry, "QEMU_", 5) == 0) {
      program.launcher_environment.emplace_back(*entry);
    }
  }
  program.x87_traps = !variable_is_one("MIXCALC_NO_X87_TRAPS");
  program.every_plumbing = !variable_is_one("MIXCALC_E2E_ONE_PLUMBING");
  return program;
}

int loader_retries = 0;

// Reports the retries once all tests have run, so that they are seen, not hidden.
class LoaderRetryReport : public ::testing::Environment {
 public:
  void TearDown() override {
    if (program_under_test().windows) {
      std::cerr << "Wine loader start-up failures retried: " << loader_retries << "\n";
    }
  }
};

[[maybe_unused]] const auto* const kReport =
    ::testing::AddGlobalTestEnvironment(new LoaderRetryReport);

}  // namespace

const ProgramUnderTest& program_under_test() {
  static const ProgramUnderTest kProgram = read_program_under_test();
  return kProgram;
}

bool can_show(std::string_view error_class) {
  return program_under_test().x87_traps ||
         (error_class != "EZeroDivide" && error_class != "EInvalidOp" &&
          error_class != "EOverflow");
}

void LinuxProgramTest::SetUp() {
  if (program_under_test().windows) {
    GTEST_SKIP() << "signals, descriptors, resource limits, /proc and pseudo-terminals are "
                    "Linux's; the Windows program's own cases are in tests/win32/";
  }
  if (program_under_test().wasi) GTEST_SKIP() << kLinuxOnlyNotUnderWasi;
}

void note_loader_retry(std::string_view description) {
  ++loader_retries;
  std::cerr << "Wine loader start-up failure " << loader_retries << ", run again: " << description
            << "\n";
}

}  // namespace mixcalc::e2e
