/*
 * Reads and writes the interpreted fields of an EEPROM image, whose bytes are two-digit hex cells
 * in rows of 16. Static layout tables (ListFields, NumberFields, DigitFields and two satellite
 * records) give each field's address, size, items and edit rule. EepromFields turns cells into
 * display states through Interpret and its per-kind helpers. It writes edited values back through
 * WriteHex, copying them to a mirror and refreshing a two-byte check where the layout has them.
 * Edits pass through ApplyEditRule and, for hex and digit fields, PadOnLeave. DescribeFields turns
 * a view into labelled rows using a TextTable.
 */
#include "core/eeprom/eeprom_fields.h"

#include <algorithm>

#include "core/config/cp1252.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/eeprom/hex_value.h"
#include "core/service/checksum.h"

namespace atalaya {
namespace {

// An emptied country field falls back to 455350, the stored value of the first item, ESP, so
// clearing the field writes a recognised item.
constexpr EditRule kCountryRule{true, "455350", '0', 6};
// "000C" is one of the Providers() items, so an emptied provider field still reads back as a
// listed provider.
constexpr EditRule kProviderRule{true, "000C", '0', 4};
constexpr EditRule kLanguageRule{true, "65736C", '0', 6};

// With own_bytes true the value is left empty, and ItemValue then stores the characters' hex. With
// false, the text itself is the hex value. Items built here have text key -1, so DescribeFields
// shows their text as written.
std::vector<ListItemSource> Literal(std::initializer_list<std::string_view> texts, bool own_bytes) {
  std::vector<ListItemSource> items;
  for (std::string_view text : texts) items.push_back({text, -1, own_bytes ? "" : text});
  return items;
}

// Built once on the first call and shared by provider_id and provider_id_orden. All 26 entries are
// recognised.
const std::vector<ListItemSource>& Providers() {
  static const std::vector<ListItemSource> items =
      Literal({"0003", "0004", "0005", "0009", "000A", "000C", "000D", "000E", "000F",
               "0010", "0011", "0012", "0013", "0014", "0019", "001A", "001C", "001D",
               "0025", "0026", "0029", "002A", "002E", "002F", "0037", "FFFF"},
              false);
  return items;
}

const std::vector<ListItemSource>& Languages() {
  static const std::vector<ListItemSource> items =
      Literal({"esl", "eng", "fra", "dut", "ita", "pol"}, true);
  return items;
}

// Produces two hex digits per byte, in order. An empty input gives an empty string.
std::string BytesHex(std::string_view bytes) {
  std::string hex;
  for (char c : bytes) hex += HexDigits(static_cast<uint8_t>(c), 2);
  return hex;
}

// Hex text of the characters themselves, as the decoder stores them: "ESP" is 455350.
std::string CharactersHex(std::string_view text) { return BytesHex(Utf8ToCp1252(text)); }

std::string ItemValue(const ListItemSource& item) {
  return item.value.empty() ? CharactersHex(item.text) : std::string(item.value);
}

// Rows and columns count from 1. Address 0x01F (31) is row 2, column 16.
int CellRow(int address) { return address / 16 + 1; }
// Satellite 0's record starts at 0x00B; any other index uses 0x030.
int SatelliteBase(int satellite) { return satellite == 0 ? 0x00B : 0x030; }
int CellColumn(int address) { return address % 16 + 1; }

// A decimal text as a number, saturating instead of overflowing.
int64_t DecimalValue(std::string_view digits) {
  // The guard returns INT64_MAX before value * 10 + 9 could pass it. For example, a 25-digit
  // string saturates instead of wrapping.
  int64_t value = 0;
  for (char c : digits) {
    if (value > (INT64_MAX - 9) / 10) return INT64_MAX;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

const std::array<std::vector<std::string_view>, 2> kSatelliteNameSuggestions = {{
    {"ASTRA", "HOTBIRD"},
    {"OVERIGE", "OTROS", "ALTRI", "OTHER", "INNY"},
}};
const std::array<std::string_view, 6> kFecNames = {"1/2", "2/3", "3/4", "5/6", "7/8", "8/9"};

// A position in these lists is the byte ChooseSatelliteItem writes. The kTone case breaks out of
// the switch to reach kTones, which is also what a value outside the enum gets.
const std::vector<std::string_view>& SatelliteListItems(SatelliteList list) {
  static const std::vector<std::string_view> kBands = {"Ku", "C"};
  static const std::vector<std::string_view> kAntennas = {"1", "2"};
  static const std::vector<std::string_view> kRates = {"22000", "27500"};
  // Copied from kFecNames, so this list has the same 6 entries that InterpretSatellite's FEC limit
  // of 6 relies on.
  static const std::vector<std::string_view> kFecs(kFecNames.begin(), kFecNames.end());
  static const std::vector<std::string_view> kPolarities = {"V", "H"};
  static const std::vector<std::string_view> kTones = {"Off", "On"};
  switch (list) {
    case SatelliteList::kBand:
      return kBands;
    case SatelliteList::kAntenna:
      return kAntennas;
    case SatelliteList::kSymbolRate:
      return kRates;
    case SatelliteList::kFec:
      return kFecs;
    case SatelliteList::kPolarity:
      return kPolarities;
    case SatelliteList::kTone:
      break;
  }
  return kTones;
}

const std::vector<ListFieldLayout>& ListFields() {
  // Built once on the first call. The epg rule's empty value has 12 zeros, which PadOnLeave
  // extends to 16, so an emptied field writes the all-zero kEpgNone pattern.
  static const std::vector<ListFieldLayout> fields = {
      {"pais", text_key::kCountryLabel, 0x002, 3,
       Literal({"ESP", "ITA", "NLD", "POL", "GBR", "FRA"}, true), 6, 0x069, -1, kCountryRule},
      {"provider_id", text_key::kProviderLabel, 0x007, 2, Providers(), 26, 0x06D, -1,
       kProviderRule},
      {"provider_id_orden", text_key::kSortingProviderLabel, 0x055, 2, Providers(), 26, 0x079, -1,
       kProviderRule},
      {"idioma_audio_secundario", text_key::kSecondaryAudioLabel, 0x057, 3, Languages(), 6, 0x07B,
       -1, kLanguageRule},
      {"idioma_audio_primario", text_key::kPrimaryAudioLabel, 0x05B, 3, Languages(), 6, 0x07F, -1,
       kLanguageRule},
      {"idioma_subtitulos", text_key::kSubtitlesLabel, 0x05E, 3, Languages(), 6, -1, -1,
       kLanguageRule},
      // The BCT15xx items name the same patterns as the BCT14xx ones, so a stored pattern
      // always reads back as one of the first three.
      {"secciones_activas",
       text_key::kActiveSectionsLabel,
       0x08E,
       14,
       {{"", text_key::kSections01Bct14, "00800080000000000000000002A7"},
        {"", text_key::kSections02Bct14, "00800080000000000000000001A4"},
        {"", text_key::kSections12Bct14, "00800080000000000000000000A5"},
        {"", text_key::kSections12Bct15, "00800080000000000000000002A7"},
        {"", text_key::kSections13Bct15, "00800080000000000000000001A4"},
        {"", text_key::kSections23Bct15, "00800080000000000000000000A5"}},
       3,
       -1,
       0x09C,
       EditRule{true, "00800080000000000000000002A7", '0', 28}},
      {"epg",
       text_key::kEpgLabel,
       0x0DE,
       8,
       {{"", text_key::kEpgSpanish, "3B00060000000000"},
        {"", text_key::kEpgFrench, "3F50000000000000"},
        {"", text_key::kEpgDutch, "3B00000060000000"},
        {"", text_key::kEpgItalian, "3B00000600000000"},
        {"", text_key::kEpgPolish, "3B00000000600000"},
        {"", text_key::kEpgAll, "3F00060660060000"},
        {"", text_key::kEpgMinimum, "3B00000000000000"},
        {"", text_key::kEpgNone, "0000000000000000"}},
       8,
       -1,
       -1,
       EditRule{true, "000000000000", '0', 16}},
      {"luminosidad",
       text_key::kBrightnessLabel,
       0x403,
       1,
       {{"", text_key::kBrightnessLow, "80"},
        {"", text_key::kBrightnessMediumLow, "81"},
        {"", text_key::kBrightnessMediumHigh, "82"},
        {"", text_key::kBrightnessHigh, "83"}},
       4,
       -1,
       -1,
       EditRule{true, "83", '8', 2}},
      {"sistema_color",
       text_key::kColourSystemLabel,
       0x406,
       1,
       {{"Pal", -1, "00"}, {"Secam", -1, "FF"}},
       2,
       -1,
       -1,
       EditRule{true, "00", '0', 2}},
      {"modo_arranque",
       text_key::kStartModeLabel,
       0x418,
       1,
       {{"", text_key::kStartStandBy, "00"}, {"", text_key::kStartOn, "FF"}},
       2,
       -1,
       -1,
       EditRule{true, "00", '0', 2}},
      {"diseqc",
       text_key::kDiseqcLabel,
       0x733,
       2,
       {{"On", -1, "0000"}, {"Off", -1, "FFFF"}},
       2,
       -1,
       -1,
       EditRule{true, "0000", '0', 4}},
  };
  return fields;
}

const std::vector<NumberFieldLayout>& NumberFields() {
  // A stored number above max displays as "0". version_software, for example, caps at 255.
  static const std::vector<NumberFieldLayout> fields = {
      {"version_software", text_key::kSoftwareVersionLabel, 0x009, 1, -1,
       EditRule{false, "0", '\0', 0, 255}},
      {"ultimo_canal", text_key::kLastChannelLabel, 0x065, 2, 0x08B,
       EditRule{false, "0", '\0', 0, 2002}},
  };
  return fields;
}

const std::vector<DigitFieldLayout>& DigitFields() {
  // Stored as characters, one digit per byte. The serial number's 12 digits take the 12 bytes from
  // 0x7D2.
  static const std::vector<DigitFieldLayout> fields = {
      {"codigo_pais", text_key::kCountryCodeLabel, 0x7D0, 2, EditRule{false, "00", '0', 2}},
      {"numero_serie", text_key::kSerialNumberLabel, 0x7D2, 12,
       EditRule{false, "000000000000", '0', 12}},
  };
  return fields;
}

// Filters instead of rejecting: other characters, including lowercase a-f, are dropped. With a hex
// rule, " 3b-00" keeps "300".
std::string ApplyEditRule(const EditRule& rule, std::string_view text) {
  std::string kept;
  for (char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (digit || (rule.hex && c >= 'A' && c <= 'F')) kept += c;
  }
  // Nothing left after filtering gives the rule's default, not an empty string.
  if (kept.empty()) return std::string(rule.empty_value);
  // A value above max becomes "0", not max. "300" under version_software's max of 255 gives "0".
  if (rule.max >= 0 && DecimalValue(kept) > rule.max) return "0";
  return kept;
}

// Pads on the left and never truncates; a pad_char of '\0' turns padding off. Brightness's rule
// ('8', width 2) turns "1" into "81".
std::string PadOnLeave(const EditRule& rule, std::string_view text) {
  std::string padded(text);
  if (rule.pad_char != '\0' && static_cast<int>(padded.size()) < rule.pad_to) {
    padded.insert(0, static_cast<size_t>(rule.pad_to) - padded.size(), rule.pad_char);
  }
  return padded;
}

// XORs the bytes of the hex text and returns 0xFF minus the XOR, followed by the XOR itself.
// "012C" gives XOR 2D and the pair D2, 2D.
std::array<uint8_t, 2> PairCheck(std::string_view hex) {
  uint8_t x = 0;
  for (size_t i = 0; i < hex.size(); i += 2) {
    x ^= static_cast<uint8_t>(HexValue(hex.substr(i, 2)));  // a bad pair counts as FF
  }
  return {static_cast<uint8_t>(0xFF - x), x};
}

std::string EepromFields::HexText(int address, int size) const {
  std::string hex;
  // Cell texts are concatenated exactly as stored.
  for (int a = address; a < address + size; ++a) hex += image_.Cell(CellRow(a), CellColumn(a));
  return hex;
}

int64_t EepromFields::Value(int address, int size) const {
  // The whole field is read as one number with the first cell as the high byte: cells 12 and 34
  // give 0x1234.
  return HexValue(HexText(address, size));
}

// Writes consecutive pairs into consecutive cells. When hex is shorter than 2 * size, the
// remaining cells get an empty text; digits beyond 2 * size are ignored.
void EepromFields::WriteHex(int address, int size, std::string_view hex) {
  for (int i = 0; i < size; ++i) {
    const size_t at = 2 * static_cast<size_t>(i);
    const std::string_view pair = at < hex.size() ? hex.substr(at, 2) : std::string_view();
    image_.SetCell(CellRow(address + i), CellColumn(address + i), pair);
  }
}

void EepromFields::WriteCheckBytes(int check_address, std::string_view hex) {
  // A check address of -1 means the field has no check bytes.
  if (check_address < 0) return;
  const auto check = PairCheck(hex);
  WriteHex(check_address, 2, ByteText(check[0]) + ByteText(check[1]));
}

// Starts as "other" (selected equals the item count) with the edit box enabled and showing the
// stored hex filtered by the rule. Only the first `recognised` items are compared, and the first
// match wins.
ListFieldState EepromFields::InterpretList(size_t index) const {
  const ListFieldLayout& def = ListFields()[index];
  const std::string hex = HexText(def.address, def.size);
  const int other = static_cast<int>(def.items.size());
  ListFieldState state{other, ApplyEditRule(def.rule, hex), true};
  for (int i = 0; i < def.recognised; ++i) {
    if (ItemValue(def.items[static_cast<size_t>(i)]) == hex) {
      state.selected = i;
      state.edit_enabled = false;
      break;
    }
  }
  return state;
}

// The stored bytes are read as a number, then the rule is applied to its decimal form. A stored
// 0x0FFF (4095) in ultimo_canal, whose max is 2002, shows "0", while the hex keeps the real bytes.
NumberFieldState EepromFields::InterpretNumber(size_t index) const {
  const NumberFieldLayout& def = NumberFields()[index];
  const std::string hex = HexText(def.address, def.size);
  return {ApplyEditRule(def.rule, std::to_string(HexValue(hex))), hex};
}

// Each byte becomes one character, so a stored 31 32 reads as "12" before the digit rule filters
// it.
DigitFieldState EepromFields::InterpretDigits(size_t index) const {
  const DigitFieldLayout& def = DigitFields()[index];
  std::string characters;
  for (int a = def.address; a < def.address + def.size; ++a) {
    // A cell that is not a byte reads as character 255, which the digit rule then drops.
    characters += static_cast<char>(HexValue(image_.Cell(CellRow(a), CellColumn(a))) & 0xFF);
  }
  return {ApplyEditRule(def.rule, characters), HexText(def.address, def.size)};
}

// The name is the bytes before the first NUL within the record's length. An empty name, or one
// with no NUL inside the length, shows the satellite's default name.
SatelliteState EepromFields::InterpretSatellite(int satellite) const {
  const int base = SatelliteBase(satellite);
  const int length = kSatelliteNameLength[static_cast<size_t>(satellite)];
  std::string name;
  bool ended = false;
  for (int a = base; a < base + length; ++a) {
    const auto byte = static_cast<char>(Value(a, 1) & 0xFF);
    if (byte == '\0') {
      ended = true;
      break;
    }
    name += byte;
  }
  SatelliteState state;
  state.name = name.empty() || !ended
                   ? std::string(kSatelliteDefaultNames[static_cast<size_t>(satellite)])
                   : Cp1252ToUtf8(name);
  // Any nonzero byte selects the second list item, and 0 selects the first.
  const auto second_if_set = [this, base](int offset) {
    return Value(base + offset, 1) == 0 ? 0 : 1;
  };
  state.band = second_if_set(22);
  state.antenna = second_if_set(23);
  const int64_t frequency = Value(base + 26, 2);
  // A frequency outside 9000 to 13000 displays kUsualFrequency.
  state.frequency = frequency < 9000 || frequency > 13000 ? std::string(kUsualFrequency)
                                                          : std::to_string(frequency);
  const int64_t code = Value(base + 28, 1);
  // The byte indexes symbol_rates_. It shows position 0 only when that entry is 22000; otherwise,
  // including for codes of 16 or more, it shows position 1.
  state.symbol_rate =
      code >= 0 && code < 16 && symbol_rates_[static_cast<size_t>(code)] == 22000 ? 0 : 1;
  const int64_t fec = Value(base + 29, 1);
  // A FEC byte of 6 or more shows as the first item, 1/2.
  state.fec = fec < 6 ? static_cast<int>(fec) : 0;
  state.polarity = second_if_set(30);
  state.tone = second_if_set(31);
  // The LNB value goes through the edit rule but not the 9000 to 13000 window that the frequency
  // gets when read.
  state.lnb = ApplyEditRule(EditRule{false, kUsualLnb}, std::to_string(Value(base + 35, 2)));
  return state;
}

// Each vector is built in layout order, so view.lists[i] matches ListFields()[i]. DescribeFields
// indexes them the same way.
EepromFieldsView EepromFields::Interpret() const {
  EepromFieldsView view;
  for (size_t i = 0; i < ListFields().size(); ++i) view.lists.push_back(InterpretList(i));
  for (size_t i = 0; i < NumberFields().size(); ++i) view.numbers.push_back(InterpretNumber(i));
  for (size_t i = 0; i < DigitFields().size(); ++i) view.digits.push_back(InterpretDigits(i));
  for (int s = 0; s < kSatelliteCount; ++s)
    view.satellites[static_cast<size_t>(s)] = InterpretSatellite(s);
  return view;
}

// A position inside the item list writes that item's value and locks the edit box. Any other
// position, the "other" entry, writes edit_text exactly as given. The value goes to the main
// address, the mirror and the check bytes.
ListFieldState EepromFields::ChooseItem(size_t index, int position, std::string_view edit_text) {
  const ListFieldLayout& def = ListFields()[index];
  ListFieldState state{position, std::string(edit_text), true};
  if (position >= 0 && position < static_cast<int>(def.items.size())) {
    state.edit_text = ItemValue(def.items[static_cast<size_t>(position)]);
    state.edit_enabled = false;
  }
  WriteHex(def.address, def.size, state.edit_text);
  if (def.mirror_address >= 0) WriteHex(def.mirror_address, def.size, state.edit_text);
  WriteCheckBytes(def.check_address, state.edit_text);
  return state;
}

// On luminosidad, "2" is kept as "2", padded to "82", and written to 0x403.
std::string EepromFields::LeaveHexEdit(size_t index, std::string_view text) {
  const ListFieldLayout& def = ListFields()[index];
  const std::string padded = PadOnLeave(def.rule, ApplyEditRule(def.rule, text));
  WriteHex(def.address, def.size, padded);
  if (def.mirror_address >= 0) WriteHex(def.mirror_address, def.size, padded);
  WriteCheckBytes(def.check_address, padded);
  return padded;
}

// ultimo_canal "300" is written as 012C over 2 bytes, and its check pair is D2, 2D.
NumberFieldState EepromFields::LeaveNumber(size_t index, std::string_view text) {
  const NumberFieldLayout& def = NumberFields()[index];
  const std::string decimal = ApplyEditRule(def.rule, text);
  const std::string hex = HexDigits(static_cast<uint64_t>(DecimalValue(decimal)), 2 * def.size);
  WriteHex(def.address, def.size, hex);
  WriteCheckBytes(def.check_address, hex);
  return {decimal, hex};
}

DigitFieldState EepromFields::LeaveDigits(size_t index, std::string_view text) {
  const DigitFieldLayout& def = DigitFields()[index];
  std::string padded = PadOnLeave(def.rule, ApplyEditRule(def.rule, text));
  // resize cuts a longer entry to the field's byte count. Each digit is then stored as its
  // character code, so '1' becomes 31.
  padded.resize(static_cast<size_t>(def.size));
  const std::string hex = CharactersHex(padded);
  WriteHex(def.address, def.size, hex);
  return {padded, hex};
}

// Only ASCII a to z are uppercased; accented letters pass through unchanged. Empty input gives the
// default name.
std::string EepromFields::SatelliteNameRule(int satellite, std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper.empty()) return std::string(kSatelliteDefaultNames[static_cast<size_t>(satellite)]);
  return upper;
}

std::string EepromFields::LeaveSatelliteName(int satellite, std::string_view text) {
  const int base = SatelliteBase(satellite);
  const size_t length = static_cast<size_t>(kSatelliteNameLength[static_cast<size_t>(satellite)]);
  const std::string name = SatelliteNameRule(satellite, text);
  std::string bytes = Utf8ToCp1252(name);
  // resize also cuts a name longer than the record, in its CP1252 bytes.
  bytes.resize(length, '\0');  // NUL-filled; a full-length name has no NUL at all
  WriteHex(base, static_cast<int>(length), BytesHex(bytes));
  // Returns the name as actually stored: up to the first NUL, or the whole record when there is
  // none.
  return Cp1252ToUtf8(bytes.substr(0, std::min(bytes.find('\0'), length)));
}

void EepromFields::ChooseSatelliteItem(int satellite, SatelliteList list, int position) {
  const int base = SatelliteBase(satellite);
  // Indexed by the enumerator's value. These are the same offsets InterpretSatellite reads: 22
  // band, 23 antenna, 28 symbol rate, 29 FEC, 30 polarity, 31 tone.
  static constexpr int kOffsets[] = {22, 23, 28, 29, 30, 31};
  WriteHex(base + kOffsets[static_cast<int>(list)], 1, ByteText(static_cast<uint8_t>(position)));
}

std::string EepromFields::LeaveSatelliteFrequency(int satellite, std::string_view text) {
  return LeaveWindowedNumber(SatelliteBase(satellite) + 26, text, kUsualFrequency);
}

std::string EepromFields::LeaveSatelliteLnb(int satellite, std::string_view text) {
  return LeaveWindowedNumber(SatelliteBase(satellite) + 35, text, kUsualLnb);
}

// Frequencies in MHz: anything outside 9000…13000 cannot be a satellite band and takes the
// usual value instead; stored as a 16-bit number.
std::string EepromFields::LeaveWindowedNumber(int address, std::string_view text,
                                              std::string_view usual) {
  std::string value = ApplyEditRule(EditRule{false, usual}, text);
  const int64_t number = DecimalValue(value);
  // "8000" fails the window and is replaced by the usual value. "11700" passes and is written as
  // 2DB4.
  if (number < 9000 || number > 13000) value = usual;
  WriteHex(address, 2, HexDigits(static_cast<uint64_t>(DecimalValue(value)), 4));
  return value;
}

}  // namespace atalaya

namespace atalaya {
namespace {

// Strips trailing spaces and colons, then leading spaces, so " Status : " becomes "Status".
std::string Label(const TextTable& texts, int key) {
  std::string label = texts.Text(key);
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.pop_back();
  while (!label.empty() && label.front() == ' ') label.erase(0, 1);
  return label;
}

}  // namespace

// Each row holds the key name, the label, the displayed value and the raw hex; the raw hex is
// empty for satellite rows.
std::vector<FieldRow> DescribeFields(const EepromFieldsView& view, const TextTable& texts) {
  std::vector<FieldRow> rows;
  for (size_t i = 0; i < ListFields().size(); ++i) {
    const ListFieldLayout& def = ListFields()[i];
    const ListFieldState& state = view.lists[i];
    std::string value = texts.Text(text_key::kOther);  // "otro"
    if (state.selected >= 0 && state.selected < static_cast<int>(def.items.size())) {
      const ListItemSource& item = def.items[static_cast<size_t>(state.selected)];
      value = item.text_key >= 0 ? texts.Text(item.text_key) : std::string(item.text);
    }
    rows.push_back({std::string(def.name), Label(texts, def.label_key), value, state.edit_text});
  }
  for (size_t i = 0; i < NumberFields().size(); ++i) {
    const NumberFieldLayout& def = NumberFields()[i];
    rows.push_back({std::string(def.name), Label(texts, def.label_key), view.numbers[i].decimal,
                    view.numbers[i].hex});
  }
  for (size_t i = 0; i < DigitFields().size(); ++i) {
    const DigitFieldLayout& def = DigitFields()[i];
    rows.push_back({std::string(def.name), Label(texts, def.label_key), view.digits[i].text,
                    view.digits[i].hex});
  }
  // A position the record cannot hold (a FEC of none) shows as nothing.
  const auto item = [](SatelliteList list, int position) {
    const std::vector<std::string_view>& items = SatelliteListItems(list);
    return position >= 0 && position < static_cast<int>(items.size())
               ? std::string(items[static_cast<size_t>(position)])
               : std::string();
  };
  for (size_t s = 0; s < view.satellites.size(); ++s) {
    const SatelliteState& sat = view.satellites[s];
    // Satellite keys are numbered from 1, as in satelite_1.nombre.
    const std::string prefix = "satelite_" + std::to_string(s + 1) + ".";
    // The group text ends in ": " and is prepended to each label of that satellite.
    const std::string group =
        texts.Text(s == 0 ? text_key::kSatellite1 : text_key::kSatellite2) + ": ";
    const auto add = [&](const char* key, int label_key, std::string value) {
      rows.push_back({prefix + key, group + Label(texts, label_key), std::move(value), ""});
    };
    add("nombre", text_key::kSatelliteNameLabel, sat.name);
    add("banda", text_key::kBandLabel, item(SatelliteList::kBand, sat.band));
    add("antena", text_key::kAntennaLabel, item(SatelliteList::kAntenna, sat.antenna));
    add("frecuencia", text_key::kFrequencyLabel, sat.frequency);
    add("symbol_rate", text_key::kSymbolRateLabel,
        item(SatelliteList::kSymbolRate, sat.symbol_rate));
    add("fec", text_key::kFecLabel, item(SatelliteList::kFec, sat.fec));
    add("polaridad", text_key::kPolarityLabel, item(SatelliteList::kPolarity, sat.polarity));
    // The row label comes from the transponder table's tone key, not from a label of its own.
    add("22khz", text_key::kTransponderTone, item(SatelliteList::kTone, sat.tone));
    add("frecuencia_lnb", text_key::kLnbFrequencyLabel, sat.lnb);
  }
  return rows;
}

}  // namespace atalaya
