#include "sim/io/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace atalaya::sim {

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  // Nothing of ours to clean up then: the name may belong to something else (a directory).
  if (fd < 0) return std::string(std::strerror(errno));
  const auto failure = [&temporary](int error) -> std::optional<std::string> {
    ::unlink(temporary.c_str());
    return std::string(std::strerror(error));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return failure(error);
    }
    done += static_cast<size_t>(n);
  }
  // No fsync: the rename protects the file from this program being killed mid-write, which is
  // what happens to a simulator; a disk flush on every EEPROM row would not be worth it.
  // Closing can report the failure of a delayed write, so its result counts.
  if (::close(fd) != 0) return failure(errno);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return failure(errno);
  return std::nullopt;
}

bool MakeTemporaryFolder(std::string& folder) {
  const char* tmp = std::getenv("TMPDIR");
  folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/atalaya-decoder-XXXXXX";
  return ::mkdtemp(folder.data()) != nullptr;
}

}  // namespace atalaya::sim
