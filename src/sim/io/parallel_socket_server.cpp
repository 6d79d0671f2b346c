/*
 * Serves the virtual decoder's parallel port on a Unix-domain stream socket. Open binds and
 * listens, and Attach hands the listener to a ServerLoop. Accept takes one PC at a time and stops
 * watching the listener until EndConnection watches it again. Serve reads what arrived,
 * RunRequests turns each four-byte request into a DecoderPort access, and the read results go back
 * in one send. New violations and after_requests are reported before the connection ends. The
 * destructor removes only the socket file Open created and the folder it made.
 */
#include "sim/io/parallel_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/service/checksum.h"
#include "sim/io/file_writer.h"

namespace atalaya::sim {
namespace {

constexpr uint8_t kWrite = 'W';
constexpr uint8_t kRead = 'R';
// A request is an operation byte, a little-endian 16-bit offset, and a value that only writes use.
// For example, 'W' 0x10 0x02 0x55 writes 0x55 at offset 0x0210.
constexpr size_t kRequestSize = 4;
// Waiting connections beyond the one served; more would be a wiring mistake anyway.
constexpr int kBacklog = 4;
// A PC that stops reading must not stall the decoder forever; the connection ends instead.
constexpr int kWriteStallMilliseconds = 1000;

// Reads errno when called, so it must come before any other call that could change errno.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating NUL, so a path as long as sun_path is refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A socket file nobody listens on any more: a decoder before us ended without removing it.
bool IsStaleSocket(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  sockaddr_un address;
  if (!FillAddress(path, address)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Only ECONNREFUSED marks the socket stale. An accepted connection, or any other error such as
  // no permission, leaves the file alone.
  const bool refused =
      ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

// Sends all of `data`; false when the PC is gone or has stopped reading.
bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL makes a PC that has closed come back as an error return instead of SIGPIPE.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The connection is nonblocking, so a full buffer gives EAGAIN. The code waits once, for up to
    // kWriteStallMilliseconds, for room; a timeout, a poll error or a zero-byte send ends with
    // false.
    if (n < 0 && errno == EAGAIN) {
      pollfd wait{fd, POLLOUT, 0};
      if (::poll(&wait, 1, kWriteStallMilliseconds) > 0 && (wait.revents & POLLOUT)) continue;
    }
    return false;
  }
  return true;
}

}  // namespace

ParallelSocketServer::ParallelSocketServer(const DecoderPort& port) : port_(port) {
  // The capacity lasts across reads, because replies_ is cleared, not freed, before each batch.
  replies_.reserve(1024);
}

ParallelSocketServer::~ParallelSocketServer() {
  if (connection_ >= 0) ::close(connection_);
  if (listener_ >= 0) {
    ::close(listener_);
    struct stat info {};
    // Removes the file only if it is still the socket Open bound, matched by device and inode. A
    // file another server has since placed at the path survives.
    if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == socket_device_ &&
        info.st_ino == socket_inode_) {
      ::unlink(path_.c_str());
    }
  }
  // Runs after the socket file is gone, since rmdir removes only an empty folder.
  if (!made_folder_.empty()) ::rmdir(made_folder_.c_str());
}

std::optional<std::string> ParallelSocketServer::Open(const std::string& path) {
  path_ = path;
  // An empty path asks for a fresh temporary folder with lpt.sock inside it; the destructor
  // removes both again.
  if (path_.empty()) {
    std::string folder;
    if (!MakeTemporaryFolder(folder)) {
      return SystemError("no se puede crear la carpeta del puerto paralelo " + folder);
    }
    made_folder_ = folder;
    path_ = folder + "/lpt.sock";
  }
  sockaddr_un address;
  if (!FillAddress(path_, address)) {
    return "la ruta del puerto paralelo es demasiado larga para un socket: " + path_;
  }
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return SystemError("no se puede crear el socket del puerto paralelo");
  auto bind_it = [&] {
    return ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  };
  bool bound = bind_it();
  // The errno test reads the failed bind's errno before the other calls run. A stale socket file
  // is removed and bind is tried once more.
  if (!bound && errno == EADDRINUSE && IsStaleSocket(path_) && ::unlink(path_.c_str()) == 0) {
    bound = bind_it();
  }
  struct stat info {};
  // The lstat after listen records which file this socket is, for the destructor to check.
  if (!bound || ::listen(listener_, kBacklog) != 0 || ::lstat(path_.c_str(), &info) != 0) {
    const std::string error = SystemError("no se puede escuchar en " + path_);
    // Not ours unless bound, so nothing to remove then.
    if (bound) ::unlink(path_.c_str());
    ::close(listener_);
    listener_ = -1;
    return error;
  }
  socket_device_ = info.st_dev;
  socket_inode_ = info.st_ino;
  return std::nullopt;
}

