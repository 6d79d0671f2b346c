#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace atalaya::sim {

// Writes `bytes` to path + ".tmp" and renames it over `path`, so a failure, or the program being
// killed mid-write, leaves the old file whole. Returns the system's reason on failure.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes);

// Makes a fresh folder "atalaya-decoder-XXXXXX" under $TMPDIR (or /tmp), for files of the
// virtual decoder that last only while it runs. `folder` is its path afterwards, or the pattern
// tried when it returns false, with errno telling why.
bool MakeTemporaryFolder(std::string& folder);

}  // namespace atalaya::sim
