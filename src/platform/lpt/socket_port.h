#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/lpt/port_io.h"
#include "platform/lpt/lpt_target.h"

namespace atalaya {

class TextTable;

// A parallel port on the far side of a Unix socket or a TCP connection (the virtual decoder's
// server, or a program beside a real port on another machine). Connected by Open, closed by
// Close. Each register access is four bytes on the wire:
//   'W' (0x57) or 'R' (0x52), the offset as 16-bit little-endian, the value (0 for 'R');
// a read is answered by exactly one byte, a write by nothing. Writes wait in a buffer until the
// next read, a full buffer or Close, in their order, which keeps an upload to one round trip
// per read.
class SocketPort : public PortIo {
 public:
  static constexpr std::chrono::milliseconds kAnswerTime{5000};
  static constexpr size_t kRequestSize = 4;
  static constexpr uint8_t kWrite = 'W';
  static constexpr uint8_t kRead = 'R';

  // `target` is a kUnixSocket or kTcpSocket target. A read unanswered for `answer_time`, or a write
  // the peer does not take for as long, counts as a lost port. Messages come from `texts`, which
  // must outlive the port.
  SocketPort(const TextTable& texts, LptTarget target,
             std::chrono::milliseconds answer_time = kAnswerTime);
  ~SocketPort() override;
  SocketPort(const SocketPort&) = delete;
  SocketPort& operator=(const SocketPort&) = delete;

  std::optional<std::string> Open() override;
  void Close() override;
  uint8_t In(uint16_t offset) override;
  void Out(uint16_t offset, uint8_t value) override;
  // Sent with the writes around it; all answered in one go by Collect.
  void InLater(uint16_t offset, uint8_t* value) override;
  void Collect() override;
  std::string Describe() const override;

 private:
  std::optional<std::string> ConnectUnix();
  std::optional<std::string> ConnectTcp();
  int ConnectSocket(int domain, const void* address, unsigned length);
  void SetTimeouts();
  void RequireConnection();
  void Queue(uint8_t operation, uint16_t offset, uint8_t value);
  int SendPending();
  void Flush();
  [[noreturn]] void Lost(int error);
  // Receives `count` answers in order into `values`.
  void Receive(uint8_t* const* values, size_t count);

  const TextTable& texts_;
  const LptTarget target_;
  const std::string text_;  // the --lpt text of this port, for messages
  const std::chrono::milliseconds answer_time_;
  // Reads sent whose answers are still to be taken, in order.
  static constexpr size_t kMaxLater = 64;
  std::array<uint8_t*, kMaxLater> later_{};
  size_t later_count_ = 0;
  int fd_ = -1;
  int lost_error_ = -1;  // -1 while the connection is good
  std::array<uint8_t, 4096> pending_{};
  size_t pending_size_ = 0;
};

}  // namespace atalaya
