#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config/text_table.h"
#include "core/service/serial_channel.h"
#include "core/service/service_task.h"
#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// The engine of a kind of serial task (the EEPROM transfer, the firmware upload): it registers
// with the link for its tasks and takes what concerns them.
class ReplyEngine {
 public:
  virtual ~ReplyEngine() = default;
  // A command of one of its tasks went out, as `shown`: logged where the task reports.
  virtual void OnCommandSent(std::string_view /*shown*/) {}
  virtual void OnReplyLine(std::string_view line) = 0;
  // Nothing came back in time: the engine says so where its task reports and ends the task.
  // The link then unlocks the pages.
  virtual void OnTimeout() = 0;
};

// Where the link itself reports: the terminal pane, which shows all serial traffic, the page
// lock, and the user for a port that refuses a command.
struct ServiceSinks {
  LogPane& terminal;
  PageLock& pages;
  Operator& user;
  const TextTable& texts;
};

// The conversation with a decoder in its service mode: commands out, one reply line back for
// each, a time-out when the decoder stays silent. One exchange is outstanding at a time.
class ServiceLink {
 public:
  static constexpr int kReplyIntervalMs = 15000;
  // A reply is some forty characters; anything this long without a carriage return is noise,
  // and only its end is kept.
  static constexpr size_t kMaxReplyLength = 4096;

  ServiceLink(SerialChannel& channel, ReplyTimer& timer, ServiceSinks sinks);

  // Reply lines and the time-out of `task` go to `engine`.
  void Register(ServiceTask task, ReplyEngine* engine);
  // The engine that reports the time-out of a task no engine registered for.
  void RegisterFallback(ReplyEngine* engine) { fallback_engine_ = engine; }
  void set_reply_interval_ms(int interval_ms) { reply_interval_ms_ = interval_ms; }

  ServiceTask current_task() const { return current_task_; }
  void set_current_task(ServiceTask task) { current_task_ = task; }
  // The 0-based EEPROM row the next EEPROM command is for; shared with the time-out, which
  // resets it whatever the task.
  uint8_t row_counter() const { return row_counter_; }
  void set_row_counter(uint8_t row) { row_counter_ = row; }
  const std::string& receive_buffer() const { return receive_buffer_; }
  bool awaiting_reply() const { return awaiting_reply_; }

  // Logs a finished command, arms the reply time-out and writes the command to the port.
  void SendCommand(std::string_view command);
  // Waits for a line the decoder sends of its own accord, for `interval_ms` at the most, as if
  // a command had just been sent.
  void ExpectReply(int interval_ms);
  // Received characters, in whatever pieces the port delivers them.
  void OnRxChar(std::string_view bytes);
  // While a task's blocking step runs elsewhere, what arrives is kept, in order, and handed
  // over on release, once the task is ready for it.
  void HoldReceived() { holding_ = true; }
  void ReleaseReceived();
  void OnReplyTimeout();

 private:
  void OnReplyLine(const std::string& line);
  ReplyEngine* EngineFor(ServiceTask task) const;

  SerialChannel& channel_;
  ReplyTimer& timer_;
  ServiceSinks sinks_;
  std::array<ReplyEngine*, 256> engines_{};  // by task value
  ReplyEngine* fallback_engine_ = nullptr;
  int reply_interval_ms_ = kReplyIntervalMs;

  ServiceTask current_task_ = ServiceTask::kIdle;
  uint8_t row_counter_ = 0;
  std::string receive_buffer_;
  bool awaiting_reply_ = false;
  bool holding_ = false;
  std::string held_;
};

// A line from the decoder as a log pane shows it: its line end dropped, a carriage return
// inside it starting a new line, other control bytes shown as "·".
std::string DisplayLine(std::string_view line);

}  // namespace atalaya
