#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/config/settings.h"
#include "core/jtag/flash_programming.h"
#include "core/jtag/jtag_operations.h"
#include "core/jtag/memory_image.h"
#include "core/jtag/trap_routine.h"
#include "core/lpt/port_io.h"

namespace atalaya {

// The EEPROM as the routine reaches it.
inline constexpr uint32_t kEepromBytes = 0x800;

// "Enviar" into flash: the "Tabla canales FLASH" send (the channel-list chip only) or an
// "Archivo" send to an address in either chip, with its checks, status rows, messages and the
// outcome. Nothing when the port could not be opened or the address is refused (the user was
// told).
// `ask`, when given, answers the question after a failed block instead of the user.
std::optional<FlashOutcome> SendToFlash(PortIo& io, std::span<const uint8_t> image,
                                        uint32_t address, FlashCaller caller,
                                        const Settings& settings, TrapSetup& trap,
                                        const JtagContext& context,
                                        decltype(FlashSend::ask) ask = {});

// The blocks a send of `total` bytes to `address` touches, from the first one's start to the
// last one's end: what a backup before the send must hold. Nothing outside a usable chip.
struct FlashRange {
  uint32_t start = 0;
  uint32_t length = 0;
};
std::optional<FlashRange> TouchedBlocks(uint32_t address, uint32_t total, const Settings& settings);

// The chip an "Archivo" send to `address` programs: the firmware chip first, then the list chip.
std::optional<FlashChipPlace> ChipForAddress(uint32_t address, const Settings& settings);

// "Borrar Chip": the warning the user must confirm first (its lines joined by CR LF).
std::string EraseChipWarning(const TextTable& texts);
// Erases the chip starting at `address`, block by block or with one command. An address that
// is neither chip's start is refused before the port is touched. Whether the erase ran without
// a failure.
bool EraseFlashChip(PortIo& io, uint32_t address, bool by_blocks, const Settings& settings,
                    TrapSetup& trap, const JtagContext& context);

// "Recibir" "Eeprom": `count` bytes from EEPROM offset `offset` (as many as the EEPROM has past
// it), read over one connection. The bytes, for the caller to lay into the EEPROM image from
// `offset` on; nothing on any failure (the user was told).
std::optional<std::string> ReceiveEeprom(PortIo& io, uint32_t offset, uint32_t count,
                                         TrapSetup& trap, const JtagContext& context);

// "Enviar" "Eeprom": bytes `offset` … `offset` + `count` − 1 of the whole 2048-byte `eeprom`.
bool SendEeprom(PortIo& io, std::span<const uint8_t> eeprom, uint32_t offset, uint32_t count,
                TrapSetup& trap, const JtagContext& context);

}  // namespace atalaya
