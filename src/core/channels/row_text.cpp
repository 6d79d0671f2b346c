#include "core/channels/row_text.h"

#include <algorithm>
#include <cstddef>

#include "core/channels/list_tables.h"

namespace atalaya {
namespace {

// The part of a clipboard text that decides its kind: the characters a 64 KiB text buffer
// holds with its terminator. Counted in characters, not bytes, as the text is UTF-8.
constexpr size_t kKindCharacterLimit = 65534;

std::string_view FirstCharacters(std::string_view text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && characters++ == limit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

RowLines SplitRowText(std::string_view text) {
  RowLines lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\r', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (line.starts_with('\n')) line.remove_prefix(1);
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', from)) {
      fields.emplace_back(line.substr(from, tab - from));
      from = tab + 1;
    }
    if (from < line.size()) fields.emplace_back(line.substr(from));
    // Text after the last line end is not a row: a row ends with its CR.
    if (end == text.size()) break;
    lines.push_back(std::move(fields));
    start = end + 1;
  }
  return lines;
}

ClipboardKind ClipboardKindOf(std::string_view text) {
  const std::string_view head = FirstCharacters(text, kKindCharacterLimit);
  const auto tabs = static_cast<size_t>(std::count(head.begin(), head.end(), '\t'));
  if (tabs == 0 || tabs % kListColumnCount != 0) return ClipboardKind::kNeither;
  size_t at = 0;
  for (int seen = 0; seen < 7; ++seen) at = head.find('\t', at) + 1;
  if (at < head.size() && head[at] == 'O') return ClipboardKind::kTransponderRows;
  return ClipboardKind::kChannelRows;
}

}  // namespace atalaya
