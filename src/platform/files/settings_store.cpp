/*
 * Decides where the program's settings file lives, and reads and writes it along with the data
 * folder's other INI files. The constructor fixes the settings path once. Load reads that file,
 * falls back to the data folder's supplied copy when the user's own is missing, and keeps the
 * parsed IniFile and any read error. Save reads the file again, merges the settings into it,
 * writes it atomically and keeps the written copy as the new base. Reader and LoadTexts read
 * NAME.ini from the data folder through ReadIni, which turns any failure into an empty IniFile.
 */
#include "platform/files/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/shell/file_limits.h"
#include "platform/files/file_io.h"

namespace atalaya {

namespace {

// Adds a trailing slash so that names can be appended directly; an empty folder stays empty and
// gives a bare relative name.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ChooseSettingsPath(const std::string& data_folder, bool data_folder_writable,
                               const std::string& user_config_folder) {
  // Example: ("/opt/x", true, …) gives "/opt/x/" + kSettingsFileName; ("/opt/x", false,
  // "/home/u/.config") gives "/home/u/.config/atalaya/" + kSettingsFileName.
  if (data_folder_writable) return WithSlash(data_folder) + std::string(kSettingsFileName);
  return WithSlash(user_config_folder) + "atalaya/" + std::string(kSettingsFileName);
}

namespace {

// A data folder that is not there is no system folder: saving there fails and says so.
bool MayWriteInto(const std::string& folder) {
  const QFileInfo info(QString::fromStdString(folder));
  return !info.exists() || info.isWritable();
}

}  // namespace

// The configuration location is asked for on every construction, though ChooseSettingsPath uses it
// only when the data folder cannot be written.
SettingsStore::SettingsStore(std::string data_folder)
    : SettingsStore(
          data_folder,
          ChooseSettingsPath(data_folder, MayWriteInto(data_folder),
                             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 .toStdString())) {}

// The data folder gets its slash here so that every data_folder_ + name is a path; the settings
// path is kept exactly as given.
SettingsStore::SettingsStore(std::string data_folder, std::string settings_path)
    : data_folder_(WithSlash(std::move(data_folder))), settings_path_(std::move(settings_path)) {}

std::string SettingsStore::SettingsPath() const { return settings_path_; }

IniFile SettingsStore::ReadIni(const std::string& name) const {
  const FileReadResult file = ReadWholeFile(data_folder_ + name, kDataFileLimit);
  // Every status but kOk (missing, too large or unreadable) reads as an empty IniFile, and no
  // error is kept.
  return file.status == FileReadResult::Status::kOk ? IniFile::FromBytes(file.bytes) : IniFile();
}

Settings SettingsStore::Load(const std::vector<std::string>& serial_ports) {
  FileReadResult file = ReadWholeFile(SettingsPath(), kDataFileLimit);
  // A user who never ran the installed program starts from the supplied file, which also
  // lists the languages, flash types, models and symbol-rate files offered.
  const std::string supplied = data_folder_ + std::string(kSettingsFileName);
  // Only a missing user file falls back; an unreadable or oversized one is reported instead. The
  // comparison keeps the supplied file from being read twice when the settings already live in the
  // data folder.
  if (file.status == FileReadResult::Status::kMissing && SettingsPath() != supplied) {
    file = ReadWholeFile(supplied, kDataFileLimit);
  }
  // Both fields are cleared first, so a failing read leaves defaults and the new error rather than
  // the previous file and message.
  read_error_.reset();
  settings_file_ = IniFile();
  if (file.status == FileReadResult::Status::kOk) {
    settings_file_ = IniFile::FromBytes(file.bytes);
  } else if (file.status != FileReadResult::Status::kMissing) {
    // A file that is too large gets "> N bytes" with the limit's value; any other failure carries
    // ReadWholeFile's own text.
    read_error_ = file.status == FileReadResult::Status::kTooLarge
                      ? "> " + std::to_string(kDataFileLimit) + " bytes"
                      : file.error;
  }
  SettingsEnvironment environment;
  environment.serial_ports = serial_ports;
  // These lambdas capture this, so they must not be called after the store is gone.
  environment.data_file_exists = [this](const std::string& name) {
    return FileExists(data_folder_ + name + ".ini");
  };
  environment.read_data_file = Reader();
  return LoadSettings(settings_file_, environment);
}

std::optional<std::string> SettingsStore::Save(const Settings& settings) {
  // The file is read again so that lines another program added since start-up survive.
  const FileReadResult file = ReadWholeFile(SettingsPath(), kDataFileLimit);
  // If the new read fails, the copy from the last Load or Save is used, so the settings are still
  // written, on top of whatever lines that copy held.
  IniFile ini =
      file.status == FileReadResult::Status::kOk ? IniFile::FromBytes(file.bytes) : settings_file_;
  SaveSettings(settings, ini);
  // The user's configuration folder may not exist yet; a data folder that is missing is not
  // made up here.
  if (SettingsPath() != data_folder_ + std::string(kSettingsFileName)) {
    const QString folder = QFileInfo(QString::fromStdString(SettingsPath())).absolutePath();
    // On failure nothing is written and settings_file_ keeps its old content.
    if (!QDir().mkpath(folder)) return "no se puede crear la carpeta " + folder.toStdString();
  }
  if (auto error = WriteFileAtomically(SettingsPath(), ini.ToBytes())) return error;
  // Only a successful write replaces the remembered file, so a later fallback holds what is on
  // disk.
  settings_file_ = std::move(ini);
  return std::nullopt;
}

DataFileReader SettingsStore::Reader() const {
  // Captures this: the reader must not be used after the store is destroyed.
  return [this](const std::string& name) { return ReadIni(name + ".ini"); };
}

std::string SettingsStore::ChosenLanguage(const Settings& settings) {
  // Any index outside languages, negative ones included, means no choice: language 2 with two
  // entries gives "".
  const bool chosen =
      settings.language >= 0 && settings.language < static_cast<int>(settings.languages.size());
  return chosen ? settings.languages[static_cast<size_t>(settings.language)] : "";
}

void SettingsStore::LoadTexts(const Settings& settings, TextTable& texts) const {
  const std::string name = ChosenLanguage(settings);
  // With no language nothing is read, and TextTable gets an empty IniFile and an empty name.
  texts.LoadTexts(name.empty() ? IniFile() : ReadIni(name + ".ini"), name);
}

}  // namespace atalaya
