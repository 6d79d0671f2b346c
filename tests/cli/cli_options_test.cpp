/*
 * Checks ParseCommandLine through a small Parse wrapper that passes a default CliTexts, so every
 * call sees the same texts. Each test builds an argument vector and parses it. It then either
 * inspects the CliRequest it gets or expects no request and a non-empty error. The line settings
 * are stored as list positions, so baud and data bits are checked by looking them up in kBaudRates
 * and kDataBits. Parity, stop bits and flow control are compared as bare positions.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace atalaya {
namespace {

// Takes the vector by value so callers can pass a braced list of literals.
CliParse Parse(std::vector<std::string> arguments) {
  return ParseCommandLine(arguments, CliTexts());
}

TEST(CliOptionsTest, ReadsEveryForm) {
  const CliParse read =
      Parse({"eeprom", "read", "--port", "/dev/pts/4", "--range", "row:127", "--baud", "115200",
             "--data-bits", "8", "--parity", "none", "--stop-bits", "2", "--flow", "hardware",
             "--timeout", "250", "out.bin"});
  // ASSERT rather than EXPECT, because the next line dereferences the request. The error text is
  // streamed so that a failure shows why.
  ASSERT_TRUE(read.request) << read.error;
  const CliRequest& r = *read.request;
  EXPECT_EQ(r.action, CliRequest::Action::kEepromRead);
  EXPECT_EQ(r.port, "/dev/pts/4");
  EXPECT_EQ(r.file, "out.bin");
  EXPECT_EQ(r.range, TransferRange::kSelectedRow);
  EXPECT_EQ(r.row, 127);
  // baud holds a position in kBaudRates, not the rate; the lookup turns it back into 115200.
  EXPECT_EQ(kBaudRates[static_cast<size_t>(r.line.baud)], 115200);
  EXPECT_EQ(kDataBits[static_cast<size_t>(r.line.data_bits)], 8);
  // The named parity "none", two stop bits and "hardware" flow end up as list positions 0, 1 and
  // 2.
  EXPECT_EQ(r.line.parity, 0);
  EXPECT_EQ(r.line.stop_bits, 1);
  EXPECT_EQ(r.line.flow_control, 2);
  EXPECT_EQ(r.timeout_ms, 250);

  const CliParse send = Parse({"send", "--no-checksum", "--port", "p", "%PR?"});
  ASSERT_TRUE(send.request);
  EXPECT_EQ(send.request->action, CliRequest::Action::kSend);
  EXPECT_FALSE(send.request->checksum);
  EXPECT_EQ(send.request->command, "%PR?");

  // With no line options given, the request gets 9600 baud, 7 data bits, parity position 2, flow
  // position 1, the whole-chip range and no fill byte.
  const CliParse defaults = Parse({"eeprom", "verify", "--port", "p", "in.bin"});
  ASSERT_TRUE(defaults.request);
  EXPECT_EQ(kBaudRates[static_cast<size_t>(defaults.request->line.baud)], 9600);
  EXPECT_EQ(kDataBits[static_cast<size_t>(defaults.request->line.data_bits)], 7);
  EXPECT_EQ(defaults.request->line.parity, 2);
  EXPECT_EQ(defaults.request->line.flow_control, 1);
  EXPECT_EQ(defaults.request->range, TransferRange::kAll);
  EXPECT_FALSE(defaults.request->fill_missing);

  // The fill byte takes two hex digits in either case. std::stoi with base 16 gives the expected
  // value, e.g. "0a" gives 10 and "FF" gives 255.
  for (const char* typed : {"FF", "ff", "0a"}) {
    const CliParse fill = Parse({"eeprom", "write", "--port", "p", "--fill-missing", typed, "x"});
    ASSERT_TRUE(fill.request) << typed;
    EXPECT_EQ(fill.request->fill_missing, std::stoi(typed, nullptr, 16)) << typed;
  }
}

// Options that are valid in general but unused by the chosen action are accepted and ignored.
// Their values are still validated.
TEST(CliOptionsTest, PassesOverOptionsACommandDoesNotUse) {
  const CliParse show =
      Parse({"eeprom", "show", "--port", "p", "--no-checksum", "--range", "low", "x.bin"});
  ASSERT_TRUE(show.request) << show.error;
  EXPECT_EQ(show.request->action, CliRequest::Action::kEepromShow);
  EXPECT_EQ(show.request->file, "x.bin");
  const CliParse send = Parse({"send", "--json", "--port", "p", "--from", "raw", "%PR?"});
  ASSERT_TRUE(send.request) << send.error;
  EXPECT_EQ(send.request->command, "%PR?");
  // Passed over, but still checked.
  EXPECT_FALSE(Parse({"eeprom", "show", "--baud", "12345", "x.bin"}).request);
}

TEST(CliOptionsTest, RefusesWhatItCannotDo) {
  // Each entry must give no request and a non-empty error. They cover: a missing port or command,
  // an unknown action or option, a row outside 0…127, an unlisted baud or data width, an unknown
  // parity, a zero timeout, and fill bytes of the wrong length, not hex or negative.
  const std::vector<std::vector<std::string>> refused = {
      {"eeprom", "read", "out.bin"},  // no port
      {"eeprom", "erase", "--port", "p", "x"},
      {"eeprom", "read", "--port", "p", "--range", "row:128", "x"},
      {"eeprom", "read", "--port", "p", "--range", "row:-1", "x"},
      {"eeprom", "read", "--port", "p", "--range", "middle", "x"},
      {"eeprom", "read", "--port", "p", "--baud", "12345", "x"},
      {"eeprom", "read", "--port", "p", "--data-bits", "9", "x"},
      {"eeprom", "read", "--port", "p", "--parity", "odd-ish", "x"},
      {"eeprom", "read", "--port", "p", "--timeout", "0", "x"},
      {"eeprom", "read", "--port"},
      {"send", "--port", "p"},
      {"fly", "--port", "p"},
      {"eeprom", "read", "--port", "p", "--colour", "red", "x"},
      {"eeprom", "write", "--port", "p", "--fill-missing", "F", "x"},
      {"eeprom", "write", "--port", "p", "--fill-missing", "FFF", "x"},
      {"eeprom", "write", "--port", "p", "--fill-missing", "GG", "x"},
      {"eeprom", "write", "--port", "p", "--fill-missing", "-1", "x"},
  };
  for (const auto& arguments : refused) {
    const CliParse parse = Parse(arguments);
    // The first and last argument are printed so a failing case can be told apart from the others.
    EXPECT_FALSE(parse.request) << arguments[0] << " " << arguments.back();
    EXPECT_FALSE(parse.error.empty());
  }
  // Both --help and an empty command line give the help action rather than an error.
  EXPECT_EQ(Parse({"--help"}).request->action, CliRequest::Action::kHelp);
  EXPECT_EQ(Parse({}).request->action, CliRequest::Action::kHelp);
}

}  // namespace
}  // namespace atalaya
