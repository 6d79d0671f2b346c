#pragma once

#include <string>
#include <vector>

#include "core/service/port_problem.h"

namespace atalaya {

// Where a Linux system keeps what tells who holds a serial device. Tests point these at trees
// of their own.
struct PortLookupPaths {
  // The folders where serial programs (the port library among them) leave "LCK..name" files.
  std::vector<std::string> lock_folders = {"/var/lock",        "/run/lock",        "/etc/locks",
                                           "/var/spool/locks", "/var/spool/uucp",  "/tmp",
                                           "/var/tmp",         "/var/lock/lockdev"};
  std::string proc = "/proc";
};

// Tells why `device` could not be opened: it does not exist, this user may not open it, or
// another program holds it (found by its lock file, then by the processes' open descriptors).
// `refused_access` says the port library saw the device but was refused it, which without any
// other sign means another program holds it exclusively. `reason` is kept for anything else.
PortProblem DiagnosePortProblem(const std::string& device, bool refused_access,
                                const std::string& reason, const PortLookupPaths& paths = {});

// The name of the lock file a serial program takes for `device`: "LCK.." and the path after
// "/dev/", with every "/" turned into "_".
std::string LockFileName(const std::string& device);

// The Unix group that owns a device node; empty when it cannot be told.
std::string DeviceGroup(const std::string& path);

}  // namespace atalaya
