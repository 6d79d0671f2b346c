#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/jtag_fields.h"
#include "core/jtag/memory_image.h"
#include "core/lpt/port_io.h"
#include "core/shell/clock.h"
#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// Where a JTAG operation reports, and what it needs of the settings: the page's status group
// and log, the user, the clock the cable is timed on.
struct JtagContext {
  TaskStatus& status;
  LogPane& log;
  Operator& user;
  const TextTable& texts;
  Clock& clock;
  uint32_t tck_cycles = 0;          // DuracionTCK
  uint32_t wait_start_bits = 1024;  // WStartBits
  char decimal_separator = '.';
};
// The cable's timings from the settings.
void TakeJtagSettings(const Settings& settings, JtagContext& context);

// "Código de la CPU": the identification code, logged with the CPU it names; nothing when the
// port could not be opened (the user was told).
std::optional<uint32_t> IdentifyCpu(PortIo& io, const JtagContext& context);

// "Recibir" for `source` at `address` (A) of `count` bytes (N): the range checked, N' bytes read
// over one connection, the outcome logged and shown. The image on success, for the caller to
// hand over; nothing on any failure (the user was told).
std::optional<MemoryImage> ReceiveMemory(PortIo& io, JtagSource source, uint32_t address,
                                         uint32_t count, const Settings& settings,
                                         const JtagContext& context);

// The steps every "Recibir" shares around its middle part, which reads the N' bytes asked for
// into the image over the link and returns how many came: the check (`allowed`), the status
// rows, the outcome with `success_key`'s text.
using ReceiveMiddle = std::function<uint32_t(DebugLink& link, MemoryImage& image, uint32_t raised)>;
std::optional<MemoryImage> ReceiveWith(PortIo& io, bool allowed, uint32_t address, uint32_t count,
                                       int success_key, const JtagContext& context,
                                       const ReceiveMiddle& middle);

// What a successful "Recibir" hands over: a RAM table with its whole allocation (N' + 1 bytes,
// as the channel list has always been given it), a flash table or a capture its N' bytes, a
// file the `count` bytes asked for.
std::string ReceivedBytes(JtagSource source, const MemoryImage& image, uint32_t count);

// "Enviar" of `image` into RAM at `address`: the bytes sent, or nothing when the port could not
// be opened or the address is refused (the user was told). Addresses below RAM are refused.
std::optional<uint32_t> SendMemoryToRam(PortIo& io, const MemoryImage& image, uint32_t address,
                                        const JtagContext& context);

// Whether `address` lies in one of the two flash chips of the settings' layouts.
bool InFlashChip(uint32_t address, const Settings& settings);

}  // namespace atalaya
