/*
 * Carries out one trap command block against DecoderState. RunTrapCommand builds a CommandRun, and
 * its Run dispatches on the code word to one handler per command. Each handler reads its fields by
 * word index, finds the flash chip by its exact start address, and checks every range before
 * touching memory. The first failed check appends a prefixed violation and returns with nothing
 * changed. The outcome reports which storage part changed and whether the fault plan's spoiled
 * byte was written.
 */
#include "sim/jtag/trap_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/service/checksum.h"

namespace atalaya::sim {
namespace {

// Eight hex digits, the width of a full 32-bit word.
std::string Hex(uint32_t value) { return HexDigits(value, 8); }

// A flash chip together with its first address in the memory map and the StoragePart reported when
// it changes.
struct Chip {
  FlashChip& chip;
  uint32_t start;
  StoragePart part;
};

// One command being carried out; every check that fails records its violation and ends it.
class CommandRun {
 public:
  CommandRun(DecoderState& state, const TrapCommandBlock& block, const TrapCommandFaults& faults)
      : state_(state), block_(block), faults_(faults) {}

  TrapCommandOutcome Run() {
    // The code is compared whole. A code with the done bit set, such as 0x101, is therefore
    // reported as unknown.
    switch (block_.code()) {
      case kTrapProgramCode:
        Program();
        break;
      case kTrapEraseBlockCode:
        EraseBlock();
        break;
      case kTrapEraseChipCode:
        EraseChip();
        break;
      case kTrapEepromReadCode:
      case kTrapEepromWriteCode:
        EepromTransfer();
        break;
      default:
        Violation("orden desconocida " + Hex(block_.code()) + " (no se hace nada)");
        break;
    }
    return outcome_;
  }

 private:
  uint32_t Field(size_t word) const { return block_.words[word]; }

  void Violation(const std::string& what) {
    state_.violations.push_back("jtag: rutina trap: " + what);
  }

  // The chip whose first byte is at `start`.
  std::optional<Chip> ChipAt(uint32_t start) {
    DecoderMemory& memory = state_.memory;
    // Only an exact chip start names a chip. An address inside a chip but past its start is a
    // violation.
    if (start == memory.firmware_start()) {
      return Chip{memory.firmware_chip(), start, StoragePart::kFirmwareChip};
    }
    if (start == memory.list_start())
      return Chip{memory.list_chip(), start, StoragePart::kListChip};
    Violation("no empieza ningún chip de flash en " + Hex(start));
    return std::nullopt;
  }

  // The offset of `address` inside `chip`, when it lies there.
  std::optional<uint32_t> OffsetIn(const Chip& chip, uint32_t address) {
    // Checking address >= start before subtracting keeps the offset from wrapping. For a chip at
    // 0x1000 of 0x800 bytes, 0x17FF gives offset 0x7FF and 0x1800 is rejected.
    if (address < chip.start || address - chip.start >= chip.chip.size()) {
      Violation(Hex(address) + " está fuera del chip de " + Hex(chip.start));
      return std::nullopt;
    }
    return address - chip.start;
  }

  void Program() {
    const uint32_t destination = Field(1);
    const uint32_t source = Field(2);
    const uint32_t count = Field(3);
    const std::optional<Chip> chip = ChipAt(Field(4));
    if (!chip) return;
    const std::optional<uint32_t> offset = OffsetIn(*chip, destination);
    if (!offset) return;
    // OffsetIn guarantees offset < size, so size - offset cannot wrap, and this form avoids
    // overflowing offset + count. With size 0x800 and offset 0x7F0, a count of 0x11 is rejected.
    if (count > chip->chip.size() - *offset) {
      Violation(std::to_string(count) + " bytes desde " + Hex(destination) +
                " pasan del final del chip de " + Hex(chip->start));
      return;
    }
    // Bounded by the chip's size, checked above, before anything is read.
    std::optional<std::vector<uint8_t>> bytes = state_.memory.Read(source, count);
    if (!bytes) {
      Violation("el origen " + Hex(source) + " no tiene " + std::to_string(count) +
                " bytes de memoria legible");
      return;
    }
    // The index is relative to destination. With destination 0x1000, spoil_at 0x1003 and count 4,
    // bit 0 of the fourth byte is flipped before programming.
    if (faults_.spoil_at && *faults_.spoil_at >= destination &&
        *faults_.spoil_at - destination < count) {
      (*bytes)[*faults_.spoil_at - destination] ^= 0x01;
      outcome_.spoiled = true;
    }
    // A count of 0 passes every check, programs nothing and reports no changed part.
    chip->chip.Program(*offset, bytes->data(), bytes->size());
    if (count > 0) outcome_.changed = chip->part;
  }

