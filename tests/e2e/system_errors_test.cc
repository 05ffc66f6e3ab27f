// Handles that fail with errors of the system: each is reported with the text of its own
// condition, never with that of another one whose number happens to be equal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "descriptors.h"
#include "expected_texts.h"
#include "given_handles.h"
#include "program_under_test.h"

namespace mixcalc::e2e {
namespace {

// The descriptors of one run, closed when the row is done.
struct Handles {
  GivenHandles given;
  std::vector<int> owned;
  std::string problem;
  std::string unavailable;  // why this machine cannot make the handle: the row is skipped

  ~Handles() {
    for (int& fd : owned) close_fd(fd);
  }
};

// A terminal whose master was closed before the run: every write to it fails with EIO.
void terminal_gone(Handles& handles) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    handles.problem = system_error("openpty");
    return;
  }
  ::close(master);
  handles.owned.push_back(slave);
  handles.given.input = slave;
  handles.given.output = slave;
}

// The loopback address with port 0: bound to it, a socket takes a free port.
sockaddr_in loopback_address() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A connection that its peer has reset: the first read fails with ECONNRESET.
void connection_reset(Handles& handles) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  handles.owned = {listener, client};
  sockaddr_in address = loopback_address();
  socklen_t length = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  if (listener < 0 || client < 0 || ::bind(listener, any, sizeof address) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, any, &length) != 0 ||
      ::connect(client, any, sizeof address) != 0) {
    handles.problem = system_error("a connection on the loopback");
    return;
  }
  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  handles.owned.push_back(peer);
  // Closed with lingering off, the peer resets the connection instead of ending it.
  const linger abort_on_close{1, 0};
  if (peer < 0 ||
      ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close) != 0) {
    handles.problem = system_error("a peer that resets");
    return;
  }
  close_fd(handles.owned.back());
  pollfd reset{client, POLLIN, 0};
  if (::poll(&reset, 1, 5000) != 1) {
    handles.problem = "the reset did not arrive";
    return;
  }
  handles.given.input = client;
}

// Keeps `fd` for the run's length, or says why `what` gave none.
bool keep(Handles& handles, int fd, const char* what) {
  if (fd < 0) {
    handles.problem = system_error(what);
    return false;
  }
  handles.owned.push_back(fd);
  return true;
}

// A descriptor that takes neither reads nor writes: both fail with EINVAL.
void neither_read_nor_written(Handles& handles) {
  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  if (keep(handles, poller, "epoll_create1")) handles.given.input = poller;
}

// A datagram socket on the loopback whose port nobody holds: the refusal of a first datagram
// waits on the socket, and the next write fails with ECONNREFUSED.
void datagrams_refused(Handles& handles) {
  const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  handles.owned = {sender, holder};
  sockaddr_in address = loopback_address();
  socklen_t length = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  // A port just freed is a port that nobody holds.
  if (sender < 0 || holder < 0 || ::bind(holder, any, sizeof address) != 0 ||
      ::getsockname(holder, any, &length) != 0) {
    handles.problem = system_error("a free port on the loopback");
    return;
  }
  close_fd(handles.owned.back());
  if (::connect(sender, any, sizeof address) != 0 || ::write(sender, "x", 1) != 1) {
    handles.problem = system_error("a datagram to a free port");
    return;
  }
  pollfd refused{sender, 0, 0};
  if (::poll(&refused, 1, 5000) != 1 || (refused.revents & POLLERR) == 0) {
    handles.problem = "the refusal did not arrive";
    return;
  }
  handles.given.output = sender;
}

// A datagram socket with no address to send to: a write fails with EDESTADDRREQ.
void no_destination(Handles& handles) {
  const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (keep(handles, sender, "socket")) handles.given.output = sender;
}

// A process's file read after the process has ended: the read fails with ESRCH, whose number (3)
// is that of "Invalid filename".
void process_gone(Handles& handles) {
  const pid_t child = ::fork();
  if (child < 0) {
    handles.problem = system_error("fork");
    return;
  }
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(child));
  const int status_file = ::open(path, O_RDONLY | O_CLOEXEC);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (keep(handles, status_file, path)) handles.given.input = status_file;
}

// A TUN device that no interface is attached to: a read fails with EBADFD, 77 on most Linux
// processors and 81 on MIPS, where 77 is EBADMSG.
void tun_not_attached(Handles& handles) {
  const int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
  if (tun < 0) {
    handles.unavailable = system_error("/dev/net/tun") + " (it needs the tun module and root)";
    return;
  }
  handles.owned.push_back(tun);
  handles.given.input = tun;
}

// A directory opened by its path alone (O_PATH): a read fails with EBADF, as on a handle that is
// not open for reading.
void folder_by_its_path(Handles& handles) {
  const int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (keep(handles, folder, "open of / by its path")) handles.given.input = folder;
}

constexpr const char* kNodeRefusesTheHandle =
    "node hands a WASI program no descriptor of this kind: the runner refuses to start it "
    "(WasiRunnerTest)";

constexpr const char* kNodeOpensNoPath =
    "node's WASI gives a directory opened by its path alone the type and rights of one opened for "
    "reading, and refuses a read of either itself (ENOTCAPABLE): the WASI program cannot tell them "
    "apart, and reports both as Linux reports a read of a directory (File access denied., "
    "fault_report_test)";
