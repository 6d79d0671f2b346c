/*
 * Builds the text shown to the user for a port that could not be opened, was lost or could not be
 * written. Each message is a text-table entry plus the device name, and each detail the
 * PortProblem carries adds its own line only when present.
 */
#include "core/service/port_problem.h"

#include "core/config/text_table.h"

namespace atalaya {
bool IsSuperuserGroup(const std::string& group) {
  // Exact, case-sensitive names; any other group is treated as one the user can join.
  return group == "root" || group == "wheel" || group == "sudo" || group == "adm";
}

std::string PortProblemMessage(const TextTable& texts, const PortProblem& problem) {
  const std::string device = " " + problem.device;
  switch (problem.kind) {
    case PortProblem::Kind::kNoSuchDevice:
      return texts.Text(ExtraText::kPortNoSuchDevice) + device;
    case PortProblem::Kind::kInUse: {
      std::string message = texts.Text(ExtraText::kPortInUse) + device;
      // The holder's process id, and its name when known, go on a second line, and the lock file
      // on another.
      if (problem.holder_pid) {
        message +=
            "\n" + texts.Text(ExtraText::kPortHeldBy) + " " + std::to_string(*problem.holder_pid);
        if (!problem.holder_name.empty()) message += " (" + problem.holder_name + ")";
      }
      if (!problem.lock_file.empty()) {
        message += "\n" + texts.Text(ExtraText::kPortLockFile) + " " + problem.lock_file;
      }
      return message;
    }
    case PortProblem::Kind::kNotAllowed: {
      std::string message = texts.Text(ExtraText::kSerialPermission) + device;
      // Without a group name, only the first line is given.
      if (problem.group.empty()) return message;
      if (IsSuperuserGroup(problem.group)) {
        return message + "\n" + texts.Text(ExtraText::kPortAskAdministrator);
      }
      // For any other group, the message ends with the adduser command that joins it, on its own
      // indented line.
      return message + "\n" + texts.Text(ExtraText::kPortJoinGroup) + "\n  sudo adduser $USER " +
             problem.group;
    }
    // kOther, like any kind not listed, falls through to the general message, with the reason on
    // its own line when there is one.
    case PortProblem::Kind::kOther:
      break;
  }
  std::string message = texts.Text(ExtraText::kPortNotOpened) + device;
  if (!problem.reason.empty()) message += "\n" + problem.reason;
  return message;
}

// The lost-port text followed by a space and the device name.
std::string PortLostMessage(const TextTable& texts, const std::string& device) {
  return texts.Text(ExtraText::kPortLost) + " " + device;
}

std::string PortWriteMessage(const TextTable& texts, const std::string& device,
                             const std::string& reason) {
  std::string message = texts.Text(ExtraText::kPortNotWritten) + " " + device;
  // The reason, when present, goes on its own line after the device.
  if (!reason.empty()) message += "\n" + reason;
  return message;
}

}  // namespace atalaya
