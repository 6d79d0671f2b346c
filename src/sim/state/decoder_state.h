#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim/state/decoder_memory.h"

namespace atalaya::sim {

inline constexpr size_t kEepromSize = 2048;
inline constexpr size_t kEepromRowSize = 16;
inline constexpr int kEepromRows = static_cast<int>(kEepromSize / kEepromRowSize);

using Eeprom = std::array<uint8_t, kEepromSize>;

// The parts of the decoder that keep their contents without power, each kept in its own file
// of a state folder.
enum class StoragePart : uint8_t { kEeprom, kFirmwareChip, kListChip, kBootArea };

// The announcement that opened a parallel-port transfer; each has its own final query ("%SL="
// is checked by "%DL?", "%PL=" by "%PL?", "%FL=" by "%FL?").
enum class UploadCommand : uint8_t { kSL, kPL, kFL };

// A transfer the service mode accepted and the parallel port fills, byte by byte.
struct AnnouncedUpload {
  UploadCommand command = UploadCommand::kSL;
  uint32_t address = 0;
  uint32_t length = 0;
  uint16_t announced_sum = 0;
  uint32_t received = 0;      // bytes taken so far, stored from `address` on
  uint16_t received_sum = 0;  // their 16-bit sum
};

// Everything the virtual decoder holds, in one place, so that every side it is reached from
// (the service mode on the serial line, the parallel-port peripheral, the JTAG debug unit)
// sees the same decoder: what "%EE=" writes, a JTAG EEPROM read gives back; what "%SL=" announces,
// the parallel port fills.
struct DecoderState {
  // An erased EEPROM, and two chips of the default layout (DefaultFlashLayout) unless told
  // their layouts.
  DecoderState();
  DecoderState(const FlashLayout& firmware_chip, const FlashLayout& list_chip);

  Eeprom eeprom;
  DecoderMemory memory;

  // The last transfer the service mode accepted, until the next announcement replaces it.
  std::optional<AnnouncedUpload> upload;
  // Lines the decoder sends on the serial line of its own accord rather than as the reply to a
  // command (the one that ends a "%SL=" transfer), without their line end, oldest first. Whoever
  // serves the serial side takes them out and sends them as it sends replies.
  std::deque<std::string> own_lines;

  // What the decoder saw that a healthy PC never sends (a command with a bad checksum, one it
  // does not know, a strobe while Busy), in the order seen, on every side. A test of a healthy
  // exchange asserts that this stays empty; refusals a fault plan asks for are not counted.
  std::vector<std::string> violations;
};

// What a decoder in use holds beyond its EEPROM: its firmware in the firmware chip
// (MakeFirmwareImage), the channel list in its list chip and, as the running firmware keeps it,
// as a RAM channel table at kRamChannelTable; and a test picture in its frame buffer, so a
// capture, a read of either chip or of either list shows something real.
void PutStartingContents(DecoderState& state);

// What the running firmware does at start: copies the channel records of the list chip's table
// into the RAM channel table, zeros behind them. For a list chip whose contents were kept from
// an earlier run.
void CopyChannelTableToRam(DecoderState& state);

}  // namespace atalaya::sim
