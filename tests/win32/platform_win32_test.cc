// The Win32 platform layer against the system itself: standard handles, device kinds, reads and
// writes on files and pipes, code pages, modules. Faults are in fault_handler_win32_test.cc.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/win32/win32_test_support.h"

namespace mixcalc::platform {
namespace {

using win32_test::OwnedHandle;
using win32_test::to_handle;

// Both ways the system can say that a standard handle is missing, INVALID_HANDLE_VALUE and null,
// must come out as the one value kInvalidHandle. A real file handle goes first in each slot, which
// shows that a good handle passes through and that the slot is read afresh at each call.
TEST(StdHandleWin32, InvalidAndNullHandlesReadAsNoHandle) {
  struct Case {
    StdStream stream;
    DWORD selector;
  };
  const Case cases[] = {
      {StdStream::kInput, STD_INPUT_HANDLE},
      {StdStream::kOutput, STD_OUTPUT_HANDLE},
      {StdStream::kError, STD_ERROR_HANDLE},
  };
  OwnedHandle file = win32_test::create_temp_file();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stream));
    // The slots belong to the whole process, and the test framework prints through standard output
    // too, so each pass puts the old handle back before the next one starts.
    const HANDLE saved = GetStdHandle(c.selector);
    ASSERT_TRUE(SetStdHandle(c.selector, file.get()));
    EXPECT_EQ(get_std_handle(c.stream), to_handle(file.get()));
    ASSERT_TRUE(SetStdHandle(c.selector, INVALID_HANDLE_VALUE));
    EXPECT_EQ(get_std_handle(c.stream), kInvalidHandle);
    ASSERT_TRUE(SetStdHandle(c.selector, nullptr));
    EXPECT_EQ(get_std_handle(c.stream), kInvalidHandle);
    SetStdHandle(c.selector, saved);
  }
}

TEST(DeviceKindWin32, EachKindOfHandle) {
  OwnedHandle file = win32_test::create_temp_file();
  HANDLE pipe_read = nullptr;
  HANDLE pipe_write = nullptr;
  ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, nullptr, 0));
  OwnedHandle reader(pipe_read);
  OwnedHandle writer(pipe_write);
  OwnedHandle nul(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(nul.get(), INVALID_HANDLE_VALUE);
  // Duplicating and closing gives a handle value that was good once, while the file itself stays
  // open for the disk row. The system may reuse the value for the next handle it opens, so nothing
  // may be opened between here and the checks.
  HANDLE closed = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), file.get(), GetCurrentProcess(), &closed, 0,
                              FALSE, DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(CloseHandle(closed));

  struct Case {
    const char* name;
    Handle handle;
    DeviceKind kind;
  };
  const Case cases[] = {
      {"disk file", to_handle(file.get()), DeviceKind::kDisk},
      {"pipe, reading end", to_handle(reader.get()), DeviceKind::kPipe},
      {"pipe, writing end", to_handle(writer.get()), DeviceKind::kPipe},
      {"NUL device", to_handle(nul.get()), DeviceKind::kCharacter},
      {"invalid handle", kInvalidHandle, DeviceKind::kUnknown},
      {"null handle", 0, DeviceKind::kUnknown},
      {"closed handle", to_handle(closed), DeviceKind::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_device_kind(c.handle), c.kind);
  }
}

// The end of a file is not an error: it reads as count 0 with error 0, however often it is asked
// for.
TEST(ReadWin32, FileComesInPiecesOfCapacityThenEmptyReads) {
  std::vector<std::uint8_t> content(300);
  // Since 7 is odd, the low bytes of i * 7 repeat only after 256 steps. The first two pieces of
  // 128 therefore differ (they start with 0 and 128), and a repeated or swapped piece would show
  // in the final comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
  OwnedHandle file = win32_test::create_temp_file();
  ASSERT_EQ(write(to_handle(file.get()), content.data(), 300), 0);
  // The write left the position at 300; without this move the first read would already meet the
  // end of the file.
  ASSERT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN), 0u);

  std::vector<std::uint8_t> got;
  // 300 bytes through a buffer of 128 come as 128 + 128 + 44, then twice nothing.
  const std::int32_t expected_counts[] = {128, 128, 44, 0, 0};
  for (std::int32_t expected : expected_counts) {
    std::uint8_t buffer[128];
    const ReadResult result = read(to_handle(file.get()), buffer, sizeof buffer);
    EXPECT_EQ(result.error, 0);
    // This stops the test on a mismatch, since the count is used next as the length of the range
    // copied from the buffer.
    ASSERT_EQ(result.count, expected);
    got.insert(got.end(), buffer, buffer + result.count);
  }
  EXPECT_EQ(got, content);
}

