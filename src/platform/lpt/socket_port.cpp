#include "platform/lpt/socket_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/config/text_table.h"
#include "platform/lpt/port_messages.h"

namespace atalaya {
namespace {

// How long Close may wait for the peer to take the last writes of a TCP connection.
constexpr int kLingerSeconds = 5;

}  // namespace

SocketPort::SocketPort(const TextTable& texts, LptTarget target,
                       std::chrono::milliseconds answer_time)
    : texts_(texts),
      target_(std::move(target)),
      text_(LptTargetText(target_)),
      answer_time_(answer_time) {}

SocketPort::~SocketPort() { Close(); }

std::optional<std::string> SocketPort::Open() {
  Close();
  lost_error_ = -1;
  const std::optional<std::string> reason =
      target_.kind == LptTarget::Kind::kUnixSocket ? ConnectUnix() : ConnectTcp();
  if (!reason) return std::nullopt;
  return texts_.Text(ExtraText::kLptNoListener) + " " + text_ + "\n" + *reason;
}

std::optional<std::string> SocketPort::ConnectUnix() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (target_.path.size() >= sizeof address.sun_path) return SystemReason(ENAMETOOLONG);
  std::memcpy(address.sun_path, target_.path.data(), target_.path.size());
  const int error = ConnectSocket(AF_UNIX, &address, sizeof address);
  if (error != 0) return SystemReason(error);
  return std::nullopt;
}

std::optional<std::string> SocketPort::ConnectTcp() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int status =
      ::getaddrinfo(target_.host.c_str(), std::to_string(target_.tcp_port).c_str(), &hints, &found);
  if (status == EAI_SYSTEM) return SystemReason(errno);
  if (status != 0) return std::string(::gai_strerror(status));
  int error = ECONNREFUSED;
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    error = ConnectSocket(candidate->ai_family, candidate->ai_addr, candidate->ai_addrlen);
    if (error == 0) break;
  }
  ::freeaddrinfo(found);
  if (error != 0) return SystemReason(error);
  // Every read waits for its answer, so a request must leave at once, not wait for more.
  int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Close returns once the peer has the last writes, not while they are still on their way.
  const linger wait_at_close{1, kLingerSeconds};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &wait_at_close, sizeof wait_at_close);
  return std::nullopt;
}

int SocketPort::ConnectSocket(int domain, const void* address, unsigned length) {
  fd_ = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return errno;
  SetTimeouts();  // the send time-out also bounds the connection attempt
  if (::connect(fd_, static_cast<const sockaddr*>(address), length) == 0) return 0;
  const int error = errno == EINPROGRESS ? ETIMEDOUT : errno;
  ::close(fd_);
  fd_ = -1;
  return error;
}

void SocketPort::SetTimeouts() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(answer_time_).count();
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(micros / 1000000);
  limit.tv_usec = static_cast<suseconds_t>(micros % 1000000);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

void SocketPort::Close() {
  if (fd_ < 0) return;
  if (lost_error_ < 0) SendPending();  // nothing can be done about a failure here
  ::close(fd_);
  fd_ = -1;
  pending_size_ = 0;
  later_count_ = 0;
}

uint8_t SocketPort::In(uint16_t offset) {
  uint8_t answer = 0;
  InLater(offset, &answer);
  Collect();
  return answer;
}

void SocketPort::InLater(uint16_t offset, uint8_t* value) {
  RequireConnection();
  if (later_count_ == kMaxLater) Collect();
  Queue(kRead, offset, 0);
  later_[later_count_++] = value;
}

void SocketPort::Collect() {
  if (later_count_ == 0) return;
  Flush();
  const size_t count = later_count_;
  later_count_ = 0;
  Receive(later_.data(), count);
}

void SocketPort::Receive(uint8_t* const* values, size_t count) {
  std::array<uint8_t, kMaxLater> answers{};
  size_t got = 0;
  while (got < count) {
    const ssize_t received = ::recv(fd_, answers.data() + got, count - got, 0);
    if (received > 0) {
      got += static_cast<size_t>(received);
      continue;
    }
    if (received == 0) Lost(0);  // the peer closed
    if (errno == EINTR) continue;
    Lost(errno == EAGAIN || errno == EWOULDBLOCK ? ETIMEDOUT : errno);
  }
  for (size_t i = 0; i < count; ++i) *values[i] = answers[i];
}

void SocketPort::Out(uint16_t offset, uint8_t value) {
  RequireConnection();
  Queue(kWrite, offset, value);
}

std::string SocketPort::Describe() const { return DescribeLptTarget(target_, texts_); }

void SocketPort::RequireConnection() {
  if (lost_error_ >= 0) Lost(lost_error_);
  if (fd_ < 0) Lost(ENOTCONN);
}

void SocketPort::Queue(uint8_t operation, uint16_t offset, uint8_t value) {
  if (pending_size_ + kRequestSize > pending_.size()) Flush();
  uint8_t* request = pending_.data() + pending_size_;
  request[0] = operation;
  request[1] = static_cast<uint8_t>(offset & 0xFF);
  request[2] = static_cast<uint8_t>(offset >> 8);
  request[3] = value;
  pending_size_ += kRequestSize;
}

int SocketPort::SendPending() {
  size_t sent = 0;
  while (sent < pending_size_) {
    const ssize_t count = ::send(fd_, pending_.data() + sent, pending_size_ - sent, MSG_NOSIGNAL);
    if (count > 0) {
      sent += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      const int error = count == 0 || errno == EAGAIN || errno == EWOULDBLOCK ? ETIMEDOUT : errno;
      pending_size_ = 0;
      return error;
    }
  }
  pending_size_ = 0;
  return 0;
}

void SocketPort::Flush() {
  if (const int error = SendPending(); error != 0) Lost(error);
}

void SocketPort::Lost(int error) {
  lost_error_ = error;
  pending_size_ = 0;
  later_count_ = 0;
  throw PortLost(LptLostMessage(texts_, text_, error));
}

}  // namespace atalaya
