#pragma once

// The PC's end of the virtual decoder's parallel-port socket: the wire as a port backend speaks
// it, request by request or as a whole PortIo.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/lpt/port_io.h"
#include "decoder_process.h"

namespace atalaya::sim {

inline std::string Request(char operation, uint16_t offset, uint8_t value = 0) {
  return {operation, static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8),
          static_cast<char>(value)};
}

inline int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Exactly `count` bytes, or what came before the end of the connection or the time limit.
inline std::string ReadBytes(int fd, size_t count) {
  std::string bytes;
  while (bytes.size() < count) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, kReplyTimeoutMs) <= 0) break;
    char c;
    if (::read(fd, &c, 1) != 1) break;
    bytes.push_back(c);
  }
  return bytes;
}

// Whether the other side has closed the connection (end of file before the time limit).
inline bool ClosedByPeer(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, kReplyTimeoutMs) <= 0) return false;
  char c;
  return ::read(fd, &c, 1) == 0;
}

// The PC's parallel port over the socket, as a port backend speaks the wire.
class SocketPort : public PortIo {
 public:
  explicit SocketPort(std::string path) : path_(std::move(path)) {}
  ~SocketPort() override { Close(); }

  std::optional<std::string> Open() override {
    fd_ = ConnectTo(path_);
    if (fd_ < 0) return std::string("no connection to ") + path_;
    return std::nullopt;
  }
  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  uint8_t In(uint16_t offset) override {
    Send(Request('R', offset));
    const std::string reply = ReadBytes(fd_, 1);
    if (reply.size() != 1) throw PortLost("connection ended");
    return static_cast<uint8_t>(reply[0]);
  }
  void Out(uint16_t offset, uint8_t value) override { Send(Request('W', offset, value)); }
  std::string Describe() const override { return "unix:" + path_; }

 private:
  void Send(const std::string& request) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      throw PortLost("connection ended");
    }
  }

  std::string path_;
  int fd_ = -1;
};

// What a started program prints first: its serial device and its "unix:" socket.
struct DecoderPorts {
  std::string serial;
  std::string socket;
};
inline std::optional<DecoderPorts> ReadPorts(DecoderProcess& decoder) {
  if (!decoder.started()) return std::nullopt;
  const std::optional<std::string> serial = decoder.ReadLine();
  const std::optional<std::string> socket = decoder.ReadLine();
  if (!serial || !socket || !socket->starts_with("unix:")) return std::nullopt;
  return DecoderPorts{*serial, socket->substr(5)};
}

}  // namespace atalaya::sim
