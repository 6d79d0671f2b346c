/*
 * Writes a trap routine file, made of the trap mark and then zeros, into a folder, without
 * overwriting a user's own routine already there. HoldsAnotherRoutine reads only a mark's length
 * of the existing file to decide, and PlaceStandInTrap writes the file through ReplaceFile.
 * StandInTrapFile::Place picks the folder: the state folder, else the given temporary folder, else
 * one it makes itself. It records what the destructor must remove.
 */
#include "sim/jtag/stand_in_trap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/jtag/trap_mark.h"
#include "sim/io/file_writer.h"

namespace atalaya::sim {
namespace {

// Whether the file at `path` is there and is not a stand-in. Reads no more than the mark.
bool HoldsAnotherRoutine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A missing file holds nothing. Any other open failure, such as a permission error, counts as
  // another routine, so nothing is written over it.
  if (fd < 0) return errno != ENOENT;
  std::string start(kStandInTrapMark.size(), '\0');
  const ssize_t n = ::read(fd, start.data(), start.size());
  ::close(fd);
  // A read error also counts as another routine. A short file passes only the n bytes read to
  // IsStandInTrap.
  return n < 0 || !IsStandInTrap(start.substr(0, static_cast<size_t>(n)));
}

}  // namespace

std::string MakeStandInTrap() {
  std::string routine(kStandInTrapMark);
  routine.resize(kTrapRoutineLength, '\0');
  return routine;
}

std::optional<std::string> PlaceStandInTrap(const std::string& folder) {
  const std::string path = folder + "/" + kStandInTrapName;
  // A user's routine is left in place and reported as success, so the caller's path then names
  // that file.
  if (HoldsAnotherRoutine(path)) return std::nullopt;
  if (const std::optional<std::string> error = ReplaceFile(path, MakeStandInTrap())) {
    return "no se pudo escribir la rutina sustituta " + path + ": " + *error;
  }
  return std::nullopt;
}

StandInTrapFile::~StandInTrapFile() {
  // A file in the state folder stays after the object ends.
  if (!temporary_) return;
  ::unlink(path_.c_str());
  // Only a folder this object made is removed, after its file.
  if (!own_folder_.empty()) ::rmdir(own_folder_.c_str());
}

std::optional<std::string> StandInTrapFile::Place(const std::string& state_folder,
                                                  const std::string& temporary_folder) {
  temporary_ = state_folder.empty();
  std::string folder = temporary_ ? temporary_folder : state_folder;
  if (folder.empty()) {
    if (!MakeTemporaryFolder(folder)) {
      // Nothing was placed, so the destructor must remove nothing.
      temporary_ = false;
      return "no se puede crear la carpeta para trap.bin " + folder + ": " + std::strerror(errno);
    }
    own_folder_ = folder;
  }
  path_ = folder + "/" + kStandInTrapName;
  if (std::optional<std::string> error = PlaceStandInTrap(folder)) {
    // The folder made just above is removed again when the write fails.
    if (!own_folder_.empty()) ::rmdir(own_folder_.c_str());
    own_folder_.clear();
    temporary_ = false;  // nothing of ours to remove
    return error;
  }
  return std::nullopt;
}

}  // namespace atalaya::sim
