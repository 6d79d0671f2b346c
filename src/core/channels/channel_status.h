#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/channels/list_tables.h"
#include "core/channels/table_edits.h"

namespace atalaya {

// The status byte of a channel (its STA cell, two hexadecimal digits): four flags in the low
// bits, the encryption system's code in the high four.
inline constexpr uint8_t kParentalLockBit = 0x01;
inline constexpr uint8_t kFavouriteBit = 0x02;
inline constexpr uint8_t kActiveBit = 0x04;
inline constexpr uint8_t kUnknownBit = 0x08;

// The encryption list: entry 0 "No cambiar", then the systems whose codes are 2, 4, … 10.
inline constexpr std::array<std::string_view, 6> kEncryptionNames = {
    "", "Seca", "Nagravision", "Betacrypt", "Irdeto", "Viaccess"};

// STA read as the status byte; a text that is not hexadecimal reads as FF, as it is saved.
uint8_t StatusByte(std::string_view sta);

// What the status controls show for a STA text.
struct StatusView {
  bool parental_lock = false;
  bool favourite = false;
  bool active = false;
  bool unknown = false;
  int encryption = 0;  // entry of the encryption list; 0 for a code that has none
  bool operator==(const StatusView&) const = default;
};
StatusView ViewOfStatus(std::string_view sta);
// The STA the channel dialog writes: the flags and the encryption entry, nothing else kept.
std::string StatusText(const StatusView& view);

// A status check box pressed over the selected rows: the bit is cleared in every row when the
// box is checked now, set when it is not, so the rows take the state the box is about to show.
void SetStatusBit(ChannelTable& channels, RowRange rows, uint8_t bit, bool box_checked);
// Encryption entry `entry` (0 … 5) into every selected row; the four flags stay.
void SetEncryption(ChannelTable& channels, RowRange rows, int entry);

// The encryption entry the keys "1" … "6" of the channel grid choose: "1" … "5" the five
// systems, "6" none. Any other key: -1.
int EncryptionEntryOfKey(char key);

}  // namespace atalaya
