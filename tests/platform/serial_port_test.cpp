// Why a serial port cannot be opened, told as a technician can act on it: a port held by another
// program is "in use" (with who holds it), not a permission problem; a missing device is named;
// a device the user may not open names the group to join, and never the superuser's.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/config/text_table.h"
#include "gui/main/main_window.h"
#include "gui/test_support.h"
#include "platform/serial/port_diagnosis.h"
#include "platform/serial/qt_serial_port.h"
#include "support/virtual_decoder_process.h"

namespace atalaya {
namespace {

// The error must begin with this text followed by the device name.
constexpr char kInUse[] =
    "El puerto serie está en uso por otro programa; ciérrelo y vuelva a intentarlo. Puerto : ";

// value_or("") makes a successful Open return an empty string, which the retry loop below treats
// as "opened".
std::string OpenError(const std::string& device) {
  const TextTable texts;
  QtSerialPort port(texts);
  port.Apply(SerialLine{device});
  return port.Open().value_or("");
}

TEST(SerialPortProblemTest, APortHeldByAnotherProgramIsInUseNotForbidden) {
  VirtualDecoderProcess decoder({"--silent", "--erased"});
  ASSERT_TRUE(decoder.started());
  // Another program holds the port: the command-line tool waiting for a reply that never comes.
  QProcess holder;
  // The command-line tool is left waiting on the port so that it keeps holding it while the test
  // looks.
  holder.start(ATALAYA_CLI_PATH,
               {"send", "--port", decoder.device(), "--timeout", "20000", "%PR?"});
  ASSERT_TRUE(holder.waitForStarted());
  const std::string device = decoder.device().toStdString();
  const std::string lock = "/" + LockFileName(device);
  // Opening before the holder has made its lock file would not find the port in use. The test
  // therefore waits up to 5000 ms for the lock to appear in any of the three lock folders.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return QFile::exists(QString::fromStdString("/var/lock" + lock)) ||
               QFile::exists(QString::fromStdString("/run/lock" + lock)) ||
               QFile::exists(QString::fromStdString("/tmp" + lock));
      },
      5000));

  const std::string error = OpenError(device);
  EXPECT_TRUE(error.starts_with(kInUse + device)) << error;
  EXPECT_NE(error.find("Lo tiene abierto el proceso : " + std::to_string(holder.processId()) +
                       " (atalaya-cli)"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("Archivo de bloqueo : "), std::string::npos) << error;
  // None of these words may appear, so that a port in use is never presented as a permission
  // problem.
  for (const char* wrong : {"root", "adduser", "permiso", "Permission"}) {
    EXPECT_EQ(error.find(wrong), std::string::npos) << wrong << " in " << error;
  }
  holder.kill();
  holder.waitForFinished();

  // Once the other program is gone the port opens.
  std::string again;
  // Assigning inside the lambda keeps the last error, so a timeout reports why the port still
  // would not open.
  const bool opened = QTest::qWaitFor([&] { return (again = OpenError(device)).empty(); }, 3000);
  EXPECT_TRUE(opened) << again;
}

TEST(SerialPortProblemTest, AHolderWithoutALockFileIsFoundByItsOpenDevice) {
  VirtualDecoderProcess decoder({"--erased"});
  ASSERT_TRUE(decoder.started());
  QProcess holder;
  // exec replaces the shell with sleep, and `<>` opens the device for reading and writing without
  // making a lock file. The holder can then only be found through its open device.
  holder.start("/bin/sh", {"-c", "exec sleep 30 <>" + decoder.device()});
  ASSERT_TRUE(holder.waitForStarted());
  const std::string device = decoder.device().toStdString();
  PortProblem problem;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The check repeats until the holder is named sleep, because before the exec the process
        // holding the device is still the shell.
        problem = DiagnosePortProblem(device, true, "", {{}, "/proc"});
        return problem.holder_name == "sleep";  // the shell has opened the device and gone
      },
      5000));
  EXPECT_EQ(problem.kind, PortProblem::Kind::kInUse);
  EXPECT_EQ(*problem.holder_pid, holder.processId());
  EXPECT_EQ(problem.holder_name, "sleep");
  EXPECT_EQ(problem.lock_file, "");
  holder.kill();
  holder.waitForFinished();
}

TEST(SerialPortProblemTest, AMissingDeviceIsNamedInSpanishAtStartUp) {
  DataFolder data;
  RecordingOperator user;
  // A device that does not exist is configured, so the window should report it at start-up through
  // the recording operator.
  MainWindow window({data.folder(), {}, "/dev/ttyNOPE9", {}}, &user);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user.errors.empty(); }, 2000));
  EXPECT_EQ(user.errors, std::vector<std::string>{
                             "No existe el puerto serie; compruebe el cable o el adaptador y el "
                             "nombre del puerto. Puerto : /dev/ttyNOPE9"});
}

// As a user without rights over the device: a forked child that gives up root, where the test
// runs as root.
std::string DiagnoseAsOtherUser(const std::string& device) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    // Groups and gid have to be dropped before the uid: once the process is no longer root, it may
    // no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
    const TextTable texts;
    const std::string message =
        PortProblemMessage(texts, DiagnosePortProblem(device, true, "Permission denied"));
    const ssize_t written = ::write(pipe_ends[1], message.data(), message.size());
    _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 3);
  }
  ::close(pipe_ends[1]);
  std::string message;
  char buffer[512];
  // The parent reads until end of file, which comes once the child has exited and closed its write
  // end. A child that could not drop root writes nothing, so the returned empty message fails the
  // comparison.
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return message;
}

TEST(SerialPortProblemTest, ADeviceTheUserMayNotOpenNamesItsGroupButNeverRoot) {
  // Only root may give the files away with chown and then become a user without rights over them.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to stand in for a user without rights";
  const group* dialout = ::getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no dialout group on this system";
  QTemporaryDir dir;
  // The folder is opened up with 0755 so that the child running as user 65534 can reach the files
  // inside it.
  ASSERT_TRUE(::chmod(dir.path().toLocal8Bit().constData(), 0755) == 0);
  struct Case {
    const char* name;
    gid_t group;
    std::string expected_tail;
  };
  const TextTable texts;
  const Case cases[] = {
      {"ttyUSB7", dialout->gr_gid,
       "\nAñada su usuario al grupo dueño del dispositivo y vuelva a iniciar la sesión :\n"
       "  sudo adduser $USER dialout"},
      {"ttyS7", 0,
       "\nEl dispositivo pertenece al sistema; pida al administrador del equipo que le dé "
       "acceso."},
  };
  for (const Case& c : cases) {
    const std::string device = (dir.path() + "/" + c.name).toStdString();
    QFile file(QString::fromStdString(device));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // With owner root and mode 0660, user 65534 without groups has no access. The group decides
    // the advice: dialout gives an adduser line, and group 0 gives the request to the
    // administrator.
    ASSERT_EQ(::chown(device.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
    // The diagnosis is given the system's "Permission denied" text as the reason the open failed.
    EXPECT_EQ(DiagnoseAsOtherUser(device),
              "Su usuario no tiene permiso para usar el puerto serie : " + device + c.expected_tail)
        << c.name;
  }
}

}  // namespace
}  // namespace atalaya