TEST(ReadWin32, PipeWhoseWriterHasGoneEndsTheData) {
  HANDLE pipe_read = nullptr;
  HANDLE pipe_write = nullptr;
  ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, nullptr, 0));
  OwnedHandle reader(pipe_read);
  const std::uint8_t line[] = {'2', ' ', '2', '0', '\r', '\n'};
  ASSERT_EQ(write(to_handle(pipe_write), line, sizeof line), 0);
  // This is the only writing end. The six bytes already sent stay in the pipe, but with the end
  // still open the second read would wait for more data instead of finishing.
  CloseHandle(pipe_write);

  std::uint8_t buffer[128];
  ReadResult result = read(to_handle(reader.get()), buffer, sizeof buffer);
  EXPECT_EQ(result.error, 0);
  ASSERT_EQ(result.count, static_cast<std::int32_t>(sizeof line));
  EXPECT_EQ(std::memcmp(buffer, line, sizeof line), 0);
  // The system reports the next read as a failure with ERROR_BROKEN_PIPE; the layer hands back
  // the end of the data instead.
  DWORD count = 0;
  const BOOL read_ok = ReadFile(reader.get(), buffer, sizeof buffer, &count, nullptr);
  // Taken before the checks, since calls made by the test macros could replace the thread's last
  // error.
  const DWORD error = GetLastError();
  ASSERT_FALSE(read_ok);
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE));
  result = read(to_handle(reader.get()), buffer, sizeof buffer);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.count, 0);
}

// The next reader of the same open file starts with the bytes read but not used, even where the
// position lies past 4 GiB, beyond what a 32-bit move can reach.
TEST(GiveBackInputWin32, MovesTheFilePositionBackPastFourGiB) {
  OwnedHandle file = win32_test::create_temp_file();
  DWORD returned = 0;
  // Sparse, so that the system need not write 4 GiB of zeros first; where it cannot be, it must.
  DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER start;
  // That is 4294967312, whose low 32 bits are just 16: a move that lost the upper half would end
  // up near the start of the file and fail the last check.
  start.QuadPart = (std::int64_t{1} << 32) + 16;
  ASSERT_TRUE(SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN));
  const char kLine[] = "2 20\r\n";
  ASSERT_EQ(
      write(to_handle(file.get()), reinterpret_cast<const std::uint8_t*>(kLine), sizeof kLine - 1),
      0);
  // The write moved the position on by six bytes, so the read must be brought back to the start of
  // the line.
  ASSERT_TRUE(SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN));

  std::uint8_t buffer[6];
  ASSERT_EQ(read(to_handle(file.get()), buffer, sizeof buffer).count, 6);
  // Reading took the position to start + 6; giving back 4 leaves start + 2, so the next reader
  // would begin with "20" and the line end.
  give_back_input(to_handle(file.get()), 4);
  LARGE_INTEGER position;
  // A move by zero from the current position changes nothing and only reports where the position
  // is.
  ASSERT_TRUE(SetFilePointerEx(file.get(), LARGE_INTEGER{}, &position, FILE_CURRENT));
  EXPECT_EQ(position.QuadPart, start.QuadPart + 2);
}

