#include "sim/state/decoder_state.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/channels/list_records.h"
#include "sim/channel_image.h"
#include "sim/firmware_image.h"
#include "sim/test_picture.h"

namespace atalaya::sim {
namespace {

// The record space of the flash table: its largest list, 2002 channels.
constexpr size_t kChannelCapacityBytes = 2002 * kChannelRecordSize;

}  // namespace

DecoderState::DecoderState() : DecoderState(DefaultFlashLayout(), DefaultFlashLayout()) {}

DecoderState::DecoderState(const FlashLayout& firmware_chip, const FlashLayout& list_chip)
    : memory(firmware_chip, list_chip) {
  eeprom.fill(0xFF);
}

void PutStartingContents(DecoderState& state) {
  state.memory.firmware_chip().Load(MakeFirmwareImage(state.memory.firmware_chip().size()));
  state.memory.list_chip().Load(MakeFlashImageWithChannels());
  CopyChannelTableToRam(state);

  const std::string frame = MakeTestFrameBuffer(720);
  const std::span<uint8_t> buffer = state.memory.frame_buffer();
  std::fill(buffer.begin(), buffer.end(), 0);
  std::copy_n(frame.begin(), std::min(frame.size(), buffer.size()), buffer.begin());
}

void CopyChannelTableToRam(DecoderState& state) {
  // The channel records as they follow the table's head in flash; a chip too small to hold
  // the whole table gives what it has.
  const std::vector<uint8_t>& chip = state.memory.list_chip().bytes();
  const size_t records = kSimChannelTable + kTableHeadSize;
  const size_t available = chip.size() > records ? chip.size() - records : 0;
  std::vector<uint8_t>& ram = state.memory.ram();
  const auto table = ram.begin() + (kRamChannelTable - kRamStart);
  std::fill_n(table, kRamChannelTableSize, 0);
  std::copy_n(chip.begin() + static_cast<std::ptrdiff_t>(std::min(records, chip.size())),
              std::min({kChannelCapacityBytes, size_t{kRamChannelTableSize}, available}), table);
}

}  // namespace atalaya::sim
