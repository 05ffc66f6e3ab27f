// Small Win32 helpers shared by the Windows-only tests: owned handles, scratch files, a pipe reader.
#ifndef MIXCALC_TESTS_WIN32_WIN32_TEST_SUPPORT_H_
#define MIXCALC_TESTS_WIN32_WIN32_TEST_SUPPORT_H_

#include <windows.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace win32_test {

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

// An empty read-write file in the temporary folder, gone when its handle closes. `inheritable` lets a
// child process take it as a standard handle.
inline OwnedHandle create_temp_file(bool inheritable = false) {
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "mxc", 0, path);
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, inheritable ? TRUE : FALSE};
  return OwnedHandle(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &security, CREATE_ALWAYS,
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

}  // namespace win32_test

#endif  // MIXCALC_TESTS_WIN32_WIN32_TEST_SUPPORT_H_
