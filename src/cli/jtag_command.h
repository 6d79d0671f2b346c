#pragma once

#include <string>
#include <vector>

namespace atalaya {

class TextTable;
struct Settings;

// "atalaya-cli jtag …": the page "Firmware (JTag)" over the JTAG cable on the parallel port.
//   id                              identifies the CPU
//   read ADDRESS LENGTH OUT         the first LENGTH bytes at ADDRESS into OUT
//   write ADDRESS FILE              FILE into decoder RAM at ADDRESS
//   capture OUT.bmp|OUT.jpg         the video frame buffer as a picture
//   channels --ram|--flash OUT      the channel table as an image for "channels dump"
// Every one takes --lpt PORT. `arguments` are the words after "jtag". Returns 0 done, 1 failed
// (id: also a CPU this program does not know), 2 a command line it does not take.
int RunJtagCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                   const Settings& settings);

}  // namespace atalaya
