#include "sim/state/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "sim/io/file_writer.h"

namespace atalaya::sim {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Closes the descriptor on every way out of the loader.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> LoadImageFile(const std::string& path, size_t size,
                                         const std::string& what, std::string& bytes) {
  const std::string named = "archivo " + what + " " + path;
  // Not blocking, so a pipe put in the file's place cannot hang the open; the type check below
  // then refuses it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno == ENOENT) return "No existe el " + named;
    return "No se puede abrir el " + named + ": " + ErrnoText(errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return "No se puede leer el " + named + ": " + ErrnoText(errno);
  }
  if (!S_ISREG(info.st_mode)) return "No es un archivo normal: " + path;
  if (static_cast<uint64_t>(info.st_size) != size) {
    return "El " + named + " tiene " + std::to_string(info.st_size) +
           " bytes; debe tener exactamente " + std::to_string(size) + ".";
  }

  // Read into a copy so a file cut short while being read leaves the caller's data alone.
  std::string read(size, '\0');
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(file.get(), read.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "No se puede leer el " + named + ": " + ErrnoText(errno);
    if (n == 0) return "El " + named + " se ha acortado mientras se leía.";
    done += static_cast<size_t>(n);
  }
  bytes = std::move(read);
  return std::nullopt;
}

std::optional<std::string> SaveImageFile(const std::string& path, const std::string& what,
                                         std::string_view bytes) {
  if (const std::optional<std::string> error = ReplaceFile(path, bytes)) {
    return "No se ha podido guardar el archivo " + what + " " + path + ": " + *error;
  }
  return std::nullopt;
}

}  // namespace atalaya::sim
