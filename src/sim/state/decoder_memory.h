#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/config/decoder_files.h"
#include "sim/state/flash_chip.h"

namespace atalaya::sim {

// Where things sit in the decoder's address space, as the JTAG page's presets know them.
inline constexpr uint32_t kRamStart = 0x40000000;
inline constexpr uint32_t kRamSize = 0x200000;
// The running firmware keeps its channel list in RAM as bare 30-byte channel records, no head,
// no transponders; the PC reads 7600 (1000 channels) or EC00 (2000) bytes from here.
inline constexpr uint32_t kRamChannelTable = 0x401289A0;
inline constexpr uint32_t kRamChannelTableSize = 0xEC00;
// The processor's own memory on the chip. Its words at 80000048 and 8000004C belong to the trap
// mechanism: the first points at the block through which a loaded trap routine takes its
// commands, the second is the address the trap jumps to. The firmware sets both at start, so a
// fresh decoder already shows them: the command block a little further up in the same memory,
// the firmware's own handler in the firmware chip.
inline constexpr uint32_t kOnChipStart = 0x80000000;
inline constexpr uint32_t kOnChipSize = 0x2000;
inline constexpr uint32_t kTrapBlockPointerAddress = 0x80000048;
inline constexpr uint32_t kTrapHandlerAddress = 0x8000004C;
inline constexpr uint32_t kStartingTrapBlock = 0x80000140;
inline constexpr uint32_t kStartingTrapHandler = 0x7FE04A10;
// The memory the video decoder shares with the processor: 4 MiB from C0000000, reachable for
// reads and writes like RAM (the PC may load its trap routine at C0010000 or C0302900). The
// frame buffer the picture capture reads is one window of it.
inline constexpr uint32_t kVideoMemoryStart = 0xC0000000;
inline constexpr uint32_t kVideoMemorySize = 0x400000;
inline constexpr uint32_t kFrameBufferStart = 0xC00D0000;
inline constexpr uint32_t kFirmwareChipStart = 0x7FE00000;
inline constexpr uint32_t kListChipStart = 0x60000000;
// Other models boot from FFF82000 or FFF90000 and the firmware upload may be sent there. This
// decoder has no such part, so the virtual decoder gives those addresses a plain byte area of its
// own (512 KiB up to the top of the address space) that only the upload writes, and reads give
// back: enough to see what such a model would have received.
inline constexpr uint32_t kBootAreaStart = 0xFFF80000;
inline constexpr uint32_t kBootAreaSize = 0x80000;

// The decoder's memory: RAM, the processor's on-chip memory, the video memory with the frame
// buffer, the two flash chips (the one with the interactive software and the one with the
// channel list) and the boot loader area, each at its address. RAM, on-chip and video memory
// take writes; flash changes only through its erase and program commands, the boot loader area
// only through a firmware upload. Nothing lies between the areas.
class DecoderMemory {
 public:
  // Chips of the given layouts at the given addresses; RAM and video memory zero, the on-chip
  // memory zero but for its two trap words, the chips erased, the boot loader area all FF.
  DecoderMemory(const FlashLayout& firmware_chip, const FlashLayout& list_chip,
                uint32_t firmware_start = kFirmwareChipStart, uint32_t list_start = kListChipStart);

  // `count` bytes from `address`, or nothing when any of them lies outside every area.
  std::optional<std::vector<uint8_t>> Read(uint32_t address, size_t count) const;
  // How many bytes can be read from `address` on before its area ends; 0 outside every area.
  size_t ReadableFrom(uint32_t address) const;
  // Whether every byte of the range lies in one area that takes writes.
  bool Writable(uint32_t address, size_t count) const;
  // False, and nothing written, unless Writable.
  bool Write(uint32_t address, const uint8_t* data, size_t count);

  std::vector<uint8_t>& ram() { return ram_; }
  std::vector<uint8_t>& on_chip() { return on_chip_; }
  std::vector<uint8_t>& video_memory() { return video_; }
  std::span<uint8_t> frame_buffer();
  std::span<const uint8_t> frame_buffer() const;
  std::vector<uint8_t>& boot_area() { return boot_; }
  const std::vector<uint8_t>& boot_area() const { return boot_; }
  FlashChip& firmware_chip() { return firmware_; }
  const FlashChip& firmware_chip() const { return firmware_; }
  FlashChip& list_chip() { return list_; }
  const FlashChip& list_chip() const { return list_; }
  uint32_t firmware_start() const { return firmware_start_; }
  uint32_t list_start() const { return list_start_; }

 private:
  struct Area {
    std::span<const uint8_t> bytes;
    uint32_t start;
    bool writable;
  };
  // The area holding `address`, or nothing.
  std::optional<Area> AreaAt(uint32_t address) const;
  // The area holding address … address + count − 1 whole.
  std::optional<Area> AreaOf(uint32_t address, size_t count) const;

  std::vector<uint8_t> ram_;
  std::vector<uint8_t> on_chip_;
  std::vector<uint8_t> video_;
  std::vector<uint8_t> boot_;
  FlashChip firmware_;
  FlashChip list_;
  uint32_t firmware_start_;
  uint32_t list_start_;
};

// Little-endian 32-bit words, as the processor stores them.
uint32_t LoadWord(const uint8_t* bytes);
void StoreWord(uint8_t* bytes, uint32_t value);

}  // namespace atalaya::sim
