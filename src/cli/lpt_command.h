#pragma once

#include <string>
#include <vector>

namespace atalaya {

class TextTable;
struct Settings;

// "atalaya-cli firmware upload …": a firmware file into the decoder, announced and checked on
// the serial line, its bytes over the parallel port. Returns 0 only when the decoder reports
// the update complete, 1 otherwise, 2 for a command line it does not take.
int RunFirmwareCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                       const Settings& settings);

// "atalaya-cli lpt check …": the decoder tests its own parallel port. Returns 0 only when it
// reports the port in perfect state.
int RunLptCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                  const Settings& settings);

}  // namespace atalaya
