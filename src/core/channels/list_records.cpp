/*
 * Converts between the fixed-size big-endian records of a flash image and the text cells of the
 * transponder and channel tables. FindTable locates a table by its marker standing at two fixed
 * offsets, and FindTableCopies repeats that once per 64 KiB section. DecodeTransponders and
 * DecodeChannels read records from a base position into rows, formatting numbers with the list's
 * decimal separator and names through CP1252; the Encode functions write the rows back and stop at
 * the first cell that is not a number. DecodeChannels copies SAT from the transponder table, so
 * that table must already hold the image's transponders. Reads past the image's end give zeros,
 * writes there are dropped and positions saturate instead of wrapping.
 */
#include "core/channels/list_records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/config/cp1252.h"
#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "core/eeprom/hex_value.h"
#include "core/shell/transfer_rate.h"

namespace atalaya {
namespace {

// The decoder writes these texts and the encoders compare cells against them exactly; any other
// text encodes as a clear flag bit.
constexpr std::string_view kOn = "On";
constexpr std::string_view kOff = "Off";
constexpr std::string_view kHorizontal = "H";
constexpr std::string_view kVertical = "V";
constexpr std::string_view kCBand = "C";
constexpr std::string_view kKuBand = "Ku";
// A FEC code is an index into this array (0 … 5); codes of 6 and more are shown in hexadecimal.
constexpr std::array<std::string_view, 6> kFecNames = {"1/2", "2/3", "3/4", "5/6", "7/8", "8/9"};

// Image positions come from files; sums saturate rather than wrap round to the image's start.
size_t AddClamped(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

// Copies `length` bytes from `at`; the part beyond the image reads as 0.
template <size_t N>
std::array<uint8_t, N> ReadRecord(std::string_view image, size_t at) {
  // Zero-initialised so that the missing tail reads as 0. Example: image of 100 bytes, at 95, N
  // 12: 5 bytes are copied and 7 stay 0; at 100 or beyond gives all zeros.
  std::array<uint8_t, N> record{};
  if (at < image.size()) {
    std::memcpy(record.data(), image.data() + at, std::min(N, image.size() - at));
  }
  return record;
}

// Writes the bytes that fall inside the image and drops the rest.
template <size_t N>
void WriteRecord(std::string& image, size_t at, const std::array<uint8_t, N>& record) {
  if (at < image.size()) {
    std::memcpy(image.data() + at, record.data(), std::min(N, image.size() - at));
  }
}

// Byte 0 is the most significant: {0x01, 0x02} reads as 258.
uint16_t Be16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

uint32_t Be32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Only the low 16 bits are kept: 70000 is stored as 0x11 0x70, that is 4464.
void PutBe16(uint8_t* bytes, uint64_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 8);
  bytes[1] = static_cast<uint8_t>(value);
}

void PutBe32(uint8_t* bytes, uint64_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}

std::string Decimal(uint64_t value) {
  // 24 characters hold the 20 digits of the largest uint64_t.
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "ñ" is two bytes but one
// character.
size_t CharacterCount(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Reads an integer cell for a record field, or says which text it was not.
struct IntegerCell {
  // A reference to the caller's optional; the const operator() still sets it through the
  // reference, and the caller returns it.
  std::optional<ConversionError>& error;
  std::optional<uint64_t> operator()(const std::string& text) const {
    const std::optional<int64_t> value = ParseDecimalInteger(text);
    if (!value) {
      error = ConversionError{ConversionError::Kind::kInteger, text};
      return std::nullopt;
    }
    // Fields keep the low bits, so a negative number wraps as the decoder's registers would.
    return static_cast<uint64_t>(*value);
  }
};

}  // namespace

std::optional<size_t> FindTable(std::string_view marker, size_t start, std::string_view image) {
  // An image too short to hold the second marker has no table.
  if (marker.empty() || image.size() < kMarkerOffset2 + marker.size()) return std::nullopt;
  // The largest position whose second marker still ends inside the image.
  const size_t last = image.size() - kMarkerOffset2 - marker.size();  // last candidate
  // The first marker lies 32 bytes after the table's position, so the search begins 32 bytes on;
  // the clamped sum keeps a huge `start` from wrapping round.
  size_t search = AddClamped(start, kMarkerOffset1);
  while (search < image.size()) {
    const size_t found = image.find(marker, search);
    if (found == std::string_view::npos) return std::nullopt;
    // `found` is at least `search`, which is at least 32 here, so the subtraction cannot
    // underflow.
    const size_t position = found - kMarkerOffset1;
    // Later matches only lie further on, so none can fit.
    if (position > last) return std::nullopt;
    if (image.compare(position + kMarkerOffset2, marker.size(), marker) == 0) return position;
    // One byte on, so that overlapping candidates are still tried.
    search = found + 1;
  }
  return std::nullopt;
}

// Example: a copy found at 0x10040 makes the next search start at 0x20000, the following section.
std::vector<size_t> FindTableCopies(std::string_view marker, std::string_view image) {
  std::vector<size_t> copies;
  // The next search starts at the following section, so every step moves forward, also in an
  // image of more than 16 MiB.
  for (std::optional<size_t> found = FindTable(marker, 0, image); found;
       found = FindTable(marker, AddClamped(SectionOf(*found), kSectionSize), image)) {
    copies.push_back(*found);
  }
  return copies;
}

std::string ConversionErrorText(const ConversionError& error, const TextTable& texts) {
  // The cell's text in quotes, followed by the localised message for its kind.
  return "'" + error.text + "' " +
         texts.Text(error.kind == ConversionError::Kind::kInteger ? ExtraText::kNotAnInteger
                                                                  : ExtraText::kNotANumber);
}

// Rejected: "", "+", "-", " 5", "1 2", "1.0". Digits beyond uint64_t make from_chars fail, which
// also rejects them.
std::optional<int64_t> ParseDecimalInteger(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // Example: "-9223372036854775809" is refused, one beyond INT64_MIN.
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
    // The magnitude of INT64_MIN does not fit in int64_t, so it is returned directly instead of
    // being negated.
    return magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                             : -static_cast<int64_t>(magnitude);
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

// Builds a '.'-based copy for from_chars. Example with ',': "1,5e3" becomes "1.5e3", which is
// 1500; "1.5" stops at '.' and is refused.
std::optional<double> ParseDecimalNumber(std::string_view text, char decimal_separator) {
  std::string plain;
  plain.reserve(text.size());
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  int mantissa_digits = 0;
  bool separator_seen = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++mantissa_digits;
      plain += c;
    } else if (c == decimal_separator && !separator_seen) {
      separator_seen = true;
      plain += '.';
    } else {
      break;
    }
  }
  // A sign or separator without any digit, such as "," or "-", is no number.
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    int exponent_digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++exponent_digits) {
      plain += text[i];
    }
    // "1e" or "1e+" are refused.
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A value too large for a double, such as "1e400", is refused.
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Examples with ',': 1420500 gives "1420" and fraction 500, trimmed to 5 with one digit: "1420,5";
// 1420050 keeps two digits: "1420,05".
std::string FrequencyText(uint32_t value, char decimal_separator) {
  // A 32-bit value has at most ten digits, so the quotient is exact and needs no rounding.
  std::string text = Decimal(value / 1000);
  uint32_t fraction = value % 1000;
  if (fraction == 0) return text;
  int digits = 3;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  // At most three digits and the terminating zero.
  char tail[8];
  std::snprintf(tail, sizeof tail, "%0*u", digits, static_cast<unsigned>(fraction));
  return text + decimal_separator + tail;
}

// Example: 9751420.5 with ',' gives "9751420,5"; very large or small values come out in exponent
// form.
std::string NumberText(double value, char decimal_separator) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  std::string shown = text;
  std::replace(shown.begin(), shown.end(), '.', decimal_separator);
  return shown;
}

std::string TwoHexDigits(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // High nibble first: 0xA7 gives "A7".
  return {kDigits[value >> 4], kDigits[value & 0xF]};
}

std::string SymbolRateText(uint8_t code, const SymbolRateTable& rates) {
  // A zero entry counts as no rate: code 3 with rates[3] == 0 shows "03".
  if (code < rates.size() && rates[code] != 0) return std::to_string(rates[code]);
  return TwoHexDigits(code);
}

std::string FecText(uint8_t code) {
  if (code < kFecNames.size()) return std::string(kFecNames[code]);
  return TwoHexDigits(code);
}

uint8_t FecCode(std::string_view text) {
  // Two characters (counted as code points) go to HexValue; "1/2" has three, so it reaches the
  // names.
  if (CharacterCount(text) == 2) return static_cast<uint8_t>(HexValue(text));
  // The last name is not compared: its code, 5, is the fallback below anyway.
  for (size_t code = 0; code + 1 < kFecNames.size(); ++code) {
    if (text == kFecNames[code]) return static_cast<uint8_t>(code);
  }
  return 5;  // "8/9" and every text the decoder has no name for
}

void DecodeTransponders(std::string_view image, size_t base, bool append, const Settings& settings,
                        char decimal_separator, TransponderTable& table) {
  using C = TransponderColumn;
  const auto& names = settings.previous_satellite_names;
  // Each array is indexed by one flag bit, 0 or 1.
  const std::array<std::string, 2> tone = {std::string(kOff), std::string(kOn)};
  const std::array<std::string, 2> polarisation = {std::string(kVertical),
                                                   std::string(kHorizontal)};
  const std::array<std::string, 2> band = {std::string(kKuBand), std::string(kCBand)};
  size_t at = base;
  // When no row is empty, FirstEmptyTransponderRow returns RowCount() and nothing is decoded.
  for (int row = append ? FirstEmptyTransponderRow(table) : 1; row < table.RowCount(); ++row) {
    const auto record = ReadRecord<kTransponderRecordSize>(image, at);
    at = AddClamped(at, kTransponderRecordSize);
    // Flag bits: 0 is the 22KHz tone, 1 horizontal polarity, 2 the C band, 3 the second of
    // previous_satellite_names.
    const uint8_t flags = record[11];
    ListRow& cells = table.Row(row);
    cells[static_cast<size_t>(C::kFrec)] = FrequencyText(Be32(&record[0]), decimal_separator);
    cells[static_cast<size_t>(C::kTrsp)] = Decimal(Be16(&record[4]));
    cells[static_cast<size_t>(C::kNet)] = Decimal(Be16(&record[6]));
    cells[static_cast<size_t>(C::kCan)] = Decimal(record[8]);
    cells[static_cast<size_t>(C::kSr)] = SymbolRateText(record[9], settings.symbol_rates);
    cells[static_cast<size_t>(C::kFec)] = FecText(record[10]);
    cells[static_cast<size_t>(C::k22KHz)] = tone[flags & 0x01];
    cells[static_cast<size_t>(C::kPol)] = polarisation[(flags & 0x02) >> 1];
    cells[static_cast<size_t>(C::kBanda)] = band[(flags & 0x04) >> 2];
    cells[static_cast<size_t>(C::kSat)] = names[(flags & 0x08) != 0 ? 1 : 0];
  }
}

void DecodeChannels(std::string_view image, size_t base, bool append, const ChannelSource& source,
                    const Settings& settings, const TransponderTable& transponders,
                    ChannelTable& channels) {
  using C = ChannelColumn;
  size_t at = base;
  for (int row = append ? FirstEmptyChannelRow(channels) : 1; row < channels.RowCount(); ++row) {
    const auto record = ReadRecord<kChannelRecordSize>(image, at);
    at = AddClamped(at, kChannelRecordSize);
    ListRow& cells = channels.Row(row);
    // The name runs to the first zero byte or fills all 16 bytes without one.
    const auto name_end = std::find(record.begin(), record.begin() + kChannelNameSize, 0);
    cells[static_cast<size_t>(C::kNombre)] =
        Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(record.data()),
                                      static_cast<size_t>(name_end - record.begin())));
    // STA is byte 16, shown in hexadecimal.
    cells[static_cast<size_t>(C::kSta)] = TwoHexDigits(record[16]);
    // The stored number is a row of the image's own transponder table; appended transponders
    // start at the first row that was empty, so the channel follows its transponder there.
    const int stored = record[17];
    // Example: first_added_transponder 40 and stored 3 give row 42; a stored 0 stays 0.
    const int transponder =
        append && stored != 0 ? source.first_added_transponder + stored - 1 : stored;
    cells[static_cast<size_t>(C::kTrsp)] = Decimal(static_cast<uint64_t>(transponder));
    // Both PIDs are kept as numbers to choose the row's colour below.
    const uint16_t vpid = Be16(&record[20]);
    const uint16_t apid = Be16(&record[22]);
    cells[static_cast<size_t>(C::kSid)] = Decimal(Be16(&record[18]));
    cells[static_cast<size_t>(C::kVpid)] = Decimal(vpid);
    cells[static_cast<size_t>(C::kApid)] = Decimal(apid);
    cells[static_cast<size_t>(C::kVecm)] = Decimal(Be16(&record[24]));
    cells[static_cast<size_t>(C::kAecm)] = Decimal(Be16(&record[26]));
    cells[static_cast<size_t>(C::kPcr)] = Decimal(Be16(&record[28]));
    channels.SetColour(row, ChannelColour(vpid, apid));
    // SAT: empty for a RAM list, the transponder row's satellite when the number names a row,
    // otherwise the first previous satellite name.
    if (source.ram_list) {
      cells[static_cast<size_t>(C::kSat)].clear();
    } else if (transponder >= 1 && transponder < transponders.RowCount()) {
      cells[static_cast<size_t>(C::kSat)] = transponders.Cell(transponder, TransponderColumn::kSat);
    } else {
      cells[static_cast<size_t>(C::kSat)] = settings.previous_satellite_names[0];
    }
  }
}

