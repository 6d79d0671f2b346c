#pragma once

#include <string>
#include <string_view>

namespace atalaya {

// A UTF-8 text as a JSON string, quotes included: quotes and backslashes escaped, control
// characters as \u00XX.
std::string JsonString(std::string_view text);

}  // namespace atalaya
