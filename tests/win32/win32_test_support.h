// Small Win32 helpers shared by the Windows-only tests: owned handles, scratch files, a pipe
// reader, child processes with their standard handles set up, and the parts of a fault report.
#ifndef MIXCALC_TESTS_WIN32_WIN32_TEST_SUPPORT_H_
#define MIXCALC_TESTS_WIN32_WIN32_TEST_SUPPORT_H_

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace win32_test {

// The program built at the top of the build tree, found from this test's own folder by the
// relative path `from_test` ('/' separated), since a path from the build host means nothing to
// the Windows side.
inline std::string built_program_path(const char* from_test) {
  char path[MAX_PATH + 1];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string program = path;
  program.erase(program.rfind('\\') + 1);
  for (const char* c = from_test; *c != '\0'; ++c) program += *c == '/' ? '\\' : *c;
  return program;
}

inline mixcalc::platform::Handle to_handle(HANDLE handle) {
  return reinterpret_cast<mixcalc::platform::Handle>(handle);
}

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~OwnedHandle() { reset(); }

  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// An empty read-write file in the temporary folder, gone when its handle closes. `inheritable` lets
// a child process take it as a standard handle.
inline OwnedHandle create_temp_file(bool inheritable = false) {
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "mxc", 0, path);
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, inheritable ? TRUE : FALSE};
  return OwnedHandle(CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &security, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

// The whole content of a file, from its start.
inline std::vector<std::uint8_t> read_whole_file(HANDLE file) {
  std::vector<std::uint8_t> content;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::uint8_t buffer[4096];
  DWORD count = 0;
  while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    content.insert(content.end(), buffer, buffer + count);
  }
  return content;
}

// Reads a pipe on its own thread until the writer has gone, so that a writer is never blocked by a
// full pipe.
class PipeDrain {
 public:
  explicit PipeDrain(HANDLE reader)
      : thread_([this, reader] {
          std::uint8_t buffer[4096];
          DWORD count = 0;
          while (ReadFile(reader, buffer, sizeof buffer, &count, nullptr) && count > 0) {
            bytes_.insert(bytes_.end(), buffer, buffer + count);
          }
        }) {}
  ~PipeDrain() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the writer to go; every writing end must be closed first.
  std::vector<std::uint8_t> finish() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::thread thread_;
};

// What a child process gets as a standard handle.
enum class Source { kFile, kPipe, kNone, kWriteOnly };  // kWriteOnly: every read fails
enum class Sink { kPipe, kFile, kNone, kGoneReader };   // kGoneReader: a pipe nobody reads

struct ProcessSetup {
  Source input = Source::kFile;
  std::string input_bytes{};  // kFile and kPipe; the pipe is closed after them
  Sink output = Sink::kPipe;
};

struct ProcessRun {
  bool started = false;
  DWORD exit_code = 0;
  std::string out;  // the pipe's bytes or the file's content
  std::string err;
};

