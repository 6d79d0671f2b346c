#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace atalaya::sim {

// Reads the file at `path` whole into `bytes`. It must be a regular file of exactly `size` bytes:
// these files are the decoder's memory parts as they were saved, and a file of another size is
// not one of them (or belongs to a chip of another layout). On failure a message for the user in
// Spanish that names the file as "archivo " + `what` + " " + path, and `bytes` untouched.
std::optional<std::string> LoadImageFile(const std::string& path, size_t size,
                                         const std::string& what, std::string& bytes);

// Replaces the file at `path` with `bytes` through a temporary file, so a failure, or the
// program being killed, leaves the old file whole. On failure a message in Spanish naming it as
// LoadImageFile does.
std::optional<std::string> SaveImageFile(const std::string& path, const std::string& what,
                                         std::string_view bytes);

}  // namespace atalaya::sim
