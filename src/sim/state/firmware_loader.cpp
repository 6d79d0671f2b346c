#include "sim/state/firmware_loader.h"

#include <optional>

namespace atalaya::sim {
namespace {

// Where the bytes of a transfer go: a flash chip (programmed) or the boot loader area (written).
struct Destination {
  FlashChip* chip = nullptr;              // set for flash
  std::vector<uint8_t>* plain = nullptr;  // set for the boot loader area
  uint32_t offset = 0;                    // of the transfer's first byte inside it
};

// The area holding address … address + length − 1 whole; an empty range needs only its start
// inside (or at the end of) the area.
std::optional<Destination> DestinationOf(DecoderMemory& memory, uint32_t address, uint32_t length) {
  const auto inside = [address, length](uint32_t start, uint64_t size) {
    return address >= start && uint64_t{address} - start + length <= size;
  };
  if (inside(memory.firmware_start(), memory.firmware_chip().size())) {
    return Destination{.chip = &memory.firmware_chip(),
                       .offset = address - memory.firmware_start()};
  }
  if (inside(kBootAreaStart, memory.boot_area().size())) {
    return Destination{.plain = &memory.boot_area(), .offset = address - kBootAreaStart};
  }
  return std::nullopt;
}

}  // namespace

bool LoaderTakes(UploadCommand command, uint32_t address) {
  switch (command) {
    case UploadCommand::kSL:
      return address == 0x7FE00000;
    case UploadCommand::kFL:
      return address == 0x7FF60000 || address == 0xFFF90000;
    case UploadCommand::kPL:
      return address == 0xFFF82000;
  }
  return false;
}

bool StartUpload(DecoderState& state, UploadCommand command, uint32_t address, uint32_t length,
                 uint16_t sum) {
  const std::optional<Destination> destination = DestinationOf(state.memory, address, length);
  if (!destination) return false;
  if (destination->chip != nullptr && length > 0) {
    FlashChip& chip = *destination->chip;
    const std::optional<int> first = chip.BlockAt(destination->offset);
    const std::optional<int> last = chip.BlockAt(destination->offset + length - 1);
    if (first && last) {
      for (int block = *first; block <= *last; ++block) chip.EraseBlock(block);
    }
  }
  state.upload = AnnouncedUpload{
      .command = command, .address = address, .length = length, .announced_sum = sum};
  if (length == 0 && command == UploadCommand::kSL) state.own_lines.emplace_back(kTransferEndLine);
  return true;
}

bool StoreUploadedByte(DecoderState& state, uint8_t byte) {
  if (!state.upload || state.upload->received >= state.upload->length) return false;
  AnnouncedUpload& upload = *state.upload;
  // StartUpload made sure the whole range fits, so this finds the same area every time.
  const std::optional<Destination> destination =
      DestinationOf(state.memory, upload.address + upload.received, 1);
  if (!destination) return false;
  if (destination->chip != nullptr) {
    destination->chip->Program(destination->offset, &byte, 1);
  } else {
    (*destination->plain)[destination->offset] = byte;
  }
  ++upload.received;
  upload.received_sum = static_cast<uint16_t>(upload.received_sum + byte);
  if (upload.received == upload.length && upload.command == UploadCommand::kSL) {
    state.own_lines.emplace_back(kTransferEndLine);
  }
  return true;
}

bool UploadVerified(const DecoderState& state, UploadCommand command) {
  return state.upload && state.upload->command == command &&
         state.upload->received == state.upload->length &&
         state.upload->received_sum == state.upload->announced_sum;
}

}  // namespace atalaya::sim
