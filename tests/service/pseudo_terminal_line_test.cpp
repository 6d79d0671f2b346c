// The EEPROM scenarios over a real serial port: the virtual decoder serves a pseudo-terminal
// from a thread of this program, and the PC side opens it with the port the window uses, its
// reply timer and the machine's clock.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/service/serial_line.h"
#include "platform/serial/qt_reply_timer.h"
#include "platform/serial/qt_serial_port.h"
#include "platform/steady_clock.h"
#include "service/eeprom_scenarios.h"
#include "sim/io/serial_server.h"
#include "sim/io/server_loop.h"

namespace atalaya {
namespace {

// Long enough that a loaded machine still answers in time, short enough that the scenarios
// where the decoder never answers end quickly.
constexpr int kReplyIntervalMs = 1500;
// However a scenario ends, it ends well before this.
constexpr int kScenarioLimitMs = 60000;

// The port's notifications and the timer need an event loop of this program.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "atalaya_service_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

class PseudoTerminalServiceLine : public ServiceLine {
 public:
  explicit PseudoTerminalServiceLine(sim::ServiceModeDecoder& decoder)
      : server_(decoder), port_(texts_) {
    EnsureApplication();
    if (const std::optional<std::string> error = server_.Open()) {
      ADD_FAILURE() << *error;
      return;
    }
    SerialLine line;
    line.device = server_.device();
    port_.Apply(line);
    if (const std::optional<std::string> error = port_.Open()) ADD_FAILURE() << *error;
  }
  ~PseudoTerminalServiceLine() override { StopDecoder(); }

  SerialChannel& channel() override { return port_; }
  ReplyTimer& timer() override { return timer_; }
  Clock& clock() override { return clock_; }

  void Attach(ServiceLink& link) override {
    FeedLink(port_, timer_, link);
    link.set_reply_interval_ms(kReplyIntervalMs);
  }

  void StartDecoder() override {
    if (serving_.joinable()) return;
    stop_ = false;
    serving_ = std::thread([this] {
      sim::ServerLoop loop;
      loop.Watch(server_.descriptor(), [this](short revents) { server_.Serve(revents); });
      loop.Run([this] { return stop_.load(); }, 10);
    });
  }

  void StopDecoder() override {
    if (!serving_.joinable()) return;
    stop_ = true;
    serving_.join();
  }

  // Waits for the port and the timer rather than polling, so each reply is taken as it comes;
  // a short wake-up keeps the limit honoured when nothing happens at all.
  void RunUntil(const std::function<bool()>& done) override {
    QTimer wake;
    wake.start(20);
    const QDeadlineTimer limit(kScenarioLimitMs);
    while (!done() && !limit.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_TRUE(done()) << "still running after " << kScenarioLimitMs << " ms";
  }

 private:
  TextTable texts_;
  sim::SerialServer server_;
  QtSerialPort port_;
  QtReplyTimer timer_;
  SteadyClock clock_;
  std::thread serving_;
  std::atomic<bool> stop_ = false;
};

INSTANTIATE_TEST_SUITE_P(PseudoTerminal, EepromScenarios,
                         ::testing::Values(NamedLine{
                             "PseudoTerminal",
                             [](sim::ServiceModeDecoder& decoder) -> std::unique_ptr<ServiceLine> {
                               return std::make_unique<PseudoTerminalServiceLine>(decoder);
                             }}),
                         LineName);

}  // namespace
}  // namespace atalaya
