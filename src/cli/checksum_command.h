#pragma once

#include <string>
#include <vector>

#include "cli/cli_texts.h"

namespace atalaya {

class TextTable;

// "atalaya-cli checksum FIRMWARE": the twenty CRC-32 values of the firmware checksum block,
// one a line. `arguments` are the words after "checksum"; a "--data-dir DIR" among them is
// passed over, as the caller has already read the settings from there. Returns the exit
// status: 0 done, 1 failed, 2 a command line it does not take. It needs no settings but their
// language, for its help and its own messages.
int RunChecksumCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                       CliLanguage language = CliLanguage::kSpanish);

}  // namespace atalaya
