#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/service/serial_channel.h"
#include "sim/service/service_mode_decoder.h"

namespace atalaya::sim {

// The serial line to the virtual decoder inside the same program: the PC side's SerialChannel,
// like a real port. What the decoder answers waits in `pending` until the owner delivers it, as
// a real port delivers bytes after the write has returned.
class InMemoryLine : public SerialChannel {
 public:
  explicit InMemoryLine(ServiceModeDecoder& decoder) : decoder_(decoder) {}

  std::optional<std::string> Write(std::string_view bytes) override {
    written.emplace_back(bytes);
    for (std::string& chunk : decoder_.Receive(bytes)) pending.push_back(std::move(chunk));
    return std::nullopt;
  }

  // The decoder's next reply chunk, taken off the line; nothing when it has said all it had.
  std::optional<std::string> TakeChunk() {
    if (pending.empty()) return std::nullopt;
    std::string chunk = std::move(pending.front());
    pending.pop_front();
    return chunk;
  }

  std::deque<std::string> pending;
  std::vector<std::string> written;  // every write, as sent

 private:
  ServiceModeDecoder& decoder_;
};

}  // namespace atalaya::sim
