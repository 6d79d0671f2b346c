#include "sim/io/serial_server.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "sim/io/pseudo_terminal.h"

namespace atalaya::sim {
namespace {

// While no PC holds the port open the master reports hang-up on every poll; waiting this long
// between looks keeps that from spinning.
constexpr int kNoPcMilliseconds = 50;
constexpr long kNoPcNanoseconds = kNoPcMilliseconds * 1'000'000L;
// Between reply chunks, so a PC reading the port really gets them in separate reads.
constexpr long kChunkPauseNanoseconds = 2'000'000;
// A PC that stops reading must not stall the decoder forever; its reply is dropped instead.
constexpr int kWriteStallMilliseconds = 1000;

void Sleep(long nanoseconds) {
  const timespec pause{0, nanoseconds};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

SerialServer::~SerialServer() {
  if (master_ >= 0) ::close(master_);
}

std::optional<std::string> SerialServer::Open() {
  std::string error;
  master_ = OpenPseudoTerminal(device_, error);
  if (master_ < 0) return error;
  return std::nullopt;
}

void SerialServer::Attach(ServerLoop& loop) {
  loop.Watch(master_, [this, &loop](short revents) {
    if (!ServeOnce(revents)) loop.Rest(master_, kNoPcMilliseconds);
  });
}

void SerialServer::Serve(short revents) {
  if (!ServeOnce(revents)) Sleep(kNoPcNanoseconds);
}

bool SerialServer::ServeOnce(short revents) {
  char buffer[4096];
  ssize_t n = 0;
  if (revents & POLLIN) {
    n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  }
  // EIO or hang-up: no PC holds the port open. It may open it again, so keep waiting, with a
  // pause that keeps the master's endless hang-up from spinning the loop.
  if (n <= 0) return false;
  const Eeprom before = decoder_.eeprom();
  const size_t violations_before = decoder_.violations().size();
  const std::vector<std::string> replies =
      decoder_.Receive(std::string_view(buffer, static_cast<size_t>(n)));
  if (on_violation) {
    for (size_t i = violations_before; i < decoder_.violations().size(); ++i) {
      on_violation(decoder_.violations()[i]);
    }
  }
  if (decoder_.eeprom() != before && on_eeprom_changed) on_eeprom_changed();
  SendReplies(replies);
  // An announcement of no bytes is whole at once, so its own line follows the reply.
  SendOwnLines();
  return true;
}

void SerialServer::SendOwnLines() {
  if (decoder_.state().own_lines.empty()) return;
  SendReplies(decoder_.TakeOwnLines());
}

void SerialServer::SendReplies(const std::vector<std::string>& chunks) const {
  const bool paced = decoder_.fault_plan().chunk_size > 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (paced && i > 0) Sleep(kChunkPauseNanoseconds);
    // A reply that cannot be delivered means the rest would be lost the same way.
    if (!WriteAll(master_, chunks[i], kWriteStallMilliseconds)) return;
  }
}

}  // namespace atalaya::sim
