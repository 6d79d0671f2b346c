#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace atalaya {

// A file-type filter of the file dialogs, written in the text table as
// "Description|*.a;*.b|Other description|*.c".
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// Splits a filter text into its entries; a description without a pattern is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view text);

// The extension a file saved under entry `index` takes: that of its first pattern ("bin" for
// "*.bin"); empty when the entry does not exist or its first pattern names none ("*.*").
std::string FilterExtension(std::string_view text, int index);

// `file_name` with the extension of entry `index` added when the name has none of its own, so a
// file saved under the binary entry can be found again under that entry.
std::string WithFilterExtension(std::string_view file_name, std::string_view text, int index);

}  // namespace atalaya
