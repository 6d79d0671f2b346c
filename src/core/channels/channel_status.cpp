/*
 * Reads and writes a channel's STA cell as one status byte, with the four flags in the low nibble
 * and an encryption code in the high one. The view functions split that byte into the dialog's
 * fields and build it again from them. The two row editors rewrite each row of a selection in
 * place. Every path reads the cell through StatusByte and writes it back through TwoHexDigits, so
 * the cell always holds two hexadecimal digits afterwards.
 */
#include "core/channels/channel_status.h"

#include "core/channels/list_records.h"
#include "core/eeprom/hex_value.h"

namespace atalaya {
namespace {

constexpr int kEncryptionShift = 4;
constexpr uint8_t kFlagBits = 0x0F;

// Entry i of the encryption list stands for code 2 i; odd codes and those above 10 have none.
int EncryptionEntry(uint8_t status) {
  const int code = status >> kEncryptionShift;
  // The limit is 2 × (6 − 1) = 10. For example, 0x46 gives code 4, which is entry 2. Code 3 (odd)
  // and code 12 (above 10) both give entry 0.
  if (code % 2 != 0 || code > 2 * static_cast<int>(kEncryptionNames.size() - 1)) return 0;
  return code / 2;
}

uint8_t WithEncryption(uint8_t status, int entry) {
  // Entry e is code 2e shifted into the high nibble, so each entry adds 0x20. The flags are kept
  // and the old code is dropped: flags 0x05 with entry 3 give 0x65.
  return static_cast<uint8_t>((status & kFlagBits) + 0x20 * entry);
}

}  // namespace

uint8_t StatusByte(std::string_view sta) { return static_cast<uint8_t>(HexValue(sta)); }

StatusView ViewOfStatus(std::string_view sta) {
  const uint8_t status = StatusByte(sta);
  return {(status & kParentalLockBit) != 0, (status & kFavouriteBit) != 0,
          (status & kActiveBit) != 0, (status & kUnknownBit) != 0, EncryptionEntry(status)};
}

std::string StatusText(const StatusView& view) {
  uint8_t status = 0;
  if (view.active) status |= kActiveBit;
  if (view.parental_lock) status |= kParentalLockBit;
  if (view.favourite) status |= kFavouriteBit;
  if (view.unknown) status |= kUnknownBit;
  return TwoHexDigits(WithEncryption(status, view.encryption));
}

void SetStatusBit(ChannelTable& channels, RowRange rows, uint8_t bit, bool box_checked) {
  // Rows past the table's end are skipped, and a range with top above bottom changes nothing.
  for (int row = rows.top; row <= rows.bottom && row < channels.RowCount(); ++row) {
    const uint8_t status = StatusByte(channels.Cell(row, ChannelColumn::kSta));
    // `box_checked` is the state before the press. For example, STA 07 with bit 0x02 and a checked
    // box becomes 05, and an unchecked box leaves 07 as it is.
    const auto changed = static_cast<uint8_t>(box_checked ? status & ~bit : status | bit);
    channels.SetCell(row, ChannelColumn::kSta, TwoHexDigits(changed));
  }
}

void SetEncryption(ChannelTable& channels, RowRange rows, int entry) {
  for (int row = rows.top; row <= rows.bottom && row < channels.RowCount(); ++row) {
    const uint8_t status = StatusByte(channels.Cell(row, ChannelColumn::kSta));
    channels.SetCell(row, ChannelColumn::kSta, TwoHexDigits(WithEncryption(status, entry)));
  }
}

int EncryptionEntryOfKey(char key) {
  // Keys '1' … '5' give entries 1 … 5 directly.
  if (key >= '1' && key <= '5') return key - '0';
  if (key == '6') return 0;
  return -1;
}

}  // namespace atalaya
