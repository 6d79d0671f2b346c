/*
 * Runs the JTAG flash and EEPROM jobs behind the page's buttons: each one opens the port through
 * WithPort, brackets its work with BeginConnection and EndConnection on a JtagLine, and drives a
 * TrapRoutine loaded after the debug unit's status word is read. SendToFlash picks the chip and
 * hands the work to ProgramFlash; TouchedBlocks and ChipForAddress only compute places in the
 * chips from the settings. Each job reads the status word once more before EndConnection, and the
 * send jobs clear the status rows at the end.
 */
#include "core/jtag/flash_operations.h"

#include <algorithm>

#include "core/config/text_keys.h"
#include "core/jtag/jtag_run.h"

namespace atalaya {
namespace {

// The outcome of a flash send as the status rows and the messages tell it.
void ReportFlashOutcome(const FlashOutcome& outcome, uint32_t address, uint32_t total,
                        const JtagContext& c) {
  // When ReportSent returns false, nothing more is said about the send.
  if (!ReportSent(c, address, outcome.done, total)) return;
  if (outcome.ignored_blocks.empty()) {
    SaySent(c);
    return;
  }
  // Not the plain success: the chip lacks what the ignored blocks should hold.
  std::string text = c.texts.Text(ExtraText::kBlocksIgnored);
  for (size_t i = 0; i < outcome.ignored_blocks.size(); ++i) {
    // The block addresses follow the text as " a, b, c": a space before the first one, a comma
    // before each one after it.
    text += (i == 0 ? " " : ", ") + Hex8(outcome.ignored_blocks[i]);
  }
  // One error is counted per ignored block.
  c.status.ShowErrors(static_cast<int64_t>(outcome.ignored_blocks.size()));
  SayError(c, text);
}

// The status word read and the routine loaded, as every trap operation starts; when either
// fails the connection is left as it is.
bool ReadyTrap(DebugLink& link, TrapRoutine& routine) {
  // The && means the routine is loaded only when the status word could be read.
  return link.ReadWord(kDcuStatusWord) && routine.Load();
}

}  // namespace

std::optional<FlashChipPlace> ChipForAddress(uint32_t address, const Settings& settings) {
  // The firmware chip is tried first, so it wins for an address both chips would hold.
  for (const FlashChipPlace& chip : {FirmwareChip(settings), ListChip(settings)}) {
    if (chip.Holds(address)) return chip;
  }
  return std::nullopt;
}

std::optional<FlashOutcome> SendToFlash(PortIo& io, std::span<const uint8_t> image,
                                        uint32_t address, FlashCaller caller,
                                        const Settings& settings, TrapSetup& trap,
                                        const JtagContext& c, decltype(FlashSend::ask) ask) {
  std::optional<FlashOutcome> outcome;
  // The outcome is set only inside the lambda: if WithPort never runs it, the result stays empty.
  WithPort(io, c, [&] {
    const auto total = static_cast<uint32_t>(image.size());
    ShowStart(c, text_key::kTaskSend, address, total);
    const FlashChipPlace list = ListChip(settings);
    std::optional<FlashChipPlace> chip = ChipForAddress(address, settings);
    // A channel-table send may only go to the list chip, even when the firmware chip holds the
    // address.
    if (caller == FlashCaller::kFlashTable)
      chip = list.Holds(address) ? std::optional(list) : std::nullopt;
    FlashOutcome result;
    // For a refused address ProgramFlash is not run, and a default FlashOutcome goes on to the
    // report.
    if (!chip) {
      c.user.ShowError(c.texts.Text(text_key::kBadAddress));
    } else {
      JtagLine line(io, c);
      TrapRoutine routine(line.link, trap, c);
      result = ProgramFlash(
          line.link, routine,
          {image, address, *chip, settings.verificar_jtag, settings.forzar_jtag, caller, ask}, c);
    }
    ReportFlashOutcome(result, address, total, c);
    ClearStatus(c.status);
    outcome = std::move(result);
    return true;
  });
  return outcome;
}

std::optional<FlashRange> TouchedBlocks(uint32_t address, uint32_t total,
                                        const Settings& settings) {
  const std::optional<FlashChipPlace> chip = ChipForAddress(address, settings);
  if (!chip || total == 0) return std::nullopt;
  // The sum is done in 64 bits so an address near 2^32 cannot wrap, and the last byte is clipped
  // to the chip's end. For example, with block offsets 0, 0x4000, 0x6000, 0x8000, a send of 0x2000
  // bytes at start + 0x5000 ends at start + 0x6FFF, which touches blocks 1 and 2 and gives the
  // range start + 0x4000, length 0x4000.
  const uint64_t last = std::min<uint64_t>(uint64_t{address} + total, chip->end()) - 1;
  const std::optional<int> first_block = BlockHolding(*chip, address);
  const std::optional<int> last_block = BlockHolding(*chip, static_cast<uint32_t>(last));
  if (!first_block || !last_block) return std::nullopt;
  const uint32_t start = chip->start + chip->layout.blocks[static_cast<size_t>(*first_block)];
  // blocks[i + 1] is where block i ends, so the table holds one more entry than the last block
  // used.
  const uint32_t end = chip->start + chip->layout.blocks[static_cast<size_t>(*last_block) + 1];
  return FlashRange{start, end - start};
}

std::string EraseChipWarning(const TextTable& texts) {
  return texts.Text(text_key::kEraseWarningTitle) + "\r\n\r\n" +
         texts.Text(text_key::kEraseWarningDanger) + "\r\n\r\n" +
         texts.Text(text_key::kEraseWarningNotNeeded) + "\r\n" +
         texts.Text(text_key::kEraseWarningCancel);
}

bool EraseFlashChip(PortIo& io, uint32_t address, bool by_blocks, const Settings& settings,
                    TrapSetup& trap, const JtagContext& c) {
  const FlashChipPlace firmware = FirmwareChip(settings);
  const FlashChipPlace list = ListChip(settings);
  if (address != firmware.start && address != list.start) {
    // Nothing is touched for an address that is no chip's start: a wrong one could be anything.
    c.user.ShowError(c.texts.Text(ExtraText::kEraseChipAddress) + " " + Hex8(firmware.start) +
                     ", " + c.texts.Text(ExtraText::kEraseChipAddressOr) + " " + Hex8(list.start) +
                     ".");
    return false;
  }
  const FlashChipPlace& chip = address == firmware.start ? firmware : list;
  if (by_blocks && !LayoutUsable(chip)) {
    c.user.ShowError(c.texts.Text(text_key::kNotInFlashChip));
    return false;
  }
  bool erased = false;
  WithPort(io, c, [&] {
    JtagLine line(io, c);
    TrapRoutine routine(line.link, trap, c);
    line.link.BeginConnection();
    // If the status word or the routine fails, the lambda returns before EndConnection and erased
    // stays false.
    if (!ReadyTrap(line.link, routine)) return false;
    erased = true;
    if (by_blocks) {
      // A failed block does not stop the loop: every later block is still erased, and the result
      // is false.
      for (int block = 0; block < chip.layout.block_count; ++block) {
        const uint32_t start = address + chip.layout.blocks[static_cast<size_t>(block)];
        if (!routine.EraseBlock(address, start, static_cast<uint8_t>(chip.layout.erase_code))) {
          SayError(c, c.texts.Text(text_key::kEraseBlockFailed) + Hex8(start));
          erased = false;
        }
      }
    } else if (!routine.EraseChip(address)) {
      c.user.ShowError(c.texts.Text(text_key::kEraseChipFailed));
      erased = false;
    }
    line.link.ReadWord(kDcuStatusWord);
    line.link.EndConnection();
    return true;
  });
  return erased;
}

std::optional<std::string> ReceiveEeprom(PortIo& io, uint32_t offset, uint32_t count,
                                         TrapSetup& trap, const JtagContext& c) {
  // The sum is done in 64 bits, so a count near 2^32 cannot wrap past the check.
  const bool allowed = offset < kEepromBytes && uint64_t{offset} + count <= kEepromBytes;
  const std::optional<MemoryImage> image =
      ReceiveWith(io, allowed, offset, count, text_key::kEepromRead, c,
                  [&](DebugLink& link, MemoryImage& into, uint32_t raised) -> uint32_t {
                    TrapRoutine routine(link, trap, c);
                    link.BeginConnection();
                    if (!ReadyTrap(link, routine)) return 0;
                    // The routine is never asked for bytes past the EEPROM's end: those the
                    // rounding up adds there would be dropped anyway.
                    const uint32_t asked = std::min(raised, kEepromBytes - offset);
                    const uint32_t got = routine.EepromRead(into, offset, asked);
                    link.ReadWord(kDcuStatusWord);
                    link.EndConnection();
                    // A full read reports the rounded-up size that was asked for, so the wrapper
                    // sees success. For example, with offset 0x7FE, count 2 and raised 4, the
                    // routine is asked for 2 bytes, gets 2, and 4 is returned.
                    return got >= asked ? raised : got;
                  });
  if (!image) return std::nullopt;
  // The bytes past the EEPROM's end that the rounding adds are dropped here: in the example above,
  // 2 bytes are kept.
  const size_t kept = std::min<size_t>(image->size(), kEepromBytes - offset);
  return std::string(reinterpret_cast<const char*>(image->data()), kept);
}

bool SendEeprom(PortIo& io, std::span<const uint8_t> eeprom, uint32_t offset, uint32_t count,
                TrapSetup& trap, const JtagContext& c) {
  bool written = false;
  WithPort(io, c, [&] {
    // Besides the range, the image must hold the whole EEPROM so that subspan(offset, count) stays
    // inside it.
    if (offset >= kEepromBytes || uint64_t{offset} + count > kEepromBytes ||
        eeprom.size() < kEepromBytes) {
      c.user.ShowError(c.texts.Text(text_key::kBadAddress));
      return false;
    }
    ShowStart(c, text_key::kTaskSend, offset, count);
    JtagLine line(io, c);
    TrapRoutine routine(line.link, trap, c);
    line.link.BeginConnection();
    if (ReadyTrap(line.link, routine)) {
      written = routine.EepromWrite(eeprom.subspan(offset, count), offset, count);
      if (written) {
        c.log.Append(c.texts.Text(text_key::kEepromWritten));
        c.user.ShowInformation(c.texts.Text(text_key::kEepromWritten));
      } else {
        SayError(c, c.texts.Text(text_key::kEepromWriteFailed));
      }
      line.link.ReadWord(kDcuStatusWord);
      line.link.EndConnection();
    }
    // The status rows are cleared even when the trap routine could not be made ready.
    ClearStatus(c.status);
    return written;
  });
  return written;
}

}  // namespace atalaya