TEST(ReadWin32, FailuresGiveTheSystemCode) {
  // The NUL device takes writes and reads as empty, so the missing read access is what makes this
  // row fail.
  OwnedHandle write_only(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  struct Case {
    const char* name;
    Handle handle;
    std::int32_t error;
  };
  const Case cases[] = {
      {"invalid handle", kInvalidHandle, ERROR_INVALID_HANDLE},
      {"null handle", 0, ERROR_INVALID_HANDLE},
      {"handle opened for writing only", to_handle(write_only.get()), ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t buffer[16];
    const ReadResult result = read(c.handle, buffer, sizeof buffer);
    EXPECT_EQ(result.error, c.error);
    // A failed read must also count no bytes, so that nothing left in the buffer is taken for
    // input.
    EXPECT_EQ(result.count, 0);
  }
}

TEST(WriteWin32, BytesArriveUnchanged) {
  // Code-page 1251 text and line ends must pass without any conversion.
  const std::uint8_t text[] = {0xCF, 0xF0, 0xE8, 0x20, 0x31, 0x2E, 0x35, 0x0D, 0x0A, 0x00, 0xFF};
  OwnedHandle file = win32_test::create_temp_file();
  ASSERT_EQ(write(to_handle(file.get()), text, sizeof text), 0);
  // Writing zero bytes succeeds and adds nothing: the count read back below is still the 11 bytes
  // of the first write.
  ASSERT_EQ(write(to_handle(file.get()), text, 0), 0);
  ASSERT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN), 0u);
  std::uint8_t back[32];
  DWORD count = 0;
  ASSERT_TRUE(ReadFile(file.get(), back, sizeof back, &count, nullptr));
  ASSERT_EQ(count, sizeof text);
  EXPECT_EQ(std::memcmp(back, text, sizeof text), 0);
}

TEST(WriteWin32, LargeWriteThroughASmallPipeArrivesWhole) {
  // A pipe buffer far smaller than the text: the writer must keep going until all of it is taken.
  HANDLE pipe_read = nullptr;
  HANDLE pipe_write = nullptr;
  // The last argument is only a suggested buffer size; the text is 128 times as large.
  ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, nullptr, 512));
  OwnedHandle reader(pipe_read);
  OwnedHandle writer(pipe_write);
  std::vector<std::uint8_t> text(64 * 1024);
  // The period 251 shares no factor with 512, so blocks of that size do not line up with the
  // pattern, and a lost or repeated block would show.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i % 251);

  // Reading must be under way before the write starts: with nobody emptying the pipe, the write
  // below would block once the buffer was full.
  win32_test::PipeDrain drain(reader.get());
  ASSERT_EQ(write(to_handle(writer.get()), text.data(), static_cast<std::int32_t>(text.size())), 0);
  // The drain sees the end of the data only when the last writing end is closed, so this has to
  // come before finish().
  writer.reset();
  EXPECT_EQ(drain.finish(), text);
}

TEST(WriteWin32, FailuresGiveTheSystemCode) {
  HANDLE pipe_read = nullptr;
  HANDLE pipe_write = nullptr;
  ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, nullptr, 0));
  OwnedHandle writer(pipe_write);
  // With the reader gone, a write meets ERROR_NO_DATA, whereas a read from a pipe whose writer has
  // gone meets ERROR_BROKEN_PIPE. Unlike that read, this is passed on as a failure.
  CloseHandle(pipe_read);
  OwnedHandle read_only(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  struct Case {
    const char* name;
    Handle handle;
    std::int32_t error;
  };
  const Case cases[] = {
      {"invalid handle", kInvalidHandle, ERROR_INVALID_HANDLE},
      {"null handle", 0, ERROR_INVALID_HANDLE},
      {"pipe whose reader has gone", to_handle(writer.get()), ERROR_NO_DATA},
      {"handle opened for reading only", to_handle(read_only.get()), ERROR_ACCESS_DENIED},
  };
  const std::uint8_t text[] = {'v', '=', ' ', '5'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result of write is the system code itself, with 0 for success; there is no separate
    // count to look at.
    EXPECT_EQ(write(c.handle, text, sizeof text), c.error);
  }
}

