#pragma once

#include <string>
#include <vector>

namespace atalaya {

class TextTable;
struct Settings;

// "atalaya-cli eeprom read|write|verify|convert|show …": the decoder's EEPROM over the serial
// line and its files. `arguments` are the words after "eeprom". Returns the exit status: 0 done,
// 1 failed, 2 a command line it does not take. A transfer runs the Qt event loop of the
// QCoreApplication the caller made.
int RunEepromCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                     const Settings& settings);

// "atalaya-cli send --port DISPOSITIVO [--no-checksum] COMANDO": one service line and its reply.
int RunSendCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                   const Settings& settings);

}  // namespace atalaya
