#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_texts.h"
#include "core/config/settings.h"
#include "core/eeprom/eeprom_files.h"
#include "core/service/eeprom_transfer.h"
#include "core/service/serial_line.h"

namespace atalaya {

// What a command line of atalaya-cli asks for.
struct CliRequest {
  enum class Action {
    kEepromRead,
    kEepromWrite,
    kEepromVerify,
    kEepromConvert,
    kEepromShow,
    kSend,
    kHelp
  };
  Action action = Action::kHelp;
  std::string port;
  std::string file;    // the EEPROM image read from or written to
  std::string output;  // convert: the file written
  // Formats given on the command line; otherwise guessed from the content and the extension.
  std::optional<EepromFileFormat> from;
  std::optional<EepromFileFormat> to;
  bool json = false;
  // write, verify, convert: the byte that rows the file lacks are taken as; without it such a
  // file is refused, so a short file never sends "FF" the user did not write.
  std::optional<uint8_t> fill_missing;
  std::string command;  // for send
  bool checksum = true;
  TransferRange range = TransferRange::kAll;
  int row = 0;  // EEPROM row 0…127 for the single-row range
  std::string data_dir;
  int timeout_ms = 15000;
  // The port (`port` above) and its line, defaults 9600 7O1 with XON/XOFF.
  SerialLine line;
};

struct CliParse {
  std::optional<CliRequest> request;
  std::string error;  // why the command line was refused
  std::string help;   // kHelp asked of one command: its help; empty for the whole tool's
};

// Reads an "eeprom …" or "send …" command line, area word included; help and refusals in the
// language of `cli`. No words, or "--help" before any, ask for the help of the whole tool.
CliParse ParseCommandLine(const std::vector<std::string>& arguments, const CliTexts& cli);

}  // namespace atalaya
