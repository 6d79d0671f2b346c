#pragma once

#include <string>
#include <string_view>

namespace atalaya::sim {

// The decoder's end of a serial line the PC can open like a real port: a pseudo-terminal whose
// PC side is raw, so a PC that opens it without setting it up still sees the bytes unchanged (no
// echo, no CR/LF translation). Returns the master descriptor, non-blocking, and fills
// `pc_side` with the device the PC opens; -1 and `error` (in Spanish) when it cannot.
int OpenPseudoTerminal(std::string& pc_side, std::string& error);

// Writes all of `data`; false when it could not be delivered (no PC on the line, or one that
// stopped reading for longer than `stall_ms`, so a PC that stops reading cannot hang the
// decoder).
bool WriteAll(int fd, std::string_view data, int stall_ms);

}  // namespace atalaya::sim