  void EraseBlock() {
    const uint32_t block_start = Field(1);
    const uint32_t mode = Field(7);
    const std::optional<Chip> chip = ChipAt(Field(4));
    if (!chip) return;
    const std::optional<uint32_t> offset = OffsetIn(*chip, block_start);
    if (!offset) return;
    const FlashLayout& layout = chip->chip.layout();
    const std::optional<int> block = chip->chip.BlockAt(*offset);
    // BlockAt gives the block holding the offset. The command is accepted only when that block's
    // recorded start is the offset itself.
    if (!block || layout.blocks[static_cast<size_t>(*block)] != *offset) {
      Violation(Hex(block_start) + " no es el principio de ningún bloque del chip de " +
                Hex(chip->start));
      return;
    }
    // The erase mode in word 7 must equal the chip's own erase code.
    if (mode != layout.erase_code) {
      Violation("modo de borrado " + std::to_string(mode) + " para un chip que usa el " +
                std::to_string(layout.erase_code) + " (no se borra)");
      return;
    }
    // The injected erase failure comes after all checks, so it records no violation and reports no
    // change.
    if (faults_.erase_fails) return;
    chip->chip.EraseBlock(*block);
    outcome_.changed = chip->part;
  }

  void EraseChip() {
    const std::optional<Chip> chip = ChipAt(Field(4));
    // Erasing a whole chip needs only a valid chip start.
    if (!chip || faults_.erase_fails) return;
    chip->chip.EraseChip();
    outcome_.changed = chip->part;
  }

  void EepromTransfer() {
    const uint32_t device = Field(3);
    const uint32_t offset = Field(4);
    const uint32_t count = Field(5);
    const uint32_t buffer = Field(6);
    // Word 3 must name the EEPROM's bus address before any range is checked.
    if (device != kEepromDeviceAddress) {
      Violation("dispositivo " + HexDigits(device, 2) + " en el bus de la EEPROM, que es el " +
                HexDigits(kEepromDeviceAddress, 2));
      return;
    }
    // Testing offset > kEepromSize first keeps kEepromSize - offset from wrapping. An offset equal
    // to the size is accepted only with a count of 0.
    if (offset > kEepromSize || count > kEepromSize - offset) {
      Violation(std::to_string(count) + " bytes desde el " + std::to_string(offset) +
                " pasan del final de la EEPROM de " + std::to_string(kEepromSize) + " bytes");
      return;
    }
    Eeprom& eeprom = state_.eeprom;
    // A read copies EEPROM bytes into the PC's buffer and changes no storage part, so changed
    // stays empty.
    if (block_.code() == kTrapEepromReadCode) {
      if (!state_.memory.Write(buffer, eeprom.data() + offset, count)) {
        Violation("el búfer " + Hex(buffer) + " no tiene " + std::to_string(count) +
                  " bytes de memoria escribible");
      }
      return;
    }
    const std::optional<std::vector<uint8_t>> bytes = state_.memory.Read(buffer, count);
    if (!bytes) {
      Violation("el búfer " + Hex(buffer) + " no tiene " + std::to_string(count) +
                " bytes de memoria legible");
      return;
    }
    // The range check above keeps the copy inside the EEPROM.
    std::copy(bytes->begin(), bytes->end(), eeprom.begin() + offset);
    if (count > 0) outcome_.changed = StoragePart::kEeprom;
  }

  // state_ is changed in place. block_ and faults_ refer to the caller's objects and must outlive
  // Run.
  DecoderState& state_;
  const TrapCommandBlock& block_;
  const TrapCommandFaults& faults_;
  TrapCommandOutcome outcome_;
};

}  // namespace

TrapCommandOutcome RunTrapCommand(DecoderState& state, const TrapCommandBlock& block,
                                  const TrapCommandFaults& faults) {
  return CommandRun(state, block, faults).Run();
}

}  // namespace atalaya::sim
