#include "platform/machine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace atalaya {

std::string ChooseDataFolder(const std::string& program_folder,
                             const std::function<bool(const std::string&)>& exists) {
  const std::string beside = program_folder + "/INIs/";
  const std::string installed = program_folder + "/../share/atalaya/INIs/";
  if (!exists(beside + "Atalaya.ini") && exists(installed + "Atalaya.ini")) {
    return QDir::cleanPath(QString::fromStdString(installed)).toStdString() + "/";
  }
  return beside;
}

std::string DefaultDataFolder() {
  return ChooseDataFolder(ProgramFolder(), [](const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
  });
}

std::string ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

std::vector<std::string> ListSerialPorts() {
  std::vector<std::string> names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    names.push_back(info.portName().toStdString());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace atalaya