TEST(CloseWin32, ClosedHandleCannotBeWritten) {
  OwnedHandle file = win32_test::create_temp_file();
  // The layer closes a duplicate, so the owner of the file still has its own handle to close.
  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), file.get(), GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  const std::uint8_t text[] = {'x'};
  // Shows that the duplicate could be written, so the failure after close() comes from closing it
  // and not from missing access.
  ASSERT_EQ(write(to_handle(copy), text, 1), 0);
  close(to_handle(copy));
  EXPECT_EQ(write(to_handle(copy), text, 1), ERROR_INVALID_HANDLE);
}

TEST(ConsoleCodePageWin32, SetOnAConsoleOnlyAndThenInForce) {
  // The test cannot choose whether it runs with a console, so the result picks the branch below,
  // and each branch checks it against what the system says.
  const bool input_set = set_console_input_code_page(1251);
  const bool output_set = set_console_output_code_page(1251);
  EXPECT_EQ(input_set, output_set);
  if (input_set) {
    EXPECT_EQ(GetConsoleCP(), 1251u);
    EXPECT_EQ(GetConsoleOutputCP(), 1251u);
    // No code page has number 1: the system refuses it and the layer says so.
    EXPECT_FALSE(set_console_input_code_page(1));
    EXPECT_FALSE(set_console_output_code_page(1));
  } else {
    // Refused only when the process has no console to set them on.
    EXPECT_EQ(GetConsoleCP(), 0u);
    EXPECT_EQ(GetConsoleOutputCP(), 0u);
  }
}

TEST(AnsiToOemWin32, ConvertsInPlaceByTheSystemCodePages) {
  // Expected bytes for the code-page pairs whose tables are known here; ASCII never changes.
  struct Case {
    UINT ansi;
    UINT oem;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {1252, 437, "Exception \xC0\xE9\xFF.", "Exception \x41\x82\x98."},
      {1252, 850, "Exception \xC0\xE9\xFF.", "Exception \xB7\x82\x98."},
      {1251, 866, "Exception \xC0\xE0\xFF.", "Exception \x80\xA0\xEF."},
  };
  // An array rather than a pointer to the literal, because the conversion writes into the text it
  // is given.
  char ascii[] = "Exception EInOutError in module mixcalc.exe at 00001A2B.\r\n";
  const std::string ascii_before = ascii;
  convert_ansi_to_oem(ascii);
  EXPECT_EQ(std::string(ascii), ascii_before);

  for (const Case& c : cases) {
    // Both pages must match: the first two rows share ANSI page 1252, yet byte C0 becomes 41 under
    // OEM page 437 and B7 under 850. At most one row can apply, hence the return after it; a
    // system with another pair is skipped, but only after the ASCII check has run.
    if (c.ansi != GetACP() || c.oem != GetOEMCP()) continue;
    std::string text = c.from;
    convert_ansi_to_oem(text.data());
    EXPECT_EQ(text, c.to);
    return;
  }
  GTEST_SKIP() << "no expected bytes for ANSI code page " << GetACP() << " with OEM code page "
               << GetOEMCP();
}

TEST(LeadByteWin32, AgreesWithTheCodePageRanges) {
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  bool lead[256] = {};
  // LeadByte holds pairs of first and last byte, both inclusive, ended by zeros. Code page 932,
  // for example, gives 81 to 9F and E0 to FC. A single-byte page has no pairs, so the whole table
  // stays false.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead[b] = true;
  }
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(is_lead_byte(static_cast<std::uint8_t>(b)), lead[b]);
  }
}

