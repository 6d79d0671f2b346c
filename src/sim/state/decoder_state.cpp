#include "sim/state/decoder_state.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/channels/list_records.h"
#include "sim/channel_image.h"
#include "sim/test_picture.h"

namespace atalaya::sim {
namespace {

constexpr uint32_t kChipSize = 2u << 20;
constexpr uint32_t kBlockSize = 64u << 10;
// The record space of the flash table: its largest list, 2002 channels.
constexpr size_t kChannelCapacityBytes = 2002 * kChannelRecordSize;

}  // namespace

DecoderState::DecoderState()
    : DecoderState(UniformFlashLayout(kChipSize, kBlockSize),
                   UniformFlashLayout(kChipSize, kBlockSize)) {}

DecoderState::DecoderState(const FlashLayout& firmware_chip, const FlashLayout& list_chip)
    : memory(firmware_chip, list_chip) {
  eeprom.fill(0xFF);
}

void PutStartingContents(DecoderState& state) {
  const std::string flash = MakeFlashImageWithChannels();
  state.memory.list_chip().Load(flash);
  // The running firmware has the same list in RAM: the channel records as they follow the
  // table's head in flash, zeros behind the last channel.
  const size_t records = kSimChannelTable + kTableHeadSize;
  std::vector<uint8_t>& ram = state.memory.ram();
  const auto table = ram.begin() + (kRamChannelTable - kRamStart);
  std::fill_n(table, kRamChannelTableSize, 0);
  std::copy_n(flash.begin() + static_cast<std::ptrdiff_t>(records),
              std::min<size_t>(kChannelCapacityBytes, kRamChannelTableSize), table);

  const std::string frame = MakeTestFrameBuffer(720);
  const std::span<uint8_t> buffer = state.memory.frame_buffer();
  std::fill(buffer.begin(), buffer.end(), 0);
  std::copy_n(frame.begin(), std::min(frame.size(), buffer.size()), buffer.begin());
}

}  // namespace atalaya::sim
