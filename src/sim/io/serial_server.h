#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sim/service/service_mode_decoder.h"

namespace atalaya::sim {

// The decoder's serial side on a pseudo-terminal: whatever the PC writes to the device goes to
// the service mode, and its replies go back. The server loop calls Serve when the descriptor is
// ready; the virtual decoder program and the in-process tests serve it the same way.
class SerialServer {
 public:
  explicit SerialServer(ServiceModeDecoder& decoder) : decoder_(decoder) {}
  ~SerialServer();
  SerialServer(const SerialServer&) = delete;
  SerialServer& operator=(const SerialServer&) = delete;

  // Opens the pseudo-terminal; the reason (in Spanish) when it cannot.
  std::optional<std::string> Open();
  // The device the PC opens as its serial port, and the decoder's end of it.
  const std::string& device() const { return device_; }
  int descriptor() const { return master_; }

  // Reads what the PC wrote and answers it; `revents` is what poll() reported.
  void Serve(short revents);

  // Called after the decoder's EEPROM changed, before the reply goes out, so an acknowledged
  // row can be stored first.
  std::function<void()> on_eeprom_changed;
  // Called with each protocol violation as the decoder records it.
  std::function<void(const std::string& violation)> on_violation;

 private:
  void SendReplies(const std::vector<std::string>& chunks) const;

  ServiceModeDecoder& decoder_;
  int master_ = -1;
  std::string device_;
};

}  // namespace atalaya::sim