// Changes only the ASCII letters, whatever the locale. Paths are compared through it because
// Windows file names ignore case and the system may spell a module's name in either.
std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The length is checked first: for a text shorter than the tail the unsigned subtraction would
// wrap, and compare would throw for a position past the end.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(FindModuleWin32, ProgramAndSystemLibraryHoldTheirCode) {
  char program[MAX_PATH + 1];
  get_program_path(program, sizeof program);
  // Ties the path to a known file name first, since the rows below use it as the expected value.
  ASSERT_TRUE(ends_with(lower(program), "platform_win32_test.exe")) << program;

  struct Case {
    const char* name;
    std::uintptr_t address;
    HMODULE module;
    // The program's rows hold its whole path; the system library's row holds only the file name,
    // as the system directory differs between machines.
    std::string path_tail;
  };
  const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel32, nullptr);
  const Case cases[] = {
      {"code of the program", reinterpret_cast<std::uintptr_t>(&win32_test::create_temp_file),
       GetModuleHandleA(nullptr), lower(program)},
      {"the program's first byte", reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)),
       GetModuleHandleA(nullptr), lower(program)},
      {"code of kernel32",
       reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel32, "GetStdHandle")), kernel32,
       "\\kernel32.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uintptr_t base = 0;
    char path[MAX_PATH + 1];
    ASSERT_TRUE(find_module(c.address, &base, path, sizeof path));
    // A module handle is the address at which its image is loaded, so it can be compared with the
    // base directly. The row for the first byte checks that the lower edge of the image counts as
    // inside.
    EXPECT_EQ(base, reinterpret_cast<std::uintptr_t>(c.module));
    EXPECT_TRUE(ends_with(lower(path), c.path_tail)) << path;
  }
}

TEST(FindModuleWin32, NoModuleOutsideLoadedImages) {
  // This page can be read and written, so being usable memory is not enough to count as a module;
  // the reserved block below has no storage behind it at all.
  void* committed = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  void* reserved = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(committed, nullptr);
  ASSERT_NE(reserved, nullptr);
  int on_stack = 0;
  struct Case {
    const char* name;
    std::uintptr_t address;
  };
  const Case cases[] = {
      {"address 0", 0},
      {"committed page of no module", reinterpret_cast<std::uintptr_t>(committed) + 100},
      {"reserved, uncommitted memory", reinterpret_cast<std::uintptr_t>(reserved) + 100},
      {"the stack", reinterpret_cast<std::uintptr_t>(&on_stack)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker that is no real base: finding it unchanged afterwards shows that a failed search
    // does not write to the result.
    std::uintptr_t base = 0x5A5A;
    char path[MAX_PATH + 1] = "untouched";
    EXPECT_FALSE(find_module(c.address, &base, path, sizeof path));
    EXPECT_EQ(base, 0x5A5Au);
  }
  VirtualFree(committed, 0, MEM_RELEASE);
  VirtualFree(reserved, 0, MEM_RELEASE);
}

TEST(ModulePathWin32, CutToCapacityAndTerminated) {
  char full[MAX_PATH + 1];
  get_program_path(full, sizeof full);
  const std::size_t length = std::strlen(full);
  // The short capacities go up to 8, and the path must be longer than that for those rows to cut
  // anything.
  ASSERT_GT(length, 8u);
  // A function linked into this program, so find_module must give the same path as
  // get_program_path.
  const auto address = reinterpret_cast<std::uintptr_t>(&win32_test::create_temp_file);

  for (std::size_t capacity :
       {std::size_t{1}, std::size_t{2}, std::size_t{8}, length, length + 1}) {
    SCOPED_TRACE(capacity);
    // One byte of the capacity goes to the terminating zero: capacity 1 gives an empty string, 8
    // gives seven characters, length loses the last character, and length + 1 just fits the whole
    // path.
    const std::string expected(full, std::min(length, capacity - 1));
    std::vector<char> path(capacity + 4, '#');
    get_program_path(path.data(), capacity);
    EXPECT_EQ(std::string(path.data()), expected);
    // The first byte beyond the stated capacity; the four spare bytes filled with '#' make a write
    // past the limit visible without leaving the vector.
    EXPECT_EQ(path[capacity], '#');

    std::vector<char> module(capacity + 4, '#');
    std::uintptr_t base = 0;
    // A path that had to be cut is no failure: the module is still found, and its base is complete
    // at every capacity.
    ASSERT_TRUE(find_module(address, &base, module.data(), capacity));
    EXPECT_EQ(std::string(module.data()), expected);
    EXPECT_EQ(module[capacity], '#');
    EXPECT_EQ(base, reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
  }
}

}  // namespace
}  // namespace mixcalc::platform
