/*
 * Holds the fixed table of command areas, in the order the general help lists them, and finds an
 * area by the first word of a command line. Each entry gives the function that runs the words
 * after that name and returns an exit status. Where set, it also gives the usage section the area
 * adds to the general help.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <array>

#include "cli/channels_command.h"
#include "cli/checksum_command.h"
#include "cli/eeprom_command.h"
#include "cli/frame_command.h"
#include "cli/jtag_command.h"
#include "cli/lpt_command.h"

namespace atalaya {
namespace {

// The checksum command takes only the CLI language, so this adapter gives it the signature every
// table entry needs.
int RunChecksum(const std::vector<std::string>& arguments, const TextTable& texts,
                const Settings& settings) {
  return RunChecksumCommand(arguments, texts, CliLanguageOf(settings));
}

// In the order "atalaya-cli --help" lists them.
constexpr std::array<CommandArea, 8> kAreas = {{
    {"eeprom", RunEepromCommand, CliUsage::kService},
    {"send", RunSendCommand, std::nullopt},  // its usage is the EEPROM's, a serial operation too
    {"firmware", RunFirmwareCommand, CliUsage::kFirmware},
    {"lpt", RunLptCommand, std::nullopt},  // in the firmware's usage, the same ports
    {"jtag", RunJtagCommand, CliUsage::kJtag},
    {"frame", RunFrameCommand, CliUsage::kFrame},
    {"channels", RunChannelsCommand, CliUsage::kChannels},
    {"checksum", RunChecksum, CliUsage::kChecksum},
}};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const CommandArea> CommandAreas() { return kAreas; }

const CommandArea* FindCommandArea(std::string_view name) {
  // Linear search for an exact, case-sensitive match; the eight names are all distinct.
  const auto found = std::find_if(kAreas.begin(), kAreas.end(),
                                  [name](const CommandArea& area) { return area.name == name; });
  return found == kAreas.end() ? nullptr : &*found;
}

}  // namespace atalaya
