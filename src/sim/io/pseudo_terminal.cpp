/*
 * Creates the pseudo-terminal behind the decoder's serial side and writes to it with a bounded
 * wait. OpenPseudoTerminal opens and unlocks the master, opens the slave only long enough to make
 * it raw, closes it again and returns the master set non-blocking. WriteAll depends on that mode:
 * a full buffer gives EAGAIN, which becomes a poll for writability of at most stall_ms before it
 * gives up.
 */
#include "sim/io/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace atalaya::sim {

int OpenPseudoTerminal(std::string& pc_side, std::string& error) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    error = std::string("no se puede abrir un pseudoterminal: ") + std::strerror(errno);
    return -1;
  }
  const char* name = nullptr;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || (name = ::ptsname(master)) == nullptr) {
    error = std::string("no se puede preparar el pseudoterminal: ") + std::strerror(errno);
    ::close(master);
    return -1;
  }
  pc_side = name;

  // O_NOCTTY here as on the master, so neither end becomes this process's controlling terminal.
  const int slave = ::open(pc_side.c_str(), O_RDWR | O_NOCTTY);
  termios settings{};
  if (slave < 0 || ::tcgetattr(slave, &settings) != 0) {
    error = "no se puede abrir " + pc_side + ": " + std::strerror(errno);
    if (slave >= 0) ::close(slave);
    ::close(master);
    return -1;
  }
  ::cfmakeraw(&settings);
  const bool raw = ::tcsetattr(slave, TCSANOW, &settings) == 0;
  // Kept before close(), which may overwrite errno, so the message names the tcsetattr failure.
  const int saved_errno = errno;
  // Not kept open: the PC must be the only one holding the port, as with a real serial line.
  ::close(slave);
  if (!raw) {
    error = "no se puede configurar " + pc_side + ": " + std::strerror(saved_errno);
    ::close(master);
    return -1;
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

bool WriteAll(int fd, std::string_view data, int stall_ms) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd wait{fd, POLLOUT, 0};
      // A poll timeout or error, or a wake-up without POLLOUT (such as a hang-up), falls through
      // to return false, as does a write that returns 0.
      if (::poll(&wait, 1, stall_ms) > 0 && (wait.revents & POLLOUT)) continue;
    }
    return false;
  }
  return true;
}

}  // namespace atalaya::sim
