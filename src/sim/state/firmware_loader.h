#pragma once

#include <cstdint>
#include <string_view>

#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// The decoder's firmware loader: a transfer announced on the serial line ("%SL=", "%PL=",
// "%FL=" with address, length and sum), its bytes taken from the parallel port, and the check
// the final query asks for. These functions are the rules; DecoderState holds the transfer.

// Whether the loader takes `command` at `address`. It takes exactly the pairs the PC's address
// presets send: "%SL=" at 7FE00000, "%FL=" at 7FF60000 and FFF90000, "%PL=" at FFF82000.
bool LoaderTakes(UploadCommand command, uint32_t address);

// Arms a transfer of `length` bytes to `address`, replacing any earlier one. Inside a flash chip
// the loader first erases every block the range touches, so the bytes can be programmed as they
// arrive. False, and nothing changed, when the range does not lie whole in the firmware chip or
// the boot loader area. A transfer of no bytes is whole at once (see StoreUploadedByte).
bool StartUpload(DecoderState& state, UploadCommand command, uint32_t address, uint32_t length,
                 uint16_t sum);

// One byte the parallel port took: stored at the transfer's next address. When it is the last
// one of a "%SL=" transfer the decoder queues its own line (kTransferEndLine) on the serial side.
// False, and nothing stored, when no transfer is waiting for a byte.
bool StoreUploadedByte(DecoderState& state, uint8_t byte);

// What the final query checks: a transfer announced by `command` whose every byte arrived and
// whose bytes add up to the announced sum.
bool UploadVerified(const DecoderState& state, UploadCommand command);

// The line the decoder sends on its own once a "%SL=" transfer is whole; the PC takes any line
// there as the end of the transfer's second phase.
inline constexpr std::string_view kTransferEndLine = "$.SL";

}  // namespace atalaya::sim
