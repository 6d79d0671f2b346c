#pragma once

#include <QObject>
#include <QSerialPort>
#include <functional>
#include <optional>
#include <string>

#include "core/config/text_table.h"
#include "core/service/serial_channel.h"
#include "core/service/serial_line.h"
#include "core/service/service_link.h"
#include "platform/serial/qt_reply_timer.h"

namespace atalaya {

// The decoder's serial port through QSerialPort. Received bytes are handed to `on_received` as
// they arrive, on the thread that owns the port.
class QtSerialPort : public QObject, public SerialChannel {
 public:
  // Messages come from `texts`, which must outlive the port.
  explicit QtSerialPort(const TextTable& texts, QObject* parent = nullptr);

  std::function<void(std::string_view bytes)> on_received;
  // Called once when the device goes away under the open port (an adapter pulled out, the other
  // side of a pseudo-terminal closed), with a message naming the device. The port is closed by
  // then; the next write opens it again, as the device may be back.
  std::function<void(std::string message)> on_lost;

  // Hands the device, speed, data bits, flow control, parity and stop bits to the port; a list
  // position outside its list leaves that property as it was, an empty device the device. A new
  // device on an open port closes it and opens the new one. A pseudo-terminal refuses some
  // settings (7 data bits, DTR); the port works on without them, as the peer is not a real line.
  void Apply(const SerialLine& line);
  // Opens the port with the applied name; on failure returns a message that names the device
  // and tells what stands in the way: no such device, another program holding it, or no
  // permission (with the group to join).
  std::optional<std::string> Open();
  bool IsOpen() const { return port_.isOpen(); }
  // The data bits and parity last applied. A pseudo-terminal keeps neither (its kernel side is
  // always 8 bits without parity), so these say what a real line would be set to.
  QSerialPort::DataBits data_bits() const { return data_bits_; }
  QSerialPort::Parity parity() const { return parity_; }
  QString name() const { return port_.portName(); }

  std::optional<std::string> Write(std::string_view bytes) override;

 private:
  bool OpenDevice();
  void ApplyLineSettings();
  std::string DevicePath() const;
  void OnPortError(QSerialPort::SerialPortError error);

  const TextTable& texts_;
  QSerialPort port_;
  bool lost_ = false;
  QSerialPort::DataBits data_bits_ = QSerialPort::Data7;
  QSerialPort::Parity parity_ = QSerialPort::OddParity;
  QSerialPort::StopBits stop_bits_ = QSerialPort::OneStop;
  QSerialPort::FlowControl flow_ = QSerialPort::SoftwareControl;
  qint32 baud_ = 9600;
};

// Hands what the port receives and the timer's expiry to the link.
void FeedLink(QtSerialPort& port, QtReplyTimer& timer, ServiceLink& link);

}  // namespace atalaya
