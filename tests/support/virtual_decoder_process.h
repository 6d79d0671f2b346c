#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace atalaya {

// The real atalaya-virtual-decoder program behind a pseudo-terminal and a parallel-port socket,
// for tests and benchmarks that talk to it through real ports. What it reports on standard
// error goes to this program's, so a failing test shows it, or nowhere, for a benchmark that
// makes it report every byte; never into a pipe nobody reads, which would stall it once full.
class VirtualDecoderProcess {
 public:
  enum class Reports { kShown, kDropped };

  explicit VirtualDecoderProcess(const QStringList& arguments, Reports reports = Reports::kShown) {
    process_.setProgram(VIRTUAL_DECODER_PATH);
    process_.setArguments(arguments);
    if (reports == Reports::kShown) {
      process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
      process_.setStandardErrorFile(QProcess::nullDevice());
    }
    process_.start();
    // The first line of its output is the device to open, the second its parallel port, the
    // third its stand-in trap routine file.
    if (process_.waitForStarted(5000)) {
      device_ = NextLine();
      lpt_ = NextLine();
      trap_ = NextLine();
    }
  }

  ~VirtualDecoderProcess() { Stop(); }

  const QString& device() const { return device_; }
  // The parallel port as --lpt takes it: "unix:/tmp/…/lpt.sock".
  const QString& lpt() const { return lpt_; }
  // The stand-in trap.bin as its third line names it: "trap:/tmp/…/trap.bin".
  const QString& trap() const { return trap_; }
  bool started() const { return !device_.isEmpty(); }

  // Ends it at once with SIGKILL, as a crash or a pulled cable would: nothing is saved and the
  // kernel closes its side of the pseudo-terminal under whoever holds the other.
  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }

  // Asks it to save its EEPROM and end; returns whether it ended cleanly.
  bool Stop() {
    if (process_.state() == QProcess::NotRunning) return process_.exitCode() == 0;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
      return false;
    }
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }

 private:
  QString NextLine() {
    while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }

  QProcess process_;
  QString device_;
  QString lpt_;
  QString trap_;
};

}  // namespace atalaya
