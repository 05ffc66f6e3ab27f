#include "program_under_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>  // environ, access

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace mixcalc::e2e {
namespace {

// A test process that has no program to test ends with this, before its first test.
constexpr int kNoProgramExitCode = 2;

// The variable's value; empty when it is not set. A variable set to nothing is a mistake in the
// setting (an unset shell variable expanded into it), said as such.
std::string setting(const char* name, std::string& problem) {
  const char* value = std::getenv(name);
  if (value == nullptr) return {};
  if (*value == '\0' && problem.empty()) problem = std::string(name) + " is set but empty";
  return value;
}

// A switch: unset or 0 is off, 1 is on, anything else a mistake in the setting.
bool switch_on(const char* name, std::string& problem) {
  const std::string value = setting(name, problem);
  if (value == "1") return true;
  if (!value.empty() && value != "0" && problem.empty()) {
    problem = std::string(name) + " is " + value + ", where 0 or 1 is meant";
  }
  return false;
}

// Why `path` cannot serve as what `role` says; empty when it can.
std::string unusable(const std::string& path, const char* role, int access_mode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return role + (" " + path) + ": " + std::strerror(errno);
  }
  if (!S_ISREG(status.st_mode)) return role + (" " + path) + " is not a file";
  if (::access(path.c_str(), access_mode) != 0) {
    return role + (" " + path) + (access_mode == X_OK ? " cannot be run: " : " cannot be read: ") +
           std::strerror(errno);
  }
  return {};
}

// The last component of the file's full path, as the Linux program's report names its module.
std::string linux_module(const std::string& path) {
  char* full = ::realpath(path.c_str(), nullptr);
  const std::string resolved = full != nullptr ? full : path;
  std::free(full);
  return resolved.substr(resolved.rfind('/') + 1);
}

ProgramUnderTest read_program_under_test(std::string& problem) {
  ProgramUnderTest program;
  const std::string launcher = setting("MIXCALC_E2E_LAUNCHER", problem);
  const std::string path = setting("MIXCALC_E2E_PROGRAM", problem);
  program.x87_traps = !switch_on("MIXCALC_NO_X87_TRAPS", problem);
  program.x87_fault_address = !switch_on("MIXCALC_NO_X87_FAULT_ADDRESS", problem);
  program.every_plumbing = !switch_on("MIXCALC_E2E_ONE_PLUMBING", problem);
  if (!problem.empty()) return program;
  if (path.empty()) {
    if (!launcher.empty()) {
      problem = "MIXCALC_E2E_LAUNCHER names " + launcher + " but MIXCALC_E2E_PROGRAM no program";
      return program;
    }
    program.command = {MIXCALC_BINARY};
    program.module = "mixcalc";
    problem = unusable(MIXCALC_BINARY, "the built program", X_OK);
    return program;
  }
  const std::string_view file = path;
  program.wasi = file.ends_with(".wasm");
  program.windows = file.ends_with(".exe");
  if (launcher.empty()) {
    if (program.wasi || program.windows) {
      problem = "MIXCALC_E2E_PROGRAM names " + path + ", which needs its " +
                (program.wasi ? "WASI runner" : "Wine loader") + " in MIXCALC_E2E_LAUNCHER";
      return program;
    }
    // Another build's Linux program, started as the built one is.
    program.command = {path};
    program.module = linux_module(path);
    problem = unusable(path, "MIXCALC_E2E_PROGRAM", X_OK);
    return program;
  }
  problem = unusable(launcher, "MIXCALC_E2E_LAUNCHER", X_OK);
  if (problem.empty()) problem = unusable(path, "MIXCALC_E2E_PROGRAM", R_OK);
  program.command = {launcher, path};
  // A WebAssembly program under a WASI runner: its platform layer is the WASI one, and its
  // module is always the program's name.
  if (program.wasi) {
    program.module = "mixcalc";
    return program;
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "WINE", 4) == 0 || std::strncmp(*entry, "QEMU_", 5) == 0) {
      program.launcher_environment.emplace_back(*entry);
    }
  }
  // A Linux program for another processor, under a user-mode emulator.
  if (!program.windows) {
    program.module = linux_module(path);
    return program;
  }
  // Wine names the module by its file name, extension included.
  program.module = std::string(file.substr(file.rfind('/') + 1));
  return program;
}

struct Reading {
  ProgramUnderTest program;
  std::string problem;
};

const Reading& reading() {
  static const Reading kReading = [] {
    Reading result;
    result.program = read_program_under_test(result.problem);
    return result;
  }();
  return kReading;
}

// Says, before the first test, which program the tests run, and ends the process there when the
// setting names none that can run.
class ProgramCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    const Reading& read = reading();
    if (!read.problem.empty()) {
      std::cerr << "mixcalc end-to-end tests: no program to test: " << read.problem << "\n";
      std::exit(kNoProgramExitCode);
    }
    std::cerr << "mixcalc end-to-end tests: program " << program_file();
    if (read.program.command.size() > 1) std::cerr << " through " << read.program.command.front();
    std::cerr << "\n";
  }
};

[[maybe_unused]] const auto* const kProgramCheck =
    ::testing::AddGlobalTestEnvironment(new ProgramCheck);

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

const ProgramUnderTest& program_under_test() { return reading().program; }

const std::string& program_file() { return program_under_test().command.back(); }

bool is_arithmetic(std::string_view error_class) {
  return error_class == "EZeroDivide" || error_class == "EInvalidOp" || error_class == "EOverflow";
}

bool can_show(std::string_view error_class) {
  return program_under_test().x87_traps || !is_arithmetic(error_class);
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
