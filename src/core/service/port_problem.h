#pragma once

#include <optional>
#include <string>

namespace atalaya {

class TextTable;

// Why the serial port could not be opened, as far as the system lets it be told. A technician
// acts differently on each: plug the adapter in, close the other program, or get access.
struct PortProblem {
  enum class Kind {
    kNoSuchDevice,  // nothing at that name
    kInUse,         // another program holds it (its lock file, or an open descriptor)
    kNotAllowed,    // the user may not open the device
    kOther,         // anything else; `reason` has the port library's words
  };
  Kind kind = Kind::kOther;
  std::string device;
  std::string lock_file;           // in use: the lock file naming the holder, when there is one
  std::optional<long> holder_pid;  // in use: the process that holds it, when known
  std::string holder_name;         // its command name, when known
  std::string group;               // not allowed: the group that owns the device, when known
  std::string reason;
};

// Groups whose members may do anything: joining one to reach a port would give away far more
// than the port, so the advice is to ask the administrator instead.
bool IsSuperuserGroup(const std::string& group);

// The message for the user: what happened, to which device, and what to do. Never advises
// joining the superuser's group: a device only root may use needs the administrator instead.
std::string PortProblemMessage(const TextTable& texts, const PortProblem& problem);

// The port's device went away while open (an adapter pulled out, the other end closed).
std::string PortLostMessage(const TextTable& texts, const std::string& device);

// A write the port refused; `reason` is the port library's.
std::string PortWriteMessage(const TextTable& texts, const std::string& device,
                             const std::string& reason);

}  // namespace atalaya
