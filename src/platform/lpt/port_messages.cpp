/*
 * Builds the user's text for parallel-port failures from the text table, adding the system's
 * wording for the error number or advice based on the group that owns the device.
 */
#include "platform/lpt/port_messages.h"

#include <cstring>

#include "core/config/text_table.h"
#include "core/service/port_problem.h"
#include "platform/serial/port_diagnosis.h"

namespace atalaya {
std::string SystemReason(int error) { return std::strerror(error); }

std::string LptPermissionMessage(const TextTable& texts, const std::string& device) {
  std::string message = texts.Text(ExtraText::kLptPermission) + " " + device;
  const std::string group = DeviceGroup(device);
  // With no known group only the first line is given; a superuser group gets the
  // ask-the-administrator line instead of a join command.
  if (group.empty()) return message;
  if (IsSuperuserGroup(group)) return message + "\n" + texts.Text(ExtraText::kPortAskAdministrator);
  return message + "\n" + texts.Text(ExtraText::kPortJoinGroup) + "\n  sudo adduser $USER " + group;
}

std::string LptLostMessage(const TextTable& texts, const std::string& where, int error) {
  std::string message = texts.Text(ExtraText::kLptLost) + " " + where;
  // Error 0 adds no second line.
  if (error != 0) message += "\n" + SystemReason(error);
  return message;
}

}  // namespace atalaya