std::optional<ConversionError> EncodeTransponders(const TransponderTable& table, size_t base,
                                                  const Settings& settings, char decimal_separator,
                                                  std::string& image) {
  using C = TransponderColumn;
  std::optional<ConversionError> error;
  const IntegerCell integer{error};
  const auto& names = settings.previous_satellite_names;
  size_t at = base;
  // Row by row from row 1; rows written before a failing row are already in `image`.
  for (int row = 1; row < table.RowCount(); ++row, at = AddClamped(at, kTransponderRecordSize)) {
    const ListRow& cells = table.Row(row);
    const std::string& frec = cells[static_cast<size_t>(C::kFrec)];
    const std::optional<double> megahertz = ParseDecimalNumber(frec, decimal_separator);
    // Beyond ±2^63 no whole number exists to take the low bits of.
    if (!megahertz || std::fabs(*megahertz * 1000) >= 9.2e18) {
      return ConversionError{ConversionError::Kind::kFloat, frec};
    }
    // Cells are checked in the order FREC, TRSP, NET, CAN; the first one that fails is returned.
    const auto trsp = integer(cells[static_cast<size_t>(C::kTrsp)]);
    if (!trsp) return error;
    const auto net = integer(cells[static_cast<size_t>(C::kNet)]);
    if (!net) return error;
    const auto can = integer(cells[static_cast<size_t>(C::kCan)]);
    if (!can) return error;

    std::array<uint8_t, kTransponderRecordSize> record{};
    // FREC is in MHz and stored in thousandths: "1420,5" becomes 1420500; PutBe32 keeps the low 32
    // bits.
    PutBe32(&record[0], static_cast<uint64_t>(RoundHalfEven(*megahertz * 1000)));
    PutBe16(&record[4], *trsp);
    PutBe16(&record[6], *net);
    record[8] = static_cast<uint8_t>(*can);
    record[10] = FecCode(cells[static_cast<size_t>(C::kFec)]);
    // The reverse of the decoder's flags: only exact matches set a bit.
    record[11] =
        static_cast<uint8_t>((cells[static_cast<size_t>(C::k22KHz)] == kOn ? 0x01 : 0) |
                             (cells[static_cast<size_t>(C::kPol)] == kHorizontal ? 0x02 : 0) |
                             (cells[static_cast<size_t>(C::kBanda)] == kCBand ? 0x04 : 0) |
                             (cells[static_cast<size_t>(C::kSat)] == names[1] ? 0x08 : 0));
    // A rate the symbol-rate table does not hold has no code: the stored code stays.
    const std::string& sr = cells[static_cast<size_t>(C::kSr)];
    std::optional<uint8_t> code;
    // A numeric SR is looked up in the rate table, and a number missing from it leaves `code`
    // empty; a non-numeric SR goes to HexValue as a code.
    if (const std::optional<int64_t> rate = ParseDecimalInteger(sr)) {
      const auto& rates = settings.symbol_rates;
      const auto entry = std::find(rates.begin(), rates.end(), *rate);
      if (entry != rates.end()) code = static_cast<uint8_t>(entry - rates.begin());
    } else {
      code = static_cast<uint8_t>(HexValue(sr));
    }
    // The byte now at that place in the image is read back (0 beyond its end) so that it stays.
    record[9] = code ? *code : ReadRecord<kTransponderRecordSize>(image, at)[9];
    WriteRecord(image, at, record);
  }
  return std::nullopt;
}

