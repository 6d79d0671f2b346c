#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/lpt/port_io.h"

namespace atalaya {

// A port that passes every access on and writes it down, so a test can read the sequence the
// engine made: "R1" a status read, "W2=0C" a control write of 0C.
class RecordingPortIo : public PortIo {
 public:
  explicit RecordingPortIo(PortIo& port) : port_(port) {}

  std::optional<std::string> Open() override { return port_.Open(); }
  void Close() override { port_.Close(); }
  std::string Describe() const override { return port_.Describe(); }
  std::vector<std::string> TakeNotes() override { return port_.TakeNotes(); }

  uint8_t In(uint16_t offset) override {
    if (recording) trace.push_back("R" + Offset(offset));
    return port_.In(offset);
  }
  void Out(uint16_t offset, uint8_t value) override {
    if (!recording) {
      port_.Out(offset, value);
      return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "=%02X", value);
    trace.push_back("W" + Offset(offset) + text);
    port_.Out(offset, value);
  }

  // The accesses since the last call.
  std::vector<std::string> TakeTrace() {
    std::vector<std::string> taken;
    taken.swap(trace);
    return taken;
  }

  std::vector<std::string> trace;
  // Off for long transfers, whose millions of accesses nobody reads one by one.
  bool recording = true;

 private:
  static std::string Offset(uint16_t offset) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", offset);
    return text;
  }
  PortIo& port_;
};

}  // namespace atalaya
