#include "platform/serial/qt_serial_port.h"

#include <QSerialPortInfo>
#include <array>

#include "core/service/port_problem.h"
#include "platform/serial/port_diagnosis.h"

namespace atalaya {
namespace {

constexpr std::array<QSerialPort::DataBits, 3> kDataBitValues = {
    QSerialPort::Data6, QSerialPort::Data7, QSerialPort::Data8};
constexpr std::array<QSerialPort::FlowControl, 3> kFlowValues = {
    QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl};
constexpr std::array<QSerialPort::Parity, 5> kParityValues = {
    QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity, QSerialPort::MarkParity,
    QSerialPort::SpaceParity};
constexpr std::array<QSerialPort::StopBits, 2> kStopValues = {QSerialPort::OneStop,
                                                              QSerialPort::TwoStop};
// The decoder's replies are short; the buffers only need to hold a few of them.
constexpr qint64 kBufferSize = 2048;

template <typename Array, typename Value>
void Choose(const Array& values, int position, Value& target) {
  if (position >= 0 && position < static_cast<int>(values.size())) {
    target = values[static_cast<size_t>(position)];
  }
}

}  // namespace

QtSerialPort::QtSerialPort(const TextTable& texts, QObject* parent)
    : QObject(parent), texts_(texts) {
  port_.setReadBufferSize(kBufferSize);
  connect(&port_, &QSerialPort::readyRead, this, [this] {
    const QByteArray bytes = port_.readAll();
    if (on_received && !bytes.isEmpty()) {
      on_received(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
  });
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialPort::OnPortError);
}

void QtSerialPort::OnPortError(QSerialPort::SerialPortError error) {
  // A device that is gone fails every read and write, and the port library says so again on
  // every turn of the event loop for as long as the port stays open (as a resource error, or as
  // a read error when the read found the end of the line); closing it ends that. A task waiting
  // for a reply then ends at its time-out, as with a silent decoder.
  const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                    error == QSerialPort::WriteError;
  if (!lost || !port_.isOpen()) return;
  const std::string message = PortLostMessage(texts_, DevicePath());
  port_.close();
  port_.clearError();
  lost_ = true;
  if (on_lost) on_lost(message);
}

std::string QtSerialPort::DevicePath() const {
  const QString listed = QSerialPortInfo(port_).systemLocation();
  if (!listed.isEmpty()) return listed.toStdString();
  // A device the system does not list (a pseudo-terminal, say): the port library takes a name
  // without a folder as one in /dev.
  const QString name = port_.portName();
  return (name.startsWith('/') ? name : "/dev/" + name).toStdString();
}

void QtSerialPort::Apply(const SerialLine& line) {
  Choose(kBaudRates, line.baud, baud_);
  Choose(kDataBitValues, line.data_bits, data_bits_);
  Choose(kFlowValues, line.flow_control, flow_);
  Choose(kParityValues, line.parity, parity_);
  Choose(kStopValues, line.stop_bits, stop_bits_);
  ApplyLineSettings();

  if (line.device.empty()) return;
  const QString name = QString::fromStdString(line.device);
  if (name == port_.portName() || name == QSerialPortInfo(port_).systemLocation()) return;
  const bool was_open = port_.isOpen();
  if (was_open) port_.close();
  port_.setPortName(name);
  if (was_open && OpenDevice()) ApplyLineSettings();
}

bool QtSerialPort::OpenDevice() {
  // The port library applies the line settings as part of opening and fails the open when the
  // device refuses one; a pseudo-terminal refuses 7 data bits, at least after a program that
  // held it ended without putting its settings back. So the device is opened with settings any
  // line takes, and the chosen ones are applied one by one once it is open.
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  return port_.open(QIODevice::ReadWrite);
}

void QtSerialPort::ApplyLineSettings() {
  // Each setting is taken on its own: one the device refuses does not hold back the others.
  port_.setBaudRate(baud_);
  port_.setDataBits(data_bits_);
  port_.setParity(parity_);
  port_.setStopBits(stop_bits_);
  port_.setFlowControl(flow_);
  if (port_.isOpen()) {
    port_.setDataTerminalReady(true);
    if (flow_ != QSerialPort::HardwareControl) port_.setRequestToSend(false);
  }
  port_.clearError();
}

std::optional<std::string> QtSerialPort::Open() {
  if (port_.isOpen()) return std::nullopt;
  if (!OpenDevice()) {
    const QSerialPort::SerialPortError error = port_.error();
    // The port library says "permission" both when the device is locked by another program and
    // when the user may not open it; the system tells the two apart.
    const bool refused = error == QSerialPort::PermissionError || error == QSerialPort::OpenError;
    const PortProblem problem =
        DiagnosePortProblem(DevicePath(), refused, port_.errorString().toStdString());
    port_.clearError();
    return PortProblemMessage(texts_, problem);
  }
  ApplyLineSettings();
  return std::nullopt;
}

std::optional<std::string> QtSerialPort::Write(std::string_view bytes) {
  // The port closed when its device went away: the device may be back by now.
  if (lost_ && !port_.isOpen()) {
    if (std::optional<std::string> error = Open()) return error;
    lost_ = false;
  }
  const qint64 written = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) {
    const std::string error =
        PortWriteMessage(texts_, DevicePath(), port_.errorString().toStdString());
    port_.clearError();
    return error;
  }
  return std::nullopt;
}

void FeedLink(QtSerialPort& port, QtReplyTimer& timer, ServiceLink& link) {
  port.on_received = [&link](std::string_view bytes) { link.OnRxChar(bytes); };
  timer.on_timeout = [&link] { link.OnReplyTimeout(); };
}

}  // namespace atalaya
