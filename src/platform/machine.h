#pragma once

#include <functional>
#include <string>
#include <vector>

namespace atalaya {

// The data folder, with its final slash: "INIs/" beside the running executable when it holds
// the settings file (a build, a program unpacked in a folder), else the installed one under the
// prefix's share folder, "../share/atalaya/INIs/" from the executable.
std::string DefaultDataFolder();
// The same choice for a program in `program_folder`, `exists` telling which files are there.
std::string ChooseDataFolder(const std::string& program_folder,
                             const std::function<bool(const std::string&)>& exists);

// The folder of the running executable, without its final slash.
std::string ProgramFolder();

// Names of the serial ports present, sorted alphabetically.
std::vector<std::string> ListSerialPorts();

}  // namespace atalaya
