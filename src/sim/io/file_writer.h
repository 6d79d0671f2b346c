#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace atalaya::sim {

// Writes `bytes` to path + ".tmp" and renames it over `path`, so a failure, or the program being
// killed mid-write, leaves the old file whole. Returns the system's reason on failure.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace atalaya::sim
