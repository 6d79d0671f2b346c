#include "sim/firmware_image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "sim/state/decoder_memory.h"

namespace atalaya::sim {
namespace {

constexpr size_t kHeaderSize = 0x40;
constexpr size_t kMenuTexts = 0x1000;
constexpr unsigned kFirmwareSeed = 0x7FE00001u;

// The texts a receiver's menus show, NUL-terminated one after the other, as a compiler lays out
// a string table.
constexpr std::array<std::string_view, 18> kMenuStrings = {
    "Menu principal", "Instalacion",   "Lista de canales", "Lista de radio",
    "Busqueda automatica", "Busqueda manual", "Ajustes de antena", "LNB universal",
    "DiSEqC 1.0",     "Idioma del menu", "Control paterno", "Hora local",
    "Sin senal",      "Canal codificado", "Actualizando software...", "No apague el receptor",
    "Servicio tecnico", "ST20 Receiver firmware 4.12"};

void PutLe32(std::string& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

void FillCodeLike(std::string& image, size_t begin, size_t end, unsigned seed) {
  uint32_t state = seed;
  for (size_t i = begin; i < end && i < image.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    image[i] = static_cast<char>(state >> 24);
  }
}

size_t FirmwareImageLength(size_t chip_size) { return chip_size / 2; }

std::string MakeFirmwareImage(size_t chip_size) {
  // Built at its full length, then cut to the chip, so a small chip holds the same start.
  constexpr size_t kFullChip = 0x200000;
  const size_t length = FirmwareImageLength(std::max(chip_size, kFullChip));
  std::string image(std::max(chip_size, kFullChip), static_cast<char>(0xFF));
  FillCodeLike(image, kHeaderSize, length, kFirmwareSeed);

  size_t at = kMenuTexts;
  for (std::string_view text : kMenuStrings) {
    image.replace(at, text.size(), text);
    image[at + text.size()] = '\0';
    at += text.size() + 1;
  }

  // The trap handler: saves the workspace, loads the command block's address and calls the
  // routine's dispatcher; bytes of the processor's short instruction forms.
  constexpr std::string_view kTrapHandler = "\x60\xBD\x21\xF0\x71\x41\xFB\x24\xF2\x22\xF0";
  image.replace(kStartingTrapHandler - kFirmwareChipStart, kTrapHandler.size(), kTrapHandler);

  // The boot header: a jump over itself, then what the boot loader checks before it starts
  // the software: the length and the 16-bit sum of what follows the header.
  image.replace(0, 8, "\x24\xF2\x40\x60\xBD\x00\x00\x00", 8);
  image.replace(8, 8, "ST20FW04");
  PutLe32(image, 16, static_cast<uint32_t>(length));
  uint16_t sum = 0;
  for (size_t i = kHeaderSize; i < length; ++i) sum += static_cast<uint8_t>(image[i]);
  PutLe32(image, 20, sum);
  image.replace(24, 4, "4.12");

  image.resize(chip_size);
  return image;
}

}  // namespace atalaya::sim
