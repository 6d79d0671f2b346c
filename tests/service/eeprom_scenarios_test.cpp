// What a technician does with the EEPROM over the service link, run on every line to the
// virtual decoder: the in-memory one here, the real serial port in its own file.
#include "service/eeprom_scenarios.h"

#include <gtest/gtest.h>

#include "service/in_memory_rig.h"

namespace atalaya {
namespace {

// The message a transfer ends with once a row has been refused as often as it may be asked for.
const char kRetryLimit[] =
    "Se ha llegado al limite de reintentos. \n\rContacte con el autor de este programa.";

TEST_P(EepromScenarios, AFullReadFillsTheImageWithTheDecodersEeprom) {
  ServiceRig f(GetParam().make);
  FillDecoderPattern(f.decoder);
  // A full read covers rows 0 to 127, so the progress maximum is 127, and the status shows the
  // receiving task.
  ASSERT_TRUE(f.Start(TransferKind::kRead, TransferRange::kAll, 1));
  EXPECT_TRUE(f.pages.locked);
  EXPECT_EQ(f.eeprom_status.values[0], "Recibe");
  EXPECT_EQ(f.eeprom_status.progress_max, 127);
  f.RunToEnd();
  EXPECT_EQ(f.ImageBytes(), f.DecoderEeprom());
  EXPECT_EQ(f.user.information, std::vector<std::string>{"¡ Eeprom leída con éxito !"});
  EXPECT_TRUE(f.user.errors.empty());
  EXPECT_FALSE(f.pages.locked);
  EXPECT_EQ(f.eeprom_status.highest_progress, 127);
  EXPECT_EQ(f.eeprom_status.progress, 0);
  // Once the read finishes, the task fields are cleared, the row counter goes back to 0 and the
  // pages unlock.
  EXPECT_EQ(f.eeprom_status.values, (std::array<std::string, 5>{}));
  EXPECT_EQ(f.link.row_counter(), 0);
  EXPECT_EQ(f.interpretations, 1);
  // There is one command per row: 2048 bytes at 16 a row is 128 rows. Row 0's command carries the
  // checksum that ChecksumTest works out for %EE?00010.
  ASSERT_EQ(f.recorder.written.size(), 128u);
  EXPECT_EQ(f.recorder.written.front(), "%EE?00010F1");
  EXPECT_EQ(f.outcomes, std::vector<TransferOutcome>{TransferOutcome::kSuccess});
}

TEST_P(EepromScenarios, RefusedRowsAreAskedAgain) {
  struct Case {
    int refusals;
    bool succeeds;
  };
  // A row may be tried ten times. With 3 or 9 refusals a later try succeeds; with 10 refusals no
  // try is left.
  for (const Case& c : {Case{3, true}, Case{9, true}, Case{10, false}}) {
    ServiceRig f(GetParam().make);
    FillDecoderPattern(f.decoder);
    f.decoder.set_fault_plan(sim::FaultPlan{.refuse_row = 5, .refuse_times = c.refusals});
    ASSERT_TRUE(f.Start(TransferKind::kRead, TransferRange::kAll, 1));
    f.RunToEnd();
    std::vector<int64_t> counts;
    // Each refusal shows the next error count, from 1 up to at most 10; for 3 refusals that is 1,
    // 2, 3.
    for (int i = 1; i <= std::min(c.refusals, 10); ++i) counts.push_back(i);
    EXPECT_EQ(f.eeprom_status.errors_shown.size(), counts.size() + 1) << c.refusals;  // 0 at start
    EXPECT_EQ(std::vector<int64_t>(f.eeprom_status.errors_shown.begin() + 1,
                                   f.eeprom_status.errors_shown.end()),
              counts);
    EXPECT_FALSE(f.pages.locked);
    const sim::Eeprom& decoder = f.DecoderEeprom();
    if (c.succeeds) {
      EXPECT_EQ(f.ImageBytes(), decoder);
      EXPECT_EQ(f.user.information, std::vector<std::string>{"¡ Eeprom leída con éxito !"});
    } else {
      EXPECT_EQ(f.user.errors, std::vector<std::string>{kRetryLimit});
      // Rows 0 to 4 arrived and stay; row 5 onwards is as it was.
      for (int row = 1; row <= 5; ++row) {
        // Image rows and columns count from 1. Image row r holds decoder row r − 1, whose first
        // byte is at (r − 1) × 16, so image row 5 checks address 64.
        EXPECT_EQ(f.image.Cell(row, 1), ByteText(decoder[(row - 1) * 16]));
      }
      // Image row 6 is decoder row 5, which never arrived, so it still reads 32 F digits, that is
      // 16 bytes of FF.
      EXPECT_EQ(f.image.RowText(6), std::string(32, 'F'));
      EXPECT_EQ(f.outcomes, std::vector<TransferOutcome>{TransferOutcome::kRetriesExhausted});
    }
  }
}

TEST_P(EepromScenarios, WritingThenReadingBackGivesTheSameImage) {
  ServiceRig f(GetParam().make);
  // Each address maps to row address/16 + 1 and column address%16 + 1, and the XOR with 0x5A keeps
  // neighbouring bytes apart. Address 0x1A3 (419) lands in row 27, column 4.
  for (int address = 0; address < 2048; ++address) {
    f.image.SetCell(address / 16 + 1, address % 16 + 1,
                    ByteText(static_cast<uint8_t>(address ^ 0x5A)));
  }
  const auto written = f.ImageBytes();
  ASSERT_TRUE(f.Start(TransferKind::kWrite, TransferRange::kAll, 1));
  EXPECT_EQ(f.eeprom_status.values[0], "Envía");
  f.RunToEnd();
  EXPECT_EQ(f.user.information, std::vector<std::string>{"¡ Eeprom escrita con éxito !"});
  EXPECT_EQ(f.DecoderEeprom(), written);
  // Clearing the image first means the read-back can only match if every byte came from the
  // decoder.
  f.image.FillFF();
  ASSERT_TRUE(f.Start(TransferKind::kRead, TransferRange::kAll, 1));
  f.RunToEnd();
  EXPECT_EQ(f.ImageBytes(), written);
}

TEST_P(EepromScenarios, VerifyReportsEachRow) {
  struct Case {
    const char* name;
    bool lowercase;
    int changed_row;  // −1: none
    int differing;
  };
  // With lower-case replies, all 128 rows are reported as differing, even though the image was
  // loaded from the decoder's own bytes.
  const Case cases[] = {
      {"equal", false, -1, 0},
      {"one row differs", false, 7, 1},
      {"lower-case replies", true, -1, 128},
  };
  for (const Case& c : cases) {
    ServiceRig f(GetParam().make);
    FillDecoderPattern(f.decoder);
    f.image.LoadBytes(f.decoder.eeprom().data(), 0, 2048);
    if (c.changed_row >= 0) f.image.SetCell(c.changed_row + 1, 3, "00");
    const std::array<uint8_t, 2048> before = f.ImageBytes();
    f.decoder.set_fault_plan(sim::FaultPlan{.lowercase = c.lowercase});
    std::vector<int> differing_rows;
    // on_row_verified is called for each row with whether it matched; only the mismatches are
    // collected.
    f.transfer.on_row_verified = [&](int row, bool equal) {
      if (!equal) differing_rows.push_back(row);
    };
    ASSERT_TRUE(f.Start(TransferKind::kVerify, TransferRange::kAll, 1));
    f.RunToEnd();
    EXPECT_EQ(static_cast<int>(differing_rows.size()), c.differing) << c.name;
    if (c.changed_row >= 0) {
      EXPECT_EQ(differing_rows, std::vector<int>{c.changed_row});
    }
    int verified = 0;
    std::vector<std::string> different;
    for (const std::string& line : f.eeprom_log.lines) {
      verified += line == "Línea verificada.";
      if (line.starts_with("¡ Esta línea no es igual que la original !")) different.push_back(line);
    }
    // Every row ends in exactly one of the two log lines, so the verified and differing counts add
    // up to 128.
    EXPECT_EQ(verified, 128 - c.differing) << c.name;
    EXPECT_EQ(static_cast<int>(different.size()), c.differing) << c.name;
    if (c.changed_row >= 0) {
      // The log says which row differs, as the command line does.
      EXPECT_EQ(different, std::vector<std::string>{"¡ Esta línea no es igual que la original ! " +
                                                    RowAddressText(c.changed_row)});
    }
    EXPECT_EQ(f.eeprom_log.lines.back(), "Filas distintas : " + std::to_string(c.differing))
        << c.name;
    EXPECT_EQ(f.user.information,
              std::vector<std::string>{
                  "¡ Verificación completada !\n\rLos resultados se encuentran en el log."});
    EXPECT_EQ(f.ImageBytes(), before) << c.name;  // verifying never changes the image
  }
}

TEST_P(EepromScenarios, RangesSendTheirRows) {
  struct Case {
    TransferRange range;
    int selected_row;
    std::vector<std::string> first_and_last;
    size_t commands;
  };
  // A row address is the row in hex followed by 0. kLow sends rows 0x00 to 0x0A, which is 11
  // commands, and selected row 128 is row 0x7F, sent as 7F0.
  const Case cases[] = {
      {TransferRange::kLow, 1, {"%EE?000", "%EE?0A0"}, 11},
      {TransferRange::kSelectedRow, 1, {"%EE?000", "%EE?000"}, 1},
      {TransferRange::kSelectedRow, 128, {"%EE?7F0", "%EE?7F0"}, 1},
  };
  for (const Case& c : cases) {
    ServiceRig f(GetParam().make);
    ASSERT_TRUE(f.Start(TransferKind::kRead, c.range, c.selected_row));
    f.RunToEnd();
    ASSERT_EQ(f.recorder.written.size(), c.commands);
    // Only the first seven characters are compared, which leaves out the rest of the command and
    // its checksum.
    EXPECT_EQ(f.recorder.written.front().substr(0, 7), c.first_and_last[0]);
    EXPECT_EQ(f.recorder.written.back().substr(0, 7), c.first_and_last[1]);
    EXPECT_EQ(f.user.information.size(), 1u);
  }
}

TEST_P(EepromScenarios, ASingleRowIsRetriedAndItsFailureReported) {
  ServiceRig f(GetParam().make);
  // Row 4, counted from 0, is the selected row 5. Refused every time, it is sent 10 times and then
  // given up with no success message.
  f.decoder.set_fault_plan(sim::FaultPlan{.refuse_row = 4, .refuse_times = 100});
  ASSERT_TRUE(f.Start(TransferKind::kWrite, TransferRange::kSelectedRow, 5));
  f.RunToEnd();
  EXPECT_EQ(f.recorder.written.size(), 10u);
  EXPECT_TRUE(f.user.information.empty());
  EXPECT_EQ(f.user.errors, std::vector<std::string>{kRetryLimit});
}

TEST_P(EepromScenarios, FaultyLinesEndWithTheRightMessageAndUnlockedPages) {
  struct Case {
    const char* name;
    sim::FaultPlan plan;
    bool image_equal;
    bool times_out;
  };
  // Chunked replies still fill the image, and garbage ends the task without a time-out. A line
  // that never ends, CR LF endings and silence all end in the time-out error.
  const Case cases[] = {
      {"chunked", {.chunk_size = 3}, true, false},
      {"garbage", {.garbage = true}, false, false},
      {"never ends a line", {.no_line_end = true}, false, true},
      {"CR LF endings", {.crlf = true}, false, true},
      {"silent", {.silent = true}, false, true},
  };
  for (const Case& c : cases) {
    ServiceRig f(GetParam().make);
    FillDecoderPattern(f.decoder);
    f.decoder.set_fault_plan(c.plan);
    ASSERT_TRUE(f.Start(TransferKind::kRead, TransferRange::kAll, 1));
    f.RunToEnd();
    EXPECT_FALSE(f.transfer.running()) << c.name;
    EXPECT_FALSE(f.pages.locked) << c.name;
    // Whatever the fault, the user sees exactly one message, either information or an error.
    EXPECT_EQ(f.user.information.size() + f.user.errors.size(), 1u) << c.name;
    EXPECT_EQ(f.user.errors.size(), c.times_out ? 1u : 0u) << c.name;
    if (c.image_equal) {
      EXPECT_EQ(f.ImageBytes(), f.DecoderEeprom()) << c.name;
    }
  }
}

TEST_P(EepromScenarios, AnImageWithABadCellIsNotSent) {
  ServiceRig f(GetParam().make);
  f.image.SetCell(27, 4, "F");  // address 1A3
  for (TransferKind kind : {TransferKind::kWrite, TransferKind::kVerify}) {
    // A cell with a single hex digit stops both write and verify before anything is sent or the
    // pages lock, and each attempt reports it as an error.
    EXPECT_FALSE(f.Start(kind, TransferRange::kAll, 1));
  }
  EXPECT_TRUE(f.recorder.written.empty());
  EXPECT_FALSE(f.pages.locked);
  EXPECT_EQ(f.user.errors.size(), 2u);
  EXPECT_EQ(f.user.errors[0], "¡ La dirección 1A3 contiene un dato erroneo !");
}

// The scenarios run here on the in-memory line; the pseudo-terminal file instantiates the same
// suite with its own line.
INSTANTIATE_TEST_SUITE_P(InMemory, EepromScenarios,
                         ::testing::Values(NamedLine{"InMemory", MakeInMemoryLine}), LineName);

}  // namespace
}  // namespace atalaya
