#include "sim/state/decoder_state.h"

#include <algorithm>

#include "sim/channel_image.h"
#include "sim/test_picture.h"

namespace atalaya::sim {
namespace {

constexpr uint32_t kChipSize = 2u << 20;
constexpr uint32_t kBlockSize = 64u << 10;

}  // namespace

DecoderState::DecoderState()
    : DecoderState(UniformFlashLayout(kChipSize, kBlockSize),
                   UniformFlashLayout(kChipSize, kBlockSize)) {}

DecoderState::DecoderState(const FlashLayout& firmware_chip, const FlashLayout& list_chip)
    : memory(firmware_chip, list_chip) {
  eeprom.fill(0xFF);
}

void PutStartingContents(DecoderState& state) {
  state.memory.list_chip().Load(MakeFlashImageWithChannels());
  const std::string frame = MakeTestFrameBuffer(720);
  std::vector<uint8_t>& buffer = state.memory.frame_buffer();
  std::fill(buffer.begin(), buffer.end(), 0);
  std::copy_n(frame.begin(), std::min(frame.size(), buffer.size()), buffer.begin());
}

}  // namespace atalaya::sim
