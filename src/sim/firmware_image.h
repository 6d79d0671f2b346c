#pragma once

#include <cstddef>
#include <string>

namespace atalaya::sim {

// Bytes that look like compiled code: the same ones every time for the same seed, from a small
// generator, so two runs of the virtual decoder hold the same firmware and a test can rebuild it.
void FillCodeLike(std::string& image, size_t begin, size_t end, unsigned seed);

// How far the firmware reaches in a chip of `chip_size` bytes: the lower half of the chip; the
// upper half stays erased, free for the new firmware an upgrade programs there.
size_t FirmwareImageLength(size_t chip_size);

// The interactive software of a decoder in use, as its firmware chip (7FE00000) holds it: a boot
// header (jump, the image's length and 16-bit sum, the version), the menus' texts, the trap
// handler where the processor's trap word points (7FE04A10), code-like bytes around them, and
// erased space above FirmwareImageLength. A chip too small for the whole image gets its start.
std::string MakeFirmwareImage(size_t chip_size);

}  // namespace atalaya::sim
