/*
 * Loads a fixed-length routine into decoder RAM over the debug link, starts it through the debug
 * unit's trap, and then drives it with command blocks to erase and program flash and to read and
 * write the serial EEPROM. Load reads the command block address P from the decoder and keeps it,
 * with the loaded flag, in the shared TrapState, so every command depends on a successful Load,
 * and later loads return at once. Each command writes its fields at offsets from P, then its code
 * at P, then polls P until bit 0 is set. Data passes through the routine's buffer, sent with
 * SendRange or fetched with ReceiveRange.
 */
#include "core/jtag/trap_routine.h"

#include <algorithm>
#include <array>

#include "core/config/text_keys.h"
#include "core/jtag/jtag_run.h"
#include "core/jtag/jtag_transfers.h"

namespace atalaya {
namespace {

// The debug unit's control word: a write of kTrapStart makes the processor take the trap,
// which jumps to the address in kTrapHandlerWord; a started routine answers kTrapStarted there.
constexpr uint32_t kTrapStart = 0x20000000;
constexpr uint32_t kTrapStarted = 0x60000;
// At most this many reads of the control word wait for kTrapStarted before the load counts as
// failed.
constexpr uint32_t kStartReads = 100;
// This word holds P, the address of the routine's command block.
constexpr uint32_t kCommandBlockWord = 0x80000048;
constexpr uint32_t kTrapHandlerWord = 0x8000004C;
// The routine goes over in three writes, each within what one write request carries.
constexpr uint32_t kLoadPieces[] = {0, 252, 504, kTrapRoutineLength};
// The EEPROM's device address on its serial bus.
constexpr uint32_t kEepromDevice = 0xA0;

}  // namespace

std::optional<std::string> TrapRoutine::RoutineBytes() {
  // An unset read_file is treated like a file that cannot be read.
  std::optional<std::string> file = setup_.read_file ? setup_.read_file() : std::nullopt;
  if (!file) {
    SayError(c_, c_.texts.Text(text_key::kTrapFileMissing));
    return std::nullopt;
  }
  if (IsStandInTrap(*file) && !setup_.virtual_decoder) {
    SayError(c_, c_.texts.Text(ExtraText::kTrapStandInRefused));
    return std::nullopt;
  }
  // Pads a short file with zeros and also cuts a longer one, so exactly 696 bytes are ever
  // written.
  file->resize(kTrapRoutineLength, '\0');
  return file;
}

bool TrapRoutine::Load() {
  TrapState& state = setup_.state;
  // The flag lives in the shared TrapState, so any TrapRoutine built on the same state skips the
  // load.
  if (state.loaded) return true;
  const std::optional<std::string> routine = RoutineBytes();
  if (!routine) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(routine->data());
  uint32_t written = 0;
  // The boundaries give three writes of 252, 252 and 192 bytes, at the routine's address plus 0,
  // 252 and 504.
  for (size_t piece = 0; piece + 1 < std::size(kLoadPieces); ++piece) {
    const uint32_t from = kLoadPieces[piece];
    const uint32_t length = kLoadPieces[piece + 1] - from;
    written +=
        static_cast<uint32_t>(link_.WriteBlock(setup_.address + from, {bytes + from, length}));
  }
  // The count is the sum of what each write reports, so any short piece leaves it under 696.
  if (written < kTrapRoutineLength) {
    SayError(c_, c_.texts.Text(text_key::kTrapInitFailed));
    return false;
  }
  const bool cleared = link_.WriteWord(kDcuWord2, 0);
  bool pointed = false;
  // The trap address is pointed at the routine only when P can be read; the read, write and
  // read-back must each succeed, but the value read back is not compared.
  if (const std::optional<uint32_t> block = link_.ReadWord(kCommandBlockWord)) {
    state.command_block = *block;
    pointed = link_.ReadWord(kTrapHandlerWord) &&
              link_.WriteWord(kTrapHandlerWord, setup_.address) && link_.ReadWord(kTrapHandlerWord);
  }
  // The start is written even after an earlier failure; polling happens only when clearing,
  // pointing and starting all succeeded.
  const bool started = link_.WriteWord(kDcuWord2, kTrapStart);
  bool answered = false;
  if (cleared && pointed && started) {
    for (uint32_t reads = 0; reads < kStartReads && !answered; ++reads) {
      const std::optional<uint32_t> word = link_.ReadWord(kDcuWord2);
      // A failed read ends the wait early, and the load fails.
      if (!word) break;
      answered = *word == kTrapStarted;
    }
  }
  // The control word is cleared again only after the routine answered; both are needed for loaded.
  state.loaded = answered && link_.WriteWord(kDcuWord2, 0);
  // Silence here would end the operation with no word of why: the routine never said it runs.
  if (!state.loaded) SayError(c_, c_.texts.Text(text_key::kTrapInitFailed));
  return state.loaded;
}

bool TrapRoutine::Command(uint32_t code, std::span<const TrapField> fields, uint32_t limit) {
  return WriteCommand(code, fields) && WaitDone(limit);
}

bool TrapRoutine::WriteCommand(uint32_t code, std::span<const TrapField> fields) {
  // Zero until Load has read P.
  const uint32_t block = setup_.state.command_block;
  for (const TrapField& field : fields) {
    if (!link_.WriteWord(block + field.offset, field.value)) return false;
  }
  // The code goes last, so every field is in place when the command word changes.
  return link_.WriteWord(block, code);
}

bool TrapRoutine::WaitDone(uint32_t limit) {
  const uint32_t block = setup_.state.command_block;
  for (uint32_t reads = 0; reads < limit; ++reads) {
    // A command word that cannot be read tells nothing of the command: it counts as failed.
    const std::optional<uint32_t> word = link_.ReadWord(block);
    if (!word) return false;
    if ((*word & 1) != 0) return true;
  }
  return false;
}

bool TrapRoutine::EraseBlock(uint32_t chip_start, uint32_t block_address, uint8_t erase_mode) {
  c_.log.Append(c_.texts.Text(text_key::kErasingBlock) + Hex8(block_address));
  const TrapField fields[] = {{4, block_address}, {16, chip_start}, {28, erase_mode}};
  return Command(kTrapEraseBlock, fields, kTrapPollLimit);
}

bool TrapRoutine::EraseChip(uint32_t chip_start) {
  c_.log.Append(c_.texts.Text(text_key::kErasingChip) + Hex8(chip_start));
  const TrapField fields[] = {{16, chip_start}};
  return Command(kTrapEraseChip, fields, kTrapPollLimit);
}

bool TrapRoutine::ProgramBlock(uint32_t destination, uint32_t shown, uint32_t chip_start,
                               std::span<const uint8_t> bytes, uint32_t progress_base,
                               uint32_t count) {
  c_.log.Append(c_.texts.Text(text_key::kSendingDataTo) + Hex8(shown));
  // SendRange returns count only when every byte went over; anything less skips the program
  // command.
  if (SendRange(link_, bytes, buffer(), shown, progress_base, count, Progress(c_)) != count) {
    return false;
  }
  const TrapField fields[] = {{4, destination}, {8, buffer()}, {12, count}, {16, chip_start}};
  return Command(kTrapProgram, fields, kTrapPollLimit);
}

uint32_t TrapRoutine::EepromRead(MemoryImage& image, uint32_t offset, uint32_t count) {
  c_.log.Append(c_.texts.Text(text_key::kReadingEeprom));
  const TrapField fields[] = {{12, kEepromDevice}, {16, offset}, {20, count}, {24, buffer()}};
  if (!Command(kTrapEepromRead, fields, kTrapPollLimit)) return 0;
  // The routine fills its buffer first; the bytes are then read from there into image, and the
  // count received may fall short of count.
  return ReceiveRange(link_, image, buffer(), count, Progress(c_));
}

bool TrapRoutine::EepromWrite(std::span<const uint8_t> bytes, uint32_t offset, uint32_t count) {
  c_.log.Append(c_.texts.Text(text_key::kWritingEeprom));
  if (SendRange(link_, bytes, buffer(), offset, 0, count, Progress(c_)) < count) return false;
  const TrapField fields[] = {{12, kEepromDevice}, {16, offset}, {20, count}, {24, buffer()}};
  // Written without waiting, so the log line can appear before the longer wait of up to 7500
  // reads.
  if (!WriteCommand(kTrapEepromWrite, fields)) return false;
  c_.log.Append(c_.texts.Text(text_key::kAwaitingEepromWrite));
  return WaitDone(kTrapEepromWritePollLimit);
}

}  // namespace atalaya
