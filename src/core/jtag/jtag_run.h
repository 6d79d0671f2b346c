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

// The status rows as an operation starts: its task, its address, no errors yet, the bar empty
// out of `max`.
inline void ShowStart(const JtagContext& c, int task_key, uint32_t address, int64_t max) {
  c.status.ShowTask(c.texts.Text(task_key));
  c.status.ShowAddress(Hex8(address));
  c.status.ShowErrors(0);
  c.status.SetProgressMax(max);
  c.status.SetProgress(0);
}

// A failure said in the log and to the user alike.
inline void SayError(const JtagContext& c, const std::string& text) {
  c.log.Append(text);
  c.user.ShowError(text);
}

// How far a send of `total` bytes to `address` got, as the status rows show it; when it stopped
// short, the error at the first byte that did not go. Whether every byte went.
inline bool ReportSent(const JtagContext& c, uint32_t address, uint32_t done, uint32_t total) {
  c.status.ShowAddress(Hex8(address + done - 1));
  c.status.SetProgress(done);
  if (done >= total) return true;
  c.status.ShowErrors(1);
  SayError(c, c.texts.Text(text_key::kJtagErrorAtAddress) + Hex8(address + done));
  return false;
}

// The plain success of a send.
inline void SaySent(const JtagContext& c) {
  c.log.Append(c.texts.Text(text_key::kDataSent));
  c.user.ShowInformation(c.texts.Text(text_key::kDataSent));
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
