#include "core/service/terminal.h"

#include "core/service/checksum.h"

namespace atalaya {

bool SendTypedLine(ServiceLink& link, std::string_view typed, bool add_checksum) {
  if (typed.empty()) return false;
  link.set_current_task(ServiceTask::kTerminalLine);
  link.SendCommand(add_checksum ? AddChecksum(typed) : std::string(typed));
  return true;
}

void CommandHistory::Add(std::string_view line) {
  shown_ = lines_.size();
  if (line.empty()) return;
  std::erase(lines_, std::string(line));
  lines_.emplace_back(line);
  if (lines_.size() > kMaxLines) lines_.pop_front();
  shown_ = lines_.size();
  typed_.clear();
}

std::optional<std::string> CommandHistory::Older(std::string_view typed) {
  if (shown_ == 0) return std::nullopt;
  if (shown_ == lines_.size()) typed_ = typed;
  return lines_[--shown_];
}

std::optional<std::string> CommandHistory::Newer() {
  if (shown_ >= lines_.size()) return std::nullopt;
  ++shown_;
  return shown_ == lines_.size() ? typed_ : lines_[shown_];
}

}  // namespace atalaya
