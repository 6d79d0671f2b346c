#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sim/io/server_loop.h"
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

  // Serves the pseudo-terminal from `loop`'s turns. While no PC holds the port open the
  // pseudo-terminal is rested in the loop rather than slept on, so the other descriptors of the
  // loop (the parallel-port socket) are served without waiting.
  void Attach(ServerLoop& loop);
  // Reads what the PC wrote and answers it; `revents` is what poll() reported. Called by hand
  // (without Attach), it pauses while no PC holds the port open.
  void Serve(short revents);
  // Sends the lines the decoder queued of its own accord (the end of a "%SL=" transfer, which
  // the parallel port completes), after any reply already sent. Whoever serves the parallel port
  // calls it after each batch of accesses; with no PC on the line the lines are lost, as on a
  // real one.
  void SendOwnLines();

  // Called after the decoder's EEPROM changed, before the reply goes out, so an acknowledged
  // row can be stored first.
  std::function<void()> on_eeprom_changed;
  // Called with each protocol violation as the decoder records it.
  std::function<void(const std::string& violation)> on_violation;

 private:
  void SendReplies(const std::vector<std::string>& chunks) const;
  // Serve's work; false when no PC holds the port open.
  bool ServeOnce(short revents);

  ServiceModeDecoder& decoder_;
  int master_ = -1;
  std::string device_;
};

}  // namespace atalaya::sim
