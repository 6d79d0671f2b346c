/*
 * Lays the decoder's areas out in one 32-bit address space and serves reads and writes by finding
 * the single area that holds the whole range. AreaAt scans a fixed list of areas in order, AreaOf
 * adds the length check, and Read, ReadableFrom, Writable and Write build on those two. Only RAM,
 * on-chip and video memory are marked writable, so flash and the boot area can be read here but
 * not written.
 */
#include "sim/state/decoder_memory.h"

#include <algorithm>
#include <utility>

#include "sim/test_picture.h"

namespace atalaya::sim {

DecoderMemory::DecoderMemory(const FlashLayout& firmware_chip, const FlashLayout& list_chip,
                             uint32_t firmware_start, uint32_t list_start)
    : ram_(kRamSize, 0),
      on_chip_(kOnChipSize, 0),
      video_(kVideoMemorySize, 0),
      boot_(kBootAreaSize, 0xFF),
      firmware_(firmware_chip),
      list_(list_chip),
      firmware_start_(firmware_start),
      list_start_(list_start) {
  // Offsets into on_chip_ are the addresses minus its start, 0x48 and 0x4C, stored little-endian
  // so a fresh decoder already shows both trap words.
  StoreWord(&on_chip_[kTrapBlockPointerAddress - kOnChipStart], kStartingTrapBlock);
  StoreWord(&on_chip_[kTrapHandlerAddress - kOnChipStart], kStartingTrapHandler);
}

std::span<uint8_t> DecoderMemory::frame_buffer() {
  // The window starts 0xD0000 bytes into video memory.
  return std::span<uint8_t>(video_).subspan(kFrameBufferStart - kVideoMemoryStart,
                                            kFrameBufferBytes);
}

std::span<const uint8_t> DecoderMemory::frame_buffer() const {
  return std::span<const uint8_t>(video_).subspan(kFrameBufferStart - kVideoMemoryStart,
                                                  kFrameBufferBytes);
}

std::optional<DecoderMemory::Area> DecoderMemory::AreaAt(uint32_t address) const {
  const Area areas[] = {{ram_, kRamStart, true},
                        {on_chip_, kOnChipStart, true},
                        {video_, kVideoMemoryStart, true},
                        {firmware_.bytes(), firmware_start_, false},
                        {list_.bytes(), list_start_, false},
                        {boot_, kBootAreaStart, false}};
  for (const Area& area : areas) {
    // Checking address >= start first keeps the subtraction from wrapping; 0x40001000 is in RAM
    // since 0x1000 < 0x200000.
    if (address >= area.start && uint64_t{address} - area.start < area.bytes.size()) return area;
  }
  return std::nullopt;
}

std::optional<DecoderMemory::Area> DecoderMemory::AreaOf(uint32_t address, size_t count) const {
  std::optional<Area> area = AreaAt(address);
  // Computed in 64 bits so offset plus count cannot wrap: FFFFFFF0 with count 0x20 gives 0x7FFF0 +
  // 0x20 = 0x80010, past the boot area's 0x80000, so nothing.
  if (!area || uint64_t{address} - area->start + count > area->bytes.size()) return std::nullopt;
  return area;
}

std::optional<std::vector<uint8_t>> DecoderMemory::Read(uint32_t address, size_t count) const {
  const std::optional<Area> area = AreaOf(address, count);
  if (!area) return std::nullopt;
  const auto first = area->bytes.begin() + (address - area->start);
  return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
}

size_t DecoderMemory::ReadableFrom(uint32_t address) const {
  const std::optional<Area> area = AreaAt(address);
  // 401FFFF0 gives 0x10, the bytes left before RAM ends.
  return area ? area->bytes.size() - (address - area->start) : 0;
}

bool DecoderMemory::Writable(uint32_t address, size_t count) const {
  const std::optional<Area> area = AreaOf(address, count);
  return area && area->writable;
}

bool DecoderMemory::Write(uint32_t address, const uint8_t* data, size_t count) {
  if (!Writable(address, count)) return false;
  // Area only holds read-only spans, so the writable vectors are looked up again; Writable has
  // already proved the range lies whole in one of them.
  const std::pair<std::vector<uint8_t>*, uint32_t> writable[] = {
      {&ram_, kRamStart}, {&on_chip_, kOnChipStart}, {&video_, kVideoMemoryStart}};
  for (auto [bytes, start] : writable) {
    if (address >= start && uint64_t{address} - start < bytes->size()) {
      std::copy_n(data, count, bytes->begin() + (address - start));
      return true;
    }
  }
  return false;
}

// Bytes 78 56 34 12 give 0x12345678.
uint32_t LoadWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

void StoreWord(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace atalaya::sim