std::optional<ConversionError> EncodeChannels(const ChannelTable& table, size_t base,
                                              std::string& image) {
  using C = ChannelColumn;
  std::optional<ConversionError> error;
  const IntegerCell integer{error};
  size_t at = base;
  for (int row = 1; row < table.RowCount(); ++row, at = AddClamped(at, kChannelRecordSize)) {
    const ListRow& cells = table.Row(row);
    std::array<uint8_t, kChannelRecordSize> record{};
    // A name of 16 or more CP1252 bytes is cut to 16 with no terminator; shorter names are padded
    // with the zeros of `record`.
    const std::string name = Utf8ToCp1252(cells[static_cast<size_t>(C::kNombre)]);
    std::memcpy(record.data(), name.data(), std::min(name.size(), kChannelNameSize));
    record[16] = static_cast<uint8_t>(HexValue(cells[static_cast<size_t>(C::kSta)]));
    const auto trsp = integer(cells[static_cast<size_t>(C::kTrsp)]);
    if (!trsp) return error;
    // Only the low 8 bits are stored: TRSP 300 is written as 44.
    record[17] = static_cast<uint8_t>(*trsp);
    // The six PIDs fill bytes 18 to 29 in pairs, in the order DecodeChannels reads them.
    constexpr std::array<C, 6> kPidColumns = {C::kSid,  C::kVpid, C::kApid,
                                              C::kVecm, C::kAecm, C::kPcr};
    for (size_t i = 0; i < kPidColumns.size(); ++i) {
      const auto value = integer(cells[static_cast<size_t>(kPidColumns[i])]);
      if (!value) return error;
      PutBe16(&record[18 + 2 * i], *value);
    }
    WriteRecord(image, at, record);
  }
  return std::nullopt;
}

}  // namespace atalaya
