#include "sim/state/eeprom_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::optional<std::string> LoadEepromFile(const std::string& path, Eeprom& eeprom) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return "No existe el archivo de EEPROM " + path;
    return "No se puede abrir el archivo de EEPROM " + path + ": " + ErrnoText(errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return "No se puede leer el archivo de EEPROM " + path + ": " + ErrnoText(errno);
  }
  if (!S_ISREG(info.st_mode)) return "No es un archivo normal: " + path;
  if (static_cast<uint64_t>(info.st_size) != kEepromSize) {
    return "El archivo de EEPROM " + path + " tiene " + std::to_string(info.st_size) +
           " bytes; debe tener exactamente " + std::to_string(kEepromSize) + ".";
  }

  // Read into a copy so a file cut short while being read leaves the caller's data alone.
  Eeprom read{};
  size_t done = 0;
  while (done < read.size()) {
    const ssize_t n = ::read(file.get(), read.data() + done, read.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "No se puede leer el archivo de EEPROM " + path + ": " + ErrnoText(errno);
    if (n == 0) {
      return "El archivo de EEPROM " + path + " se ha acortado mientras se leía.";
    }
    done += static_cast<size_t>(n);
  }
  eeprom = read;
  return std::nullopt;
}

std::optional<std::string> SaveEepromFile(const std::string& path, const Eeprom& eeprom) {
  const std::string_view bytes(reinterpret_cast<const char*>(eeprom.data()), eeprom.size());
  if (const std::optional<std::string> error = ReplaceFile(path, bytes)) {
    return "No se ha podido guardar el archivo de EEPROM " + path + ": " + *error;
  }
  return std::nullopt;
}

}  // namespace atalaya::sim
