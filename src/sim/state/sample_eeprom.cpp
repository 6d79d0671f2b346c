#include "sim/state/sample_eeprom.h"

#include <optional>
#include <string_view>

#include "core/config/decoder_files.h"
#include "core/eeprom/eeprom_fields.h"
#include "core/eeprom/eeprom_image.h"

namespace atalaya::sim {
namespace {

// A list field set to one of its items, by the item's position in the page's list.
struct ListChoice {
  size_t field;
  int position;
};

constexpr ListChoice kListChoices[] = {
    {field::kCountry, 0},         // ESP
    {field::kProvider, 5},        // 000C
    {field::kSortProvider, 5},    // 000C
    {field::kAudioSecondary, 1},  // eng
    {field::kAudioPrimary, 0},    // esl
    {field::kSubtitles, 0},       // esl
    {field::kSections, 0},        // "0 y 1 (BCT14xx)"
    {field::kEpg, 0},             // "Español"
    {field::kBrightness, 2},      // "Media Alta"
    {field::kColourSystem, 0},    // Pal
    {field::kStartMode, 0},       // Stand-By
    {field::kDiseqc, 0},          // On: the two dishes sit behind a DiSEqC switch
};

// A satellite record as the page's controls set it; list values are positions in their lists.
struct SampleSatellite {
  std::string_view name;
  int antenna;                 // 0: antenna 1
  std::string_view frequency;  // transponder, MHz
  int symbol_rate;             // 0: "22000", 1: "27500"
  int fec;                     // into kFecNames
  int polarity;                // 0: V, 1: H
  int tone;                    // 22 kHz, 0: Off, 1: On
  std::string_view lnb;        // local oscillator, MHz
};

// Both in the Ku band. A transponder below 11700 MHz is received through the LNB's low band
// (9750 MHz, tone off), one above through its high band (10600 MHz, tone on), as a universal
// LNB is switched. The symbol-rate position is stored as the code into the symbol-rate table;
// the supplied symbol-rate files have 22000 and 27500 as their entries 0 and 1.
constexpr SampleSatellite kSatellites[kSatelliteCount] = {
    {"ASTRA", 0, "10744", 0, 3, 1, 0, "9750"},     // 19.2E, 10744 H 22000 5/6
    {"HOTBIRD", 1, "11804", 1, 1, 0, 1, "10600"},  // 13E, 11804 V 27500 2/3
};

}  // namespace

Eeprom MakeSampleEeprom() {
  EepromImage image;  // starts all FF
  // Only the readers look at the symbol rates; the writers store list positions.
  const SymbolRateTable no_rates{};
  EepromFields fields(image, no_rates);

  for (const ListChoice& choice : kListChoices) {
    fields.ChooseItem(choice.field, choice.position, "");
  }
  fields.LeaveNumber(field::kSoftwareVersion, "23");
  fields.LeaveNumber(field::kLastChannel, "12");
  fields.LeaveDigits(field::kCountryCode, "34");
  fields.LeaveDigits(field::kSerialNumber, "004712083615");

  for (int s = 0; s < kSatelliteCount; ++s) {
    const SampleSatellite& sat = kSatellites[s];
    fields.LeaveSatelliteName(s, sat.name);
    fields.ChooseSatelliteItem(s, SatelliteList::kBand, 0);  // Ku
    fields.ChooseSatelliteItem(s, SatelliteList::kAntenna, sat.antenna);
    fields.LeaveSatelliteFrequency(s, sat.frequency);
    fields.ChooseSatelliteItem(s, SatelliteList::kSymbolRate, sat.symbol_rate);
    fields.ChooseSatelliteItem(s, SatelliteList::kFec, sat.fec);
    fields.ChooseSatelliteItem(s, SatelliteList::kPolarity, sat.polarity);
    fields.ChooseSatelliteItem(s, SatelliteList::kTone, sat.tone);
    fields.LeaveSatelliteLnb(s, sat.lnb);
  }

  // Every cell was written from a valid value by a field writer, so each one is a byte.
  const std::optional<Eeprom> bytes = image.Bytes();
  return bytes.value();
}

}  // namespace atalaya::sim
