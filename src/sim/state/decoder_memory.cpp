#include "sim/state/decoder_memory.h"

#include <algorithm>
#include <utility>

#include "sim/test_picture.h"

namespace atalaya::sim {

DecoderMemory::DecoderMemory(const FlashLayout& firmware_chip, const FlashLayout& list_chip,
                             uint32_t firmware_start, uint32_t list_start)
    : ram_(kRamSize, 0),
      frame_(kFrameBufferBytes, 0),
      boot_(kBootAreaSize, 0xFF),
      firmware_(firmware_chip),
      list_(list_chip),
      firmware_start_(firmware_start),
      list_start_(list_start) {}

std::optional<DecoderMemory::Area> DecoderMemory::AreaOf(uint32_t address, size_t count) const {
  const Area areas[] = {{&ram_, kRamStart},
                        {&frame_, kFrameBufferStart},
                        {&firmware_.bytes(), firmware_start_},
                        {&list_.bytes(), list_start_},
                        {&boot_, kBootAreaStart}};
  for (const Area& area : areas) {
    const uint64_t start = area.start;
    const uint64_t end = start + area.bytes->size();
    if (address >= start && uint64_t{address} + count <= end) return area;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> DecoderMemory::Read(uint32_t address, size_t count) const {
  const std::optional<Area> area = AreaOf(address, count);
  if (!area) return std::nullopt;
  const auto first = area->bytes->begin() + (address - area->start);
  return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
}

bool DecoderMemory::Write(uint32_t address, const uint8_t* data, size_t count) {
  for (auto [bytes, start] : {std::pair{&ram_, kRamStart}, std::pair{&frame_, kFrameBufferStart}}) {
    if (address >= start && uint64_t{address} + count <= uint64_t{start} + bytes->size()) {
      std::copy_n(data, count, bytes->begin() + (address - start));
      return true;
    }
  }
  return false;
}

}  // namespace atalaya::sim
