#pragma once

#include <string>

#include "core/config/settings.h"

namespace atalaya {

// What the serial port is opened with: the device and the line's parameters, each as its
// position in the configuration page's list (kBaudRates, kDataBits; parity none, even, odd,
// mark, space; stop bits 1, 2; flow none, software, hardware). A position outside its list
// leaves that parameter as it was.
struct SerialLine {
  std::string device;    // empty: no port chosen
  int baud = 6;          // 9600
  int data_bits = 1;     // 7
  int parity = 2;        // odd
  int stop_bits = 0;     // 1
  int flow_control = 1;  // software
};

// The line the settings choose: the port at the chosen position of the port list.
inline SerialLine SerialLineOf(const Settings& settings) {
  SerialLine line;
  if (settings.port >= 0 && settings.port < static_cast<int>(settings.serial_ports.size())) {
    line.device = settings.serial_ports[static_cast<size_t>(settings.port)];
  }
  line.baud = settings.baud;
  line.data_bits = settings.data_bits;
  line.parity = settings.parity;
  line.stop_bits = settings.stop_bits;
  line.flow_control = settings.flow_control;
  return line;
}

}  // namespace atalaya
