/*
 * Picks and builds the parallel-port backend. DefaultLptTarget scans the kernel's parport entries
 * under /proc in number order and compares each port's base-addr with the wanted base. It returns
 * the first match whose /dev node exists as a ppdev target, and otherwise falls back to direct I/O
 * at that base. MakePortIo turns any LptTarget into the matching backend, not yet open, and hands
 * ppdev the /proc root.
 */
#include "platform/lpt/port_choice.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/lpt/direct_io_port.h"
#include "platform/lpt/ppdev_port.h"
#include "platform/lpt/socket_port.h"

namespace atalaya {
namespace {

constexpr std::string_view kPortPrefix = "parport";

// The numbers N of the "parportN" entries in `folder`, in increasing order.
std::vector<unsigned> PortNumbers(const std::string& folder) {
  std::vector<unsigned> numbers;
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return numbers;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    // Skips ".", "..", unrelated names and a bare "parport"; the end check below refuses names
    // such as "parport0a".
    if (!name.starts_with(kPortPrefix) || name.size() == kPortPrefix.size()) continue;
    unsigned number = 0;
    const char* end = name.data() + name.size();
    const auto result = std::from_chars(name.data() + kPortPrefix.size(), end, number);
    if (result.ec == std::errc() && result.ptr == end) numbers.push_back(number);
  }
  ::closedir(entries);
  // readdir gives entries in no set order; sorting numerically makes the lowest-numbered match
  // win, with "parport2" before "parport10".
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The kernel writes "base<TAB>base_hi" in decimal; the first number is the port's base. Anything
// that does not start with a whole number reads as no base.
std::optional<unsigned long> FirstNumber(const std::string& path) {
  // A missing or unreadable file gives an empty text, which from_chars refuses, so it reads as no
  // base.
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  unsigned long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data() + start, end, value);
  if (result.ec != std::errc()) return std::nullopt;
  // The number must end at whitespace or at the end of the text: "888\t2936\n" gives 888, "888x"
  // gives nothing.
  if (result.ptr != end && !std::isspace(static_cast<unsigned char>(*result.ptr))) {
    return std::nullopt;
  }
  return value;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

LptTarget DefaultLptTarget(uint16_t base, const LptLookupPaths& paths) {
  const std::string folder = paths.proc + "/sys/dev/parport";
  for (const unsigned number : PortNumbers(folder)) {
    const std::string name = std::string(kPortPrefix) + std::to_string(number);
    // The optional equals base only when it holds that value, so a port without a readable base
    // never matches; base 0x378 matches the decimal 888 the kernel writes.
    if (FirstNumber(folder + "/" + name + "/base-addr") != base) continue;
    const std::string device = paths.dev + "/" + name;
    if (!Exists(device)) continue;  // the port is there, but not its ppdev node
    LptTarget target;
    target.kind = LptTarget::Kind::kPpdev;
    target.path = device;
    return target;
  }
  LptTarget target;
  target.kind = LptTarget::Kind::kDirectIo;
  target.base = base;
  return target;
}

std::unique_ptr<PortIo> MakePortIo(const LptTarget& target, const TextTable& texts,
                                   const LptLookupPaths& paths) {
  // Both socket kinds share one backend, which is given the whole target.
  switch (target.kind) {
    case LptTarget::Kind::kPpdev:
      return std::make_unique<PpdevPort>(texts, target.path, paths.proc);
    case LptTarget::Kind::kDirectIo:
      return std::make_unique<DirectIoPort>(texts, target.base);
    case LptTarget::Kind::kUnixSocket:
    case LptTarget::Kind::kTcpSocket:
      return std::make_unique<SocketPort>(texts, target);
  }
  // Only for a kind outside the enumerators; the caller then gets a null pointer.
  return nullptr;
}

}  // namespace atalaya
