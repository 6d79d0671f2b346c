#pragma once

#include <string>

namespace atalaya {

class TextTable;

// The system's words for an error number ("Permission denied"), for the line under a message.
std::string SystemReason(int error);

// A device this user may not open, and what to do: join the group that owns it, or, for a
// device of the system's own groups, ask the administrator (joining those would give away far
// more than the port).
std::string LptPermissionMessage(const TextTable& texts, const std::string& device);

// The port went away in the middle of an operation; `where` names it as the user chose it.
// `error` is the system's error number, 0 when there is none to tell (the other side closed).
std::string LptLostMessage(const TextTable& texts, const std::string& where, int error);

}  // namespace atalaya
