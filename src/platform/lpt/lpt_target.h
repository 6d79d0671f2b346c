#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/lpt/port_io.h"

namespace atalaya {

class TextTable;

// How this machine reaches the parallel port, as written after --lpt.
struct LptTarget {
  enum class Kind {
    kPpdev,       // "ppdev:/dev/parportN": the kernel's parallel-port device
    kDirectIo,    // "io:0xBASE": the PC's I/O ports themselves
    kUnixSocket,  // "unix:PATH": a decoder behind a Unix socket
    kTcpSocket,   // "tcp:HOST:PORT": a decoder behind a TCP connection
  };
  Kind kind = Kind::kDirectIo;
  std::string path;       // kPpdev: the device; kUnixSocket: the socket
  std::string host;       // kTcpSocket
  uint16_t tcp_port = 0;  // kTcpSocket
  uint16_t base = 0;      // kDirectIo

  bool operator==(const LptTarget&) const = default;
};

// The highest base whose extended control register (base + 0x402) is still a port number.
inline constexpr uint16_t kHighestDirectIoBase = 0xFFFF - kExtendedControlRegister;

// The port named by `text`, or nothing when it is none of the four forms. The base of "io:" is
// hexadecimal with its "0x"; a TCP host with colons in it (IPv6) goes in brackets.
std::optional<LptTarget> ParseLptTarget(std::string_view text);
// The message for a text ParseLptTarget refused: what is wrong, the forms it takes, and the text.
std::string BadLptTargetMessage(const TextTable& texts, std::string_view text);
// An LptTarget written back as --lpt takes it ("unix:/tmp/x.sock"); ParseLptTarget reads it back.
std::string LptTargetText(const LptTarget& target);
// An LptTarget told to a person: "ppdev /dev/parport0", "E/S directa 0x378" (in the language of
// `texts`), "unix /tmp/x.sock", "tcp host:5000". Each backend's Describe() says the same.
std::string DescribeLptTarget(const LptTarget& target, const TextTable& texts);
// An I/O address as this program writes it: "0x378", "0xA068".
std::string HexAddress(uint16_t address);

}  // namespace atalaya
