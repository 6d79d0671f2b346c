#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/config/decoder_files.h"
#include "sim/state/flash_chip.h"

namespace atalaya::sim {

// Where things sit in the decoder's address space, as the JTAG page's presets know them.
inline constexpr uint32_t kRamStart = 0x40000000;
inline constexpr uint32_t kRamSize = 0x200000;
inline constexpr uint32_t kFrameBufferStart = 0xC00D0000;
inline constexpr uint32_t kFirmwareChipStart = 0x7FE00000;
inline constexpr uint32_t kListChipStart = 0x60000000;
// Other models boot from FFF82000 or FFF90000 and the firmware upload may be sent there. This
// decoder has no such part, so the virtual decoder gives those addresses a plain byte area of its
// own (512 KiB up to the top of the address space) that only the upload writes, and reads give
// back: enough to see what such a model would have received.
inline constexpr uint32_t kBootAreaStart = 0xFFF80000;
inline constexpr uint32_t kBootAreaSize = 0x80000;

// The decoder's memory: RAM, the video frame buffer, the two flash chips (the one with the
// interactive software and the one with the channel list) and the boot loader area, each at its
// address. RAM and the frame buffer take writes; flash changes only through its erase and
// program commands, the boot loader area only through a firmware upload.
class DecoderMemory {
 public:
  // Chips of the given layouts at the given addresses; RAM zero, the frame buffer zero, the
  // chips erased, the boot loader area all FF.
  DecoderMemory(const FlashLayout& firmware_chip, const FlashLayout& list_chip,
                uint32_t firmware_start = kFirmwareChipStart, uint32_t list_start = kListChipStart);

  // `count` bytes from `address`, or nothing when any of them lies outside every area.
  std::optional<std::vector<uint8_t>> Read(uint32_t address, size_t count) const;
  // False, and nothing written, unless every byte lies in RAM or the frame buffer.
  bool Write(uint32_t address, const uint8_t* data, size_t count);

  std::vector<uint8_t>& ram() { return ram_; }
  std::vector<uint8_t>& frame_buffer() { return frame_; }
  const std::vector<uint8_t>& frame_buffer() const { return frame_; }
  std::vector<uint8_t>& boot_area() { return boot_; }
  const std::vector<uint8_t>& boot_area() const { return boot_; }
  FlashChip& firmware_chip() { return firmware_; }
  const FlashChip& firmware_chip() const { return firmware_; }
  FlashChip& list_chip() { return list_; }
  const FlashChip& list_chip() const { return list_; }
  uint32_t firmware_start() const { return firmware_start_; }
  uint32_t list_start() const { return list_start_; }

 private:
  // The area holding address … address + count − 1 whole, as its bytes and its start.
  struct Area {
    const std::vector<uint8_t>* bytes;
    uint32_t start;
  };
  std::optional<Area> AreaOf(uint32_t address, size_t count) const;

  std::vector<uint8_t> ram_;
  std::vector<uint8_t> frame_;
  std::vector<uint8_t> boot_;
  FlashChip firmware_;
  FlashChip list_;
  uint32_t firmware_start_;
  uint32_t list_start_;
};

}  // namespace atalaya::sim
