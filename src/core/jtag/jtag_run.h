#pragma once

#include <optional>
#include <string>

#include "core/config/text_keys.h"
#include "core/eeprom/hex_value.h"
#include "core/jtag/jtag_operations.h"
#include "core/jtag/jtag_transfers.h"
#include "core/lpt/port_io.h"
#include "core/service/checksum.h"

namespace atalaya {

inline std::string Hex8(uint32_t value) { return HexDigits(value, 8); }

// Port access held for one JTAG operation, "Abriendo LPT1" and "Cerrando LPT1" around it. A
// port that goes away midway ends the operation with its message.
template <typename Work>
bool WithPort(PortIo& io, const JtagContext& c, Work work) {
  c.log.Append(c.texts.Text(text_key::kOpeningLpt));
  PortAccess access(io);
  if (const std::optional<std::string> error = access.Open()) {
    c.user.ShowError(c.texts.Text(text_key::kLptNotOpened) + "\n" + *error);
    return false;
  }
  bool done = false;
  try {
    done = work();
  } catch (const PortLost& lost) {
    c.log.Append(lost.what());
    c.user.ShowError(lost.what());
  }
  c.log.Append(c.texts.Text(text_key::kClosingLpt));
  return done;
}

// The status rows and the progress bar back at rest after an operation.
inline void ClearStatus(TaskStatus& status) {
  status.Clear();
  status.SetProgress(0);
}

inline TransferProgress Progress(const JtagContext& c) {
  return {c.status, c.clock, c.texts, c.decimal_separator};
}

// The engines of one operation on an open port: the cable and the debug link over it.
struct JtagLine {
  JtagLine(PortIo& io, const JtagContext& c)
      : cable(io, c.clock, c.tck_cycles), link(cable, c.wait_start_bits, c.log, c.user, c.texts) {}
  JtagCable cable;
  DebugLink link;
};

}  // namespace atalaya
