#include "core/shell/file_filter.h"

namespace atalaya {
namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view text) {
  const std::vector<std::string> parts = Split(text, '|');
  std::vector<FileFilter> filters;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter filter{parts[i], {}};
    for (std::string& pattern : Split(parts[i + 1], ';')) {
      if (!pattern.empty()) filter.patterns.push_back(std::move(pattern));
    }
    if (!filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

std::string FilterExtension(std::string_view text, int index) {
  const std::vector<FileFilter> filters = ParseFileFilter(text);
  if (index < 0 || index >= static_cast<int>(filters.size())) return {};
  const std::string& pattern = filters[static_cast<size_t>(index)].patterns.front();
  if (!pattern.starts_with("*.")) return {};
  const std::string extension = pattern.substr(2);
  if (extension.empty() || extension.find_first_of("*?[") != std::string::npos) return {};
  return extension;
}

std::string WithFilterExtension(std::string_view file_name, std::string_view text, int index) {
  std::string name(file_name);
  const size_t slash = name.find_last_of('/');
  const std::string_view base =
      std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  // A dot that starts the name (".eeprom") hides the file; it is not an extension.
  const size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0 && dot + 1 < base.size()) return name;
  const std::string extension = FilterExtension(text, index);
  if (extension.empty()) return name;
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name + "." + extension;
}

}  // namespace atalaya
