// Needs openpty (in glibc itself from 2.34, in libutil before).
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

#include "descriptors.h"

namespace mixcalc::e2e {

bool open_pseudo_terminal(PseudoTerminal& terminal, std::string& problem) {
  if (::openpty(&terminal.master, &terminal.slave, nullptr, nullptr, nullptr) != 0) {
    problem = system_error("openpty");
    return false;
  }
  ::fcntl(terminal.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(terminal.slave, F_SETFD, FD_CLOEXEC);
  termios modes{};
  ::tcgetattr(terminal.slave, &modes);
  // With echo on, the typed bytes would come back through the master, mixed into the program's
  // output.
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  // With output processing on, a "\n" the program writes could arrive as "\r\n".
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(terminal.slave, TCSANOW, &modes);
  // Once nonblocking, a full terminal answers a write with EAGAIN.
  set_nonblocking(terminal.master);
  return true;
}

}  // namespace mixcalc::e2e
