#include "platform/serial/port_diagnosis.h"

#include <dirent.h>
#include <grp.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace atalaya {
namespace {

// A lock file holds the holder's process number, as text, on its first line (some programs pad
// it with spaces); a binary number or anything else reads as unknown.
std::optional<long> LockHolder(const std::string& path) {
  std::ifstream file(path);
  std::string first;
  if (!file || !std::getline(file, first)) return std::nullopt;
  char* end = nullptr;
  const long pid = std::strtol(first.c_str(), &end, 10);
  if (end == first.c_str() || pid <= 0) return std::nullopt;
  return pid;
}

bool ProcessAlive(const PortLookupPaths& paths, long pid) {
  struct stat info {};
  return ::stat((paths.proc + "/" + std::to_string(pid)).c_str(), &info) == 0;
}

std::string ProcessName(const PortLookupPaths& paths, long pid) {
  std::ifstream file(paths.proc + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The first other process with a descriptor open on the device. Only processes this user may
// look into are seen.
std::optional<long> ProcessWithDeviceOpen(const PortLookupPaths& paths, const std::string& target) {
  DIR* processes = ::opendir(paths.proc.c_str());
  if (processes == nullptr) return std::nullopt;
  std::optional<long> found;
  const long self = static_cast<long>(::getpid());
  while (const dirent* entry = ::readdir(processes)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == self) continue;
    const std::string fds = paths.proc + "/" + entry->d_name + "/fd";
    DIR* descriptors = ::opendir(fds.c_str());
    if (descriptors == nullptr) continue;
    while (const dirent* fd = ::readdir(descriptors)) {
      char link[PATH_MAX];
      const ssize_t n = ::readlink((fds + "/" + fd->d_name).c_str(), link, sizeof link - 1);
      if (n > 0 && std::string(link, static_cast<size_t>(n)) == target) {
        found = pid;
        break;
      }
    }
    ::closedir(descriptors);
    if (found) break;
  }
  ::closedir(processes);
  return found;
}

}  // namespace

std::string LockFileName(const std::string& device) {
  std::string name = device.starts_with("/dev/") ? device.substr(5) : device;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

std::string DeviceGroup(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  const group* owner = ::getgrgid(info.st_gid);
  return owner != nullptr ? std::string(owner->gr_name) : std::string();
}

PortProblem DiagnosePortProblem(const std::string& device, bool refused_access,
                                const std::string& reason, const PortLookupPaths& paths) {
  PortProblem problem;
  problem.device = device;
  problem.reason = reason;
  struct stat info {};
  if (::stat(device.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    problem.kind = PortProblem::Kind::kNoSuchDevice;
    return problem;
  }
  if (::access(device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
    problem.kind = PortProblem::Kind::kNotAllowed;
    problem.group = DeviceGroup(device);
    return problem;
  }
  // The lock file is taken under the name the program was given (a link, say) and under the
  // device's own name by others.
  for (const std::string& name : {device, RealPath(device)}) {
    for (const std::string& folder : paths.lock_folders) {
      const std::string lock = folder + "/" + LockFileName(name);
      const std::optional<long> pid = LockHolder(lock);
      if (!pid || !ProcessAlive(paths, *pid)) continue;  // none, or left by a dead program
      problem.kind = PortProblem::Kind::kInUse;
      problem.lock_file = lock;
      problem.holder_pid = pid;
      problem.holder_name = ProcessName(paths, *pid);
      return problem;
    }
  }
  if (const std::optional<long> pid = ProcessWithDeviceOpen(paths, RealPath(device))) {
    problem.kind = PortProblem::Kind::kInUse;
    problem.holder_pid = pid;
    problem.holder_name = ProcessName(paths, *pid);
    return problem;
  }
  if (refused_access) problem.kind = PortProblem::Kind::kInUse;
  return problem;
}

}  // namespace atalaya
