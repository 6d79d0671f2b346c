#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace atalaya {

// The parallel port's registers, as offsets from its base address.
inline constexpr uint16_t kDataRegister = 0;
inline constexpr uint16_t kStatusRegister = 1;
inline constexpr uint16_t kControlRegister = 2;
inline constexpr uint16_t kExtendedControlRegister = 0x402;

// A port that went away in the middle of an operation (a socket closed by the other side, a
// device unplugged). Raised by In and Out so that every loop above ends at once, as a pulled
// cable ends the conversation; the operation reports `what()` (a message for the user).
class PortLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Byte access to the registers of one parallel port: a Linux parallel-port device, direct I/O
// on the PC's ports, a socket to a decoder elsewhere, or the virtual decoder in this program.
// Access is held for one operation: Open at its start, Close at its end, on every path.
class PortIo {
 public:
  virtual ~PortIo() = default;

  // Gains access to the registers. On failure returns why and what to do about it, in the
  // user's language, one or more lines; the caller shows it after "No se ha podido abrir el
  // puerto paralelo.".
  virtual std::optional<std::string> Open() = 0;
  // Gives access back; quiet, as nothing can be done about a failure here.
  virtual void Close() = 0;

  // One register access. Both may throw PortLost.
  virtual uint8_t In(uint16_t offset) = 0;
  virtual void Out(uint16_t offset, uint8_t value) = 0;
  // A read whose value is looked at only after later accesses: made in its place in the
  // sequence, its value stored in `*value` by the next Collect or In at the latest. A port far
  // away (a socket) answers a run of them in one round trip; a port at hand reads at once.
  virtual void InLater(uint16_t offset, uint8_t* value) { *value = In(offset); }
  virtual void Collect() {}

  // Which port this is (the backend and the device, address or socket), for the log.
  virtual std::string Describe() const = 0;
  // What this backend could not do exactly as asked since the last call (a register it cannot
  // reach, a bit it cannot set), each said once, for the log.
  virtual std::vector<std::string> TakeNotes() { return {}; }
};

// Holds port access for one operation: opened by Open, closed when it goes out of scope,
// whatever way the operation ends.
class PortAccess {
 public:
  explicit PortAccess(PortIo& io) : io_(io) {}
  ~PortAccess() {
    if (open_) io_.Close();
  }
  PortAccess(const PortAccess&) = delete;
  PortAccess& operator=(const PortAccess&) = delete;

  std::optional<std::string> Open() {
    std::optional<std::string> error = io_.Open();
    open_ = !error;
    return error;
  }

 private:
  PortIo& io_;
  bool open_ = false;
};

}  // namespace atalaya