constexpr const char* kWasiHasNoNumber =
    "WASI has no number for EBADFD: node hands the program ENOSYS (I/O error 120.)";

struct SystemErrorRun {
  const char* name;
  void (*make)(Handles& handles);
  std::vector<std::string> arguments;
  std::string expected_output;
  std::string message_line;  // the report's second line; empty: `exact_error` instead
  std::string exact_error;
  const char* not_under_node = nullptr;  // why the WebAssembly build cannot show the row
};

void PrintTo(const SystemErrorRun& row, std::ostream* out) { *out << row.name; }

class SystemErrorTest : public ::testing::TestWithParam<SystemErrorRun> {
 protected:
  void SetUp() override {
    if (program_under_test().windows) GTEST_SKIP() << kLinuxHandles;
  }
};

TEST_P(SystemErrorTest, IsReportedWithTheTextOfItsOwnCondition) {
  const SystemErrorRun& row = GetParam();
  if (row.not_under_node != nullptr && program_under_test().wasi)
    GTEST_SKIP() << row.not_under_node;
  Handles handles;
  row.make(handles);
  if (!handles.unavailable.empty()) GTEST_SKIP() << handles.unavailable;
  ASSERT_EQ(handles.problem, "");
  SpawnOptions spawn;
  if (!row.arguments.empty()) {
    spawn.command = program_under_test().command;
    spawn.command.insert(spawn.command.end(), row.arguments.begin(), row.arguments.end());
  }
  const Outcome outcome = run_with(handles.given, spawn);
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
  if (row.message_line.empty()) {
    EXPECT_TRUE(same_bytes(outcome.error, row.exact_error));
  } else {
    EXPECT_TRUE(is_report(outcome.error, "EInOutError", row.message_line));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SystemErrorTest,
    ::testing::Values(
        // EIO is 5 on Linux, the number of "File access denied".
        SystemErrorRun{"terminal_gone", terminal_gone, {}, "", "I/O error 29.", ""},
        // The help text meets the same terminal and names the error in the system's words.
        SystemErrorRun{"terminal_gone_for_the_help_text",
                       terminal_gone,
                       {"--help"},
                       "",
                       "",
                       "mixcalc: write error: Input/output error\n",
                       "the WASI C library words EIO as \"I/O error\""},
        // ECONNRESET is 104 on Linux, the program's own number for a missing standard input.
        SystemErrorRun{"connection_reset_by_its_peer",
                       connection_reset,
                       {},
                       std::string(kFirstPrompt),
                       "I/O error 10054.",
                       ""},
        // EINVAL is 22 on Linux; the Windows code of its condition stands apart from the table's.
        SystemErrorRun{"neither_read_nor_written",
                       neither_read_nor_written,
                       {},
                       std::string(kFirstPrompt),
                       "I/O error 87.",
                       "",
                       kNodeRefusesTheHandle},
        // ECONNREFUSED and EDESTADDRREQ have Winsock's numbers, as ECONNRESET has.
        SystemErrorRun{"datagrams_refused", datagrams_refused, {}, "", "I/O error 10061.", ""},
        SystemErrorRun{"no_destination", no_destination, {}, "", "I/O error 10039.", ""},
        // A handle open for no transfer at all.
        SystemErrorRun{"folder_by_its_path_alone",
                       folder_by_its_path,
                       {},
                       std::string(kFirstPrompt),
                       "I/O error 6.",
                       "",
                       kNodeOpensNoPath},
        // A number with no Windows code is shown beside the system's codes, bit 29 set.
        SystemErrorRun{"process_gone",
                       process_gone,
                       {},
                       std::string(kFirstPrompt),
                       "I/O error 536870915.",
                       ""},
        // ... under the number of every processor but MIPS: one code for EBADFD everywhere.
        SystemErrorRun{"tun_device_not_attached",
                       tun_not_attached,
                       {},
                       std::string(kFirstPrompt),
                       "I/O error 536870989.",
                       "",
                       kWasiHasNoNumber}),
    [](const ::testing::TestParamInfo<SystemErrorRun>& info) {
      return std::string(info.param.name);
    });

// A handle that node cannot hand over ends the runner with one line before the program starts,
// not with node's stack trace.
TEST(WasiRunnerTest, RefusesAHandleThatNodeCannotHandOver) {
  if (!program_under_test().wasi) GTEST_SKIP() << "only the WASI runner hands handles over";
  Handles handles;
  neither_read_nor_written(handles);
  ASSERT_EQ(handles.problem, "");
  const Outcome outcome = run_with(handles.given);
  EXPECT_TRUE(exited_with(outcome, 2));
  EXPECT_TRUE(same_bytes(outcome.output, ""));
  const std::string expected = program_file() + ": cannot hand it the standard handles: ";
  EXPECT_EQ(outcome.error.rfind(expected, 0), 0U) << outcome.error;
  EXPECT_EQ(outcome.error.find('\n'), outcome.error.size() - 1) << outcome.error;
}

}  // namespace
}  // namespace mixcalc::e2e
