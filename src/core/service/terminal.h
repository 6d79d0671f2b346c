#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/service/service_link.h"

namespace atalaya {

// Sends a line typed in the terminal, with its checksum when `add_checksum` is set and
// otherwise exactly as typed. An empty line sends nothing and leaves the task as it was.
// Returns whether something was sent.
bool SendTypedLine(ServiceLink& link, std::string_view typed, bool add_checksum);

// The lines typed in the terminal, for calling them back with the Up and Down keys as in any
// terminal. A line is kept once, at its latest use; the oldest go beyond a limit.
class CommandHistory {
 public:
  static constexpr size_t kMaxLines = 200;

  // A line sent; empty lines are not kept. Browsing starts again from the newest.
  void Add(std::string_view line);
  // Up: the line before the one shown. `typed` is what the input holds when browsing starts,
  // given back by Down after the newest line. Nothing at the oldest line.
  std::optional<std::string> Older(std::string_view typed);
  // Down: the line after the one shown, then what was typed before browsing; nothing when not
  // browsing.
  std::optional<std::string> Newer();

 private:
  std::deque<std::string> lines_;  // oldest first
  size_t shown_ = 0;               // lines_.size() while not browsing
  std::string typed_;
};

}  // namespace atalaya