void ParallelSocketServer::Attach(ServerLoop& loop) {
  loop_ = &loop;
  // Open must have succeeded first. `loop` is kept by pointer and used by every later Accept and
  // EndConnection.
  loop_->Watch(listener_, [this](short) { Accept(); });
}

void ParallelSocketServer::Accept() {
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;  // gone again before we took it
  connection_ = fd;
  // A new PC starts with no half request and a fresh access count.
  partial_count_ = 0;
  accesses_ = 0;
  // The next PC waits in the queue until this one is done.
  loop_->Unwatch(listener_);
  loop_->Watch(connection_, [this](short revents) { Serve(revents); });
  // A plan that ends the connection before any access ends it at once.
  if (port_.fault_plan().close_after_accesses == 0) EndConnection();
}

void ParallelSocketServer::Serve(short revents) {
  uint8_t buffer[4096];
  ssize_t n = 0;
  // Without readable, hang-up or error events n stays 0, which is treated as the end, like a
  // closed connection.
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    n = ::read(connection_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  }
  if (n <= 0) {
    EndConnection();  // the PC closed its port access
    return;
  }
  std::vector<std::string>& violations = port_.state().violations;
  // Only the violations this batch adds are passed to on_violation.
  const size_t violations_before = violations.size();
  replies_.clear();
  const bool go_on = RunRequests(buffer, static_cast<size_t>(n));
  // Replies go out before the connection ends, so reads done before an unknown operation or the
  // access limit still reach the PC.
  const bool delivered = replies_.empty() || SendAll(connection_, replies_);
  if (on_violation) {
    for (size_t i = violations_before; i < violations.size(); ++i) on_violation(violations[i]);
  }
  if (after_requests) after_requests();
  if (!go_on || !delivered) EndConnection();
}

bool ParallelSocketServer::RunRequests(const uint8_t* bytes, size_t count) {
  const int64_t limit = port_.fault_plan().close_after_accesses;
  for (size_t i = 0; i < count; ++i) {
    // partial_ keeps a request's first bytes across reads, so a request split between two reads
    // still runs once it is whole.
    partial_[partial_count_++] = bytes[i];
    if (partial_count_ < kRequestSize) continue;
    partial_count_ = 0;
    const uint8_t operation = partial_[0];
    const uint16_t offset = static_cast<uint16_t>(partial_[1] | (partial_[2] << 8));
    if (operation == kWrite) {
      port_.Write(offset, partial_[3]);
    } else if (operation == kRead) {
      replies_.push_back(static_cast<char>(port_.Read(offset)));
    } else {
      port_.state().violations.push_back("puerto paralelo: operación desconocida 0x" +
                                         HexDigits(operation, 2) + "; conexión cerrada");
      return false;
    }
    // A negative limit means no limit. Reads and writes both count, and bytes after the limit in
    // the same buffer are dropped.
    if (limit >= 0 && ++accesses_ >= limit) return false;
  }
  return true;
}

void ParallelSocketServer::EndConnection() {
  // The descriptor is unwatched before it is closed, so the loop never polls a closed descriptor.
  // Watching the listener again then lets a queued PC be accepted.
  loop_->Unwatch(connection_);
  ::close(connection_);
  connection_ = -1;
  loop_->Watch(listener_, [this](short) { Accept(); });
}

}  // namespace atalaya::sim