inline std::string to_string(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Runs `program` with `arguments` to its end; standard error is always a pipe.
inline ProcessRun run_process(const std::string& program, const std::string& arguments,
                              const ProcessSetup& setup) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  auto make_pipe = [&](OwnedHandle& parent_end, OwnedHandle& child_end, bool child_reads) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    CreatePipe(&read_end, &write_end, &inherit, 0);
    parent_end.reset(child_reads ? write_end : read_end);
    child_end.reset(child_reads ? read_end : write_end);
    SetHandleInformation(parent_end.get(), HANDLE_FLAG_INHERIT, 0);
  };

  OwnedHandle input_parent, input_child, output_parent, output_child, error_parent, error_child;
  switch (setup.input) {
    case Source::kFile: {
      input_child = create_temp_file(true);
      DWORD written = 0;
      WriteFile(input_child.get(), setup.input_bytes.data(),
                static_cast<DWORD>(setup.input_bytes.size()), &written, nullptr);
      SetFilePointer(input_child.get(), 0, nullptr, FILE_BEGIN);
      break;
    }
    case Source::kPipe:
      make_pipe(input_parent, input_child, true);
      break;
    case Source::kNone:
      break;
    case Source::kWriteOnly:
      input_child.reset(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr));
      break;
  }
  switch (setup.output) {
    case Sink::kPipe:
    case Sink::kGoneReader:
      make_pipe(output_parent, output_child, false);
      if (setup.output == Sink::kGoneReader) output_parent.reset();
      break;
    case Sink::kFile: {
      // The child writes through an inheritable copy; the parent reads back through its own.
      output_parent = create_temp_file();
      HANDLE copy = nullptr;
      DuplicateHandle(GetCurrentProcess(), output_parent.get(), GetCurrentProcess(), &copy, 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
      output_child.reset(copy);
      break;
    }
    case Sink::kNone:
      break;
  }
  make_pipe(error_parent, error_child, false);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_child.get() != nullptr ? input_child.get() : INVALID_HANDLE_VALUE;
  startup.hStdOutput = output_child.get() != nullptr ? output_child.get() : INVALID_HANDLE_VALUE;
  startup.hStdError = error_child.get();
  std::string command = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
  PROCESS_INFORMATION process{};
  ProcessRun run;
  run.started = CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process) != 0;
  input_child.reset();
  output_child.reset();
  error_child.reset();

  const bool output_piped = setup.output == Sink::kPipe;
  PipeDrain error_drain(error_parent.get());
  std::optional<PipeDrain> output_drain;
  if (output_piped) output_drain.emplace(output_parent.get());
  if (setup.input == Source::kPipe) {
    // A program that ends early leaves the rest unread; the failed write is of no interest.
    DWORD written = 0;
    WriteFile(input_parent.get(), setup.input_bytes.data(),
              static_cast<DWORD>(setup.input_bytes.size()), &written, nullptr);
    input_parent.reset();
  }
  if (run.started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  run.err = to_string(error_drain.finish());
  if (output_piped) run.out = to_string(output_drain->finish());
  if (setup.output == Sink::kFile) run.out = to_string(read_whole_file(output_parent.get()));
  return run;
}
// Shows CR and LF, so that a difference in line ends is visible in a failure.
inline std::string visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n\n";
    } else {
      shown += c;
    }
  }
  return shown;
}

// Splits "Exception <class> in module <module> at <8 hex digits>.\r\n<line 2>\r\n\r\n".
struct ReportParts {
  std::string class_name;
  std::string module;
  std::uintptr_t address_field = 0;
  std::string second_line;
};

inline bool split_report(const std::string& err, ReportParts* parts) {
  const std::string head = "Exception ";
  const std::size_t first_end = err.find("\r\n");
  if (err.compare(0, head.size(), head) != 0 || first_end == std::string::npos) return false;
  const std::string first = err.substr(0, first_end);
  const std::size_t in_module = first.find(" in module ");
  const std::size_t at = first.rfind(" at ");
  if (in_module == std::string::npos || at == std::string::npos || at < in_module) return false;
  const std::string field = first.substr(at + 4);
  if (field.size() != 9 || field.back() != '.') return false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (std::strchr("0123456789ABCDEF", field[i]) == nullptr) return false;
  }
  parts->class_name = first.substr(head.size(), in_module - head.size());
  parts->module = first.substr(in_module + 11, at - in_module - 11);
  parts->address_field = std::strtoull(field.substr(0, 8).c_str(), nullptr, 16);
  const std::string tail = "\r\n\r\n";
  if (err.size() < first_end + 2 + tail.size() ||
      err.compare(err.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  parts->second_line = err.substr(first_end + 2, err.size() - first_end - 2 - tail.size());
  return true;
}

// Far more frames than any stack holds; the bound only hides the endless recursion from the
// compiler.
inline volatile int recursion_limit = 1 << 30;

[[gnu::noinline]] inline int recurse_deeply(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth >= recursion_limit) return frame[0];
  return recurse_deeply(depth + 1) + frame[depth % 7];
}

inline void overflow_stack() { (void)recurse_deeply(0); }

}  // namespace win32_test

#endif  // MIXCALC_TESTS_WIN32_WIN32_TEST_SUPPORT_H_
