#include "core/service/service_link.h"

#include "core/config/cp1252.h"
#include "core/config/text_keys.h"

namespace atalaya {

std::string DisplayLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::string shown;
  shown.reserve(line.size());
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += '\n';
    } else if (byte < 0x20 && c != '\t' && c != '\n') {
      shown += "\xC2\xB7";  // middle dot, already UTF-8
    } else {
      shown += Cp1252ToUtf8(std::string_view(&c, 1));
    }
  }
  return shown;
}

ServiceLink::ServiceLink(SerialChannel& channel, ReplyTimer& timer, ServiceSinks sinks)
    : channel_(channel), timer_(timer), sinks_(sinks) {}

void ServiceLink::Register(ServiceTask task, ReplyEngine* engine) {
  engines_[static_cast<uint8_t>(task)] = engine;
}

ReplyEngine* ServiceLink::EngineFor(ServiceTask task) const {
  return engines_[static_cast<uint8_t>(task)];
}

void ServiceLink::SendCommand(std::string_view command) {
  const std::string shown = DisplayLine(command);
  if (ReplyEngine* engine = EngineFor(current_task_)) engine->OnCommandSent(shown);
  sinks_.terminal.Append(shown);
  timer_.Arm(reply_interval_ms_);
  awaiting_reply_ = true;
  // A port that cannot take the bytes is reported at once; the time-out armed above then ends
  // the task as if the decoder had stayed silent.
  if (auto error = channel_.Write(command)) sinks_.user.ShowError(*error);
}

void ServiceLink::ExpectReply(int interval_ms) {
  timer_.Arm(interval_ms);
  awaiting_reply_ = true;
}

void ServiceLink::ReleaseReceived() {
  holding_ = false;
  std::string held;
  held.swap(held_);
  if (!held.empty()) OnRxChar(held);
}

void ServiceLink::OnRxChar(std::string_view bytes) {
  if (holding_) {
    // Bounded like a line: anything longer is noise whose end alone matters.
    held_.append(bytes);
    if (held_.size() > kMaxReplyLength) held_.erase(0, held_.size() - kMaxReplyLength);
    return;
  }
  const bool line_starts = receive_buffer_.empty();
  receive_buffer_.append(bytes);
  if (receive_buffer_.size() > kMaxReplyLength) {
    receive_buffer_.erase(0, receive_buffer_.size() - kMaxReplyLength);
  }
  // A carriage return alone is not a line: it stays and begins the next one.
  if (receive_buffer_.size() > 1 && receive_buffer_.back() == '\r') {
    timer_.Stop();
    std::string line;
    line.swap(receive_buffer_);
    OnReplyLine(line);
    return;
  }
  // A reply has begun but not ended. The wait starts again once, when the line begins, so a
  // decoder that never ends its line still meets the time-out instead of holding the task.
  if (awaiting_reply_) {
    if (line_starts) timer_.Arm(reply_interval_ms_);
  } else {
    timer_.Stop();
  }
}

void ServiceLink::OnReplyLine(const std::string& line) {
  // Lines nobody asked for (the decoder talking on its own, or a late answer) belong to the
  // terminal, not to the engine of a task that has already finished.
  ReplyEngine* engine = awaiting_reply_ ? EngineFor(current_task_) : nullptr;
  awaiting_reply_ = false;
  if (engine) {
    engine->OnReplyLine(line);
  } else {
    sinks_.terminal.Append(DisplayLine(line));
  }
}

void ServiceLink::OnReplyTimeout() {
  timer_.Stop();
  awaiting_reply_ = false;
  // A half-received line would otherwise start the next task's first reply.
  receive_buffer_.clear();
  if (current_task_ == ServiceTask::kTerminalLine) {
    // A typed command's silence is only a line in the terminal; nothing was locked for it.
    sinks_.terminal.Append(sinks_.texts.Text(text_key::kNoReply));
  } else if (ReplyEngine* engine = EngineFor(current_task_)) {
    engine->OnTimeout();
  } else if (fallback_engine_ != nullptr) {
    fallback_engine_->OnTimeout();
  }
  sinks_.pages.UnlockPages();
}

}  // namespace atalaya
