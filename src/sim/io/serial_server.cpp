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
constexpr long kNoPcNanoseconds = 50'000'000;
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

void SerialServer::Serve(short revents) {
  char buffer[4096];
  ssize_t n = 0;
  if (revents & POLLIN) {
    n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  }
  if (n <= 0) {
    // EIO or hang-up: no PC holds the port open. It may open it again, so keep waiting; the
    // pause keeps the master's endless hang-up from spinning the loop.
    Sleep(kNoPcNanoseconds);
    return;
  }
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
