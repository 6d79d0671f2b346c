#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace atalaya {

// The bytes of one transfer of decoder memory: zero-filled when made, a fixed allocation and the
// count of bytes that mean something. The operation that makes one releases it as it ends.
class MemoryImage {
 public:
  MemoryImage(size_t meaningful, size_t allocation)
      : bytes_(allocation < meaningful ? meaningful : allocation, 0), size_(meaningful) {}

  // For a JTAG receive of `count` bytes: the raised count N' (count itself when it ends on a
  // 256-byte boundary, else with its low 8 bits set) and room for N' + 1 bytes, at least 257,
  // so the whole last block the decoder answers fits.
  static MemoryImage ForReceive(uint32_t count);
  // For sending `meaningful` bytes: one byte more, as every send image has had.
  static MemoryImage ForSend(size_t meaningful) { return MemoryImage(meaningful, meaningful + 1); }

  size_t size() const { return size_; }
  size_t allocation() const { return bytes_.size(); }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  // Every allocated byte, the room past the meaningful ones included.
  std::span<uint8_t> all() { return bytes_; }
  std::span<const uint8_t> meaningful() const { return {bytes_.data(), size_}; }

 private:
  std::vector<uint8_t> bytes_;
  size_t size_;
};

// N': what a receive of `count` bytes asks for.
inline uint32_t RaisedCount(uint32_t count) { return (count & 0xFF) == 0 ? count : (count | 0xFF); }

inline MemoryImage MemoryImage::ForReceive(uint32_t count) {
  const size_t raised = RaisedCount(count);
  return MemoryImage(raised, raised + 1 < 257 ? 257 : raised + 1);
}

}  // namespace atalaya
