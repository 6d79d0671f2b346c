/*
 * Keeps an EEPROM image as one text cell per byte, addressed by 1-based row and column, so a cell
 * can hold text that is not a byte while it is edited or loaded. SetCell, FillFF and LoadBytes
 * change cells and then report the touched row range to the listener. Bytes and CheckCells turn
 * the cells back into bytes only when every cell is two hexadecimal digits. HexEditRules edits the
 * same image: BeginEdit stores the byte that CommitEdit and CancelEdit write back.
 */
#include "core/eeprom/eeprom_image.h"

#include <algorithm>

#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/eeprom/hex_value.h"
#include "core/service/checksum.h"
#include "core/shell/operator.h"

namespace atalaya {
namespace {

// Cell returns this for positions outside the grid, so its callers get a reference to an empty
// string instead of a cell.
const std::string kOutside;

bool IsValidPair(std::string_view text) { return text.size() == 2 && HexValue(text) != -1; }

bool InGrid(int row, int column) {
  return row >= 1 && row <= EepromImage::kRows && column >= 1 && column <= EepromImage::kColumns;
}

}  // namespace

std::string ByteText(uint8_t byte) { return HexDigits(byte, 2); }

std::string RowAddressText(int row_index) { return HexDigits(static_cast<uint64_t>(row_index), 2) + "0"; }

EepromImage::EepromImage() { cells_.fill("FF"); }

// Row 1, column 1 is index 0, so the index equals the byte address; row 2, column 1 is index
// kColumns.
size_t EepromImage::Index(int row, int column) {
  return static_cast<size_t>((row - 1) * kColumns + (column - 1));
}

void EepromImage::Changed(int first_row, int last_row) const {
  if (listener_) listener_(first_row, last_row);
}

const std::string& EepromImage::Cell(int row, int column) const {
  return InGrid(row, column) ? cells_[Index(row, column)] : kOutside;
}

void EepromImage::SetCell(int row, int column, std::string_view text) {
  if (!InGrid(row, column)) return;
  cells_[Index(row, column)] = text;
  Changed(row, row);
}

std::string EepromImage::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += Cell(row, column);
  return text;
}

void EepromImage::FillFF() {
  cells_.fill("FF");
  Changed(1, kRows);
}

void EepromImage::LoadBytes(const uint8_t* buffer, size_t start, size_t count) {
  // A start past the image or a zero count changes nothing and notifies no one, and a run past the
  // end is cut at kSize.
  if (start >= static_cast<size_t>(kSize) || count == 0) return;
  const size_t end = std::min(start + count, static_cast<size_t>(kSize));
  for (size_t address = start; address < end; ++address) {
    cells_[address] = ByteText(buffer[address - start]);
  }
  // end − 1 is the last address written: start 16, count 32 with 16 columns gives rows 2 to 3.
  Changed(static_cast<int>(start / kColumns) + 1, static_cast<int>((end - 1) / kColumns) + 1);
}

std::optional<std::array<uint8_t, EepromImage::kSize>> EepromImage::Bytes() const {
  std::array<uint8_t, kSize> bytes{};
  for (size_t address = 0; address < cells_.size(); ++address) {
    // One bad cell empties the whole result, so no partly converted image is returned.
    if (!IsValidPair(cells_[address])) return std::nullopt;
    bytes[address] = static_cast<uint8_t>(HexValue(cells_[address]));
  }
  return bytes;
}

std::optional<int> EepromImage::FirstInvalidCell() const {
  for (size_t address = 0; address < cells_.size(); ++address) {
    if (!IsValidPair(cells_[address])) return static_cast<int>(address);
  }
  return std::nullopt;
}

bool EepromImage::CheckCells(const TextTable& texts, Operator& user) const {
  const auto invalid = FirstInvalidCell();
  if (!invalid) return true;
  // The address is the 0-based byte index in three hex digits: row 2, column 1 shows as 010.
  user.ShowError(texts.Text(text_key::kBadCellStart) +
                 HexDigits(static_cast<uint64_t>(*invalid), 3) + texts.Text(text_key::kBadCellEnd));
  return false;
}

void HexEditRules::Select(int row) {
  if (row >= 1 && row <= EepromImage::kRows) selected_row_ = row;
}

void HexEditRules::BeginEdit(int row, int column) {
  Select(row);
  const std::string& text = image_.Cell(row, column);
  // An invalid cell keeps the byte remembered from an earlier edit, and a later cancel or bad
  // commit writes that byte.
  if (IsValidPair(text)) cell_before_edit_ = static_cast<uint8_t>(HexValue(text));
}

void HexEditRules::CommitEdit(int row, int column, std::string_view typed) {
  std::string text(typed);
  for (char& c : text) {
    // Only a–z change, so a typed "ab" is stored as "AB".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Text that is still not a valid pair is dropped, and the byte remembered by BeginEdit is
  // written back.
  image_.SetCell(row, column, IsValidPair(text) ? text : ByteText(cell_before_edit_));
}

void HexEditRules::CancelEdit(int row, int column) {
  image_.SetCell(row, column, ByteText(cell_before_edit_));
}

}  // namespace atalaya
