#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace atalaya {

// The row text form (what "Copiar" puts on the clipboard and the TXT export writes) read back:
// one line per CR (a LF after it is part of the line end), each line cut at its TABs. The text
// after the last TAB counts as a field only when it is not empty, so "a\tb\t" and "a\tb" are
// both the fields a, b.
using RowLines = std::vector<std::vector<std::string>>;
RowLines SplitRowText(std::string_view text);

// What a clipboard text holds, judged from at most its first 65534 characters: rows of 11
// cells each (the TAB count a multiple of 11), transponder rows when the cell after the seventh
// TAB (22KHz: "On" or "Off") starts with "O".
enum class ClipboardKind { kNeither, kChannelRows, kTransponderRows };
ClipboardKind ClipboardKindOf(std::string_view text);

}  // namespace atalaya
