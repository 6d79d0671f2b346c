// Why a parallel port cannot be opened, told so a technician can act: a missing device is named,
// a device the user may not open names the group to join (never a superuser's group), a file
// that is no parallel port is refused rather than used, and direct I/O without the right says
// what right it needs. Where the test runs as root, the cases that need an ordinary user run in
// a forked child that has given root up; no case ever reaches a real port.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/config/text_table.h"
#include "platform/lpt/direct_io_port.h"
#include "platform/lpt/ppdev_port.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace atalaya {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr char kNoSuchDevice[] =
    "No existe el dispositivo del puerto paralelo; compruebe que el módulo del núcleo "
    "«parport_pc» está cargado y el nombre del dispositivo. Dispositivo : ";
constexpr char kNoPermission[] = "Su usuario no tiene permiso para usar el puerto paralelo : ";
constexpr char kJoinGroup[] =
    "Añada su usuario al grupo dueño del dispositivo y vuelva a iniciar la sesión :";
constexpr char kAskAdministrator[] =
    "El dispositivo pertenece al sistema; pida al administrador del equipo que le dé acceso.";
constexpr char kNeedsRawIo[] =
    "El acceso directo a los puertos de E/S necesita ejecutar el programa como root o con el "
    "permiso CAP_SYS_RAWIO (sudo setcap cap_sys_rawio+ep PROGRAMA). Dirección : ";
constexpr char kNoDirectIo[] =
    "Este sistema no permite el acceso directo a los puertos de E/S; use ppdev o un socket. "
    "Dirección : ";

// A folder of the test's own that another user may look into, gone with the test.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "atalaya-lpt-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr && ::chmod(name.c_str(), 0755) == 0) path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name, mode_t mode) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file) << "not a port";
    ::chmod(file.c_str(), mode);
    return file;
  }

 private:
  std::string path_;
};

// Runs `attempt` as an ordinary user and returns what it returned: in a child that becomes
// `nobody` when the test runs as root, here otherwise.
std::string AsOrdinaryUser(const std::function<std::string()>& attempt) {
  if (::geteuid() != 0) return attempt();
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      _exit(2);
    }
    const std::string result = attempt();
    const ssize_t written = ::write(pipe_ends[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 3);
  }
  ::close(pipe_ends[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the child failed with status " + std::to_string(status);
  }
  return result;
}

// What Open says, then whether a register access afterwards is refused as a lost port.
std::string OpenThenTouch(PortIo& port) {
  std::string result = port.Open().value_or("opened");
  try {
    port.In(kStatusRegister);
    result += "\nIn returned";
  } catch (const PortLost&) {
    result += "\nIn refused";
  }
  port.Close();
  return result;
}

// The message for this machine: the right to ask for where the kernel has port permissions
// and only refuses them; where it was built without them (some virtual machines) no right would
// help, and the message says what does. Asking to give up a permission never held tells the two
// apart without any right.
std::string ExpectedRefusal(const std::string& address) {
#if defined(__x86_64__) || defined(__i386__)
  if (::ioperm(0x378, 3, 0) == 0) return std::string(kNeedsRawIo) + address;
  if (errno != ENOSYS) return std::string(kNeedsRawIo) + address + "\n" + std::strerror(errno);
#endif
  return std::string(kNoDirectIo) + address;
}

TEST(DirectIoPortTest, WithoutTheRightToPortsItSaysWhichRightAndWhichAddress) {
  struct Case {
    uint16_t base;
    const char* address;
  };
  // Under 0x400 the narrow grant is tried; 0xA068 takes the privilege level instead.
  const Case cases[] = {{0x278, "0x278"}, {0x378, "0x378"}, {0x3BC, "0x3BC"}, {0xA068, "0xA068"}};
  for (const Case& c : cases) {
    const std::string result = AsOrdinaryUser([&] {
      const TextTable texts;
      DirectIoPort port(texts, c.base);
      return OpenThenTouch(port);
    });
    EXPECT_EQ(result, ExpectedRefusal(c.address) + "\nIn refused");
  }
}

TEST(PpdevPortTest, ANodeThatIsNotThereOrIsNoParallelPortIsNamed) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string file = folder.File("parport0", 0600);
  const std::string fake_proc = folder.path() + "/proc";
  struct Case {
    std::string device;
    std::string expected;
  };
  std::vector<Case> cases = {
      {folder.path() + "/parport7", kNoSuchDevice + folder.path() + "/parport7"},
      {file + "/parport0", kNoSuchDevice + file + "/parport0"},
      // Opens, but refuses every ppdev request.
      {file, kNoSuchDevice + file + "\n" + std::strerror(ENOTTY)},
      {"/dev/null", kNoSuchDevice + std::string("/dev/null\n") + std::strerror(ENOTTY)},
  };
  // A ppdev node past the last port number the kernel has: nothing behind it, whether or not the
  // driver is loaded. Only root may make one.
  const std::string node = folder.path() + "/parport16";
  if (::mknod(node.c_str(), S_IFCHR | 0600, ::makedev(99, 16)) == 0) {
    cases.push_back({node, kNoSuchDevice + node});
  }
  const TextTable texts;
  for (const Case& c : cases) {
    PpdevPort port(texts, c.device, fake_proc);
    EXPECT_EQ(OpenThenTouch(port), c.expected + "\nIn refused");
  }
}

TEST(PpdevPortTest, ADeviceTheUserMayNotOpenNamesTheGroupToJoinOrTheAdministrator) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  struct Case {
    const char* group;  // null: a group number with no name
    std::string advice;
  };
  const Case cases[] = {
      {"lp", std::string("\n") + kJoinGroup + "\n  sudo adduser $USER lp"},
      {"dialout", std::string("\n") + kJoinGroup + "\n  sudo adduser $USER dialout"},
      {"root", std::string("\n") + kAskAdministrator},
      {nullptr, ""},
  };
  int tried = 0;
  for (const Case& c : cases) {
    const std::string name = c.group != nullptr ? c.group : "unnamed";
    const group* entry = c.group != nullptr ? ::getgrnam(c.group) : nullptr;
    if (c.group != nullptr && entry == nullptr) continue;  // no such group on this system
    gid_t gid = entry != nullptr ? entry->gr_gid : 54321;
    if (c.group == nullptr) {
      while (::getgrgid(gid) != nullptr) ++gid;
    }
    const std::string device = folder.File("parport-" + name, 0000);
    if (::chown(device.c_str(), static_cast<uid_t>(-1), gid) != 0) continue;  // not ours to give
    ++tried;
    const std::string result = AsOrdinaryUser([&] {
      const TextTable texts;
      PpdevPort port(texts, device, folder.path() + "/proc");
      return OpenThenTouch(port);
    });
    EXPECT_EQ(result, kNoPermission + device + c.advice + "\nIn refused") << name;
  }
  if (tried == 0) GTEST_SKIP() << "this user may not give files to any of the groups";
}

}  // namespace
}  // namespace atalaya
