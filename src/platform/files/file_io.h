#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace atalaya {

class Operator;
class TextTable;

struct FileReadResult {
  enum class Status { kOk, kMissing, kUnreadable, kTooLarge };
  Status status = Status::kMissing;
  std::string bytes;
  std::string error;             // the system's reason when unreadable
  std::optional<uint64_t> size;  // when too large: the file's size, if it has one
};

// Reads a whole file of at most `limit` bytes. A larger file is refused by its size before
// anything is read; a device without a size (a pipe, /dev/zero) is read no further than one
// byte past the limit. Paths are UTF-8.
FileReadResult ReadWholeFile(const std::string& path, size_t limit);

// What went wrong with a read that did not give the file, naming the file, for a message box.
std::string ReadFailureMessage(const TextTable& texts, const std::string& path,
                               const FileReadResult& result, size_t limit);

// Reads the file, or tells the user why it cannot and gives nothing.
std::optional<std::string> ReadFileOrSay(const std::string& path, size_t limit,
                                         const TextTable& texts, Operator& user);

// Writes `bytes` to `path` through a temporary file that replaces the old one only when every
// byte is on disk, so a failure leaves the previous file whole. Returns the system's reason on
// failure.
std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& bytes);

// Writes the file atomically, or tells the user why it could not and answers false.
bool WriteFileOrSay(const std::string& path, const std::string& bytes, const TextTable& texts,
                    Operator& user);

bool FileExists(const std::string& path);

}  // namespace atalaya
