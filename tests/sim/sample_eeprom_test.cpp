#include "sim/state/sample_eeprom.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/config/text_table.h"
#include "core/eeprom/eeprom_fields.h"
#include "core/eeprom/eeprom_image.h"

namespace atalaya::sim {
namespace {

// The sample as the "Datos Interpretados" page shows it, row by row, keyed like the listings.
std::map<std::string, FieldRow> DescribeSample(const TextTable& texts) {
  const Eeprom sample = MakeSampleEeprom();
  EepromImage image;
  image.LoadBytes(sample.data(), 0, sample.size());
  // As in the supplied symbol-rate files.
  const SymbolRateTable rates{22000, 27500};
  const EepromFieldsView view = EepromFields(image, rates).Interpret();
  std::map<std::string, FieldRow> rows;
  for (FieldRow& row : DescribeFields(view, texts)) rows[row.key] = row;
  return rows;
}

TEST(SampleEepromTest, EveryFieldOfThePageShowsARealSetting) {
  const TextTable texts;
  const std::map<std::string, FieldRow> rows = DescribeSample(texts);

  for (const ListFieldLayout& field : ListFields()) {
    ASSERT_TRUE(rows.contains(std::string(field.name))) << field.name;
    EXPECT_NE(rows.at(std::string(field.name)).value, texts.Text(304)) << field.name;  // "otro"
  }

  const std::map<std::string, std::string> expected = {
      {"pais", "ESP"},
      {"provider_id", "000C"},
      {"provider_id_orden", "000C"},
      {"idioma_audio_primario", "esl"},
      {"idioma_audio_secundario", "eng"},
      {"idioma_subtitulos", "esl"},
      {"secciones_activas", texts.Text(305)},
      {"epg", texts.Text(314)},
      {"luminosidad", texts.Text(310)},
      {"sistema_color", "Pal"},
      {"modo_arranque", texts.Text(312)},
      {"diseqc", "On"},
      {"version_software", "23"},
      {"ultimo_canal", "12"},
      {"codigo_pais", "34"},
      {"numero_serie", "004712083615"},
      {"satelite_1.nombre", "ASTRA"},
      {"satelite_1.banda", "Ku"},
      {"satelite_1.antena", "1"},
      {"satelite_1.frecuencia", "10744"},
      {"satelite_1.symbol_rate", "22000"},
      {"satelite_1.fec", "5/6"},
      {"satelite_1.polaridad", "H"},
      {"satelite_1.22khz", "Off"},
      {"satelite_1.frecuencia_lnb", "9750"},
      {"satelite_2.nombre", "HOTBIRD"},
      {"satelite_2.banda", "Ku"},
      {"satelite_2.antena", "2"},
      {"satelite_2.frecuencia", "11804"},
      {"satelite_2.symbol_rate", "27500"},
      {"satelite_2.fec", "2/3"},
      {"satelite_2.polaridad", "V"},
      {"satelite_2.22khz", "On"},
      {"satelite_2.frecuencia_lnb", "10600"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(rows.contains(key)) << key;
    EXPECT_EQ(rows.at(key).value, value) << key;
  }
}

// The decoder checks these fields against their two check bytes: FF − x and x, where x is the
// exclusive-or of the field's bytes. Addresses as the decoder keeps them.
TEST(SampleEepromTest, StoredBytesFollowTheDecodersRules) {
  const Eeprom sample = MakeSampleEeprom();
  struct Case {
    const char* field;
    size_t address;
    size_t size;
    size_t check;
  };
  const Case cases[] = {
      {"pais", 0x002, 3, 0x069},
      {"provider_id", 0x007, 2, 0x06D},
      {"provider_id_orden", 0x055, 2, 0x079},
      {"idioma_audio_secundario", 0x057, 3, 0x07B},
      {"idioma_audio_primario", 0x05B, 3, 0x07F},
      {"ultimo_canal", 0x065, 2, 0x08B},
  };
  for (const Case& c : cases) {
    uint8_t x = 0;
    for (size_t a = c.address; a < c.address + c.size; ++a) x ^= sample[a];
    EXPECT_EQ(sample[c.check], 0xFF - x) << c.field;
    EXPECT_EQ(sample[c.check + 1], x) << c.field;
  }

  // "Secciones activas" is stored twice, at 08E and again at 09C.
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(sample[0x08E + i], sample[0x09C + i]) << i;

  // A name with no NUL byte in its field would read back as the satellite's default name,
  // which for satellite 1 is "ASTRA" too: only the bytes tell the two apart.
  const std::string astra(reinterpret_cast<const char*>(&sample[0x00B]), 6);
  const std::string hotbird(reinterpret_cast<const char*>(&sample[0x030]), 8);
  EXPECT_EQ(astra, std::string("ASTRA\0", 6));
  EXPECT_EQ(hotbird, std::string("HOTBIRD\0", 8));
}

}  // namespace
}  // namespace atalaya::sim
