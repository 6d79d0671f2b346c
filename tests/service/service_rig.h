#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/config/text_table.h"
#include "core/eeprom/eeprom_image.h"
#include "core/service/eeprom_transfer.h"
#include "core/service/service_link.h"
#include "core/service/service_session.h"
#include "sim/service/service_mode_decoder.h"
#include "support/recording_sinks.h"

namespace atalaya {

// One way for the PC side to reach the virtual decoder's service mode: in the same program, or
// over a real serial port. A scenario written against a ServiceRig runs on every line.
class ServiceLine {
 public:
  virtual ~ServiceLine() = default;
  virtual SerialChannel& channel() = 0;
  virtual ReplyTimer& timer() = 0;
  virtual Clock& clock() = 0;
  // Hands what arrives on the line and the timer's expiry to `link`.
  virtual void Attach(ServiceLink& link) = 0;
  // The decoder serves the line from here on; its fault plan and EEPROM are set before.
  virtual void StartDecoder() {}
  // Nothing more is served, and the decoder's state may be read by the test.
  virtual void StopDecoder() {}
  // Delivers replies and time-outs until `done` answers true or nothing more can come.
  virtual void RunUntil(const std::function<bool()>& done) = 0;
};

using ServiceLineFactory = std::function<std::unique_ptr<ServiceLine>(sim::ServiceModeDecoder&)>;

// Keeps every write the PC makes, as sent, whatever the line underneath.
class RecordingChannel : public SerialChannel {
 public:
  explicit RecordingChannel(SerialChannel& line) : line_(line) {}
  std::optional<std::string> Write(std::string_view bytes) override {
    written.emplace_back(bytes);
    return line_.Write(bytes);
  }
  std::vector<std::string> written;

 private:
  SerialChannel& line_;
};

// A recognisable EEPROM: byte i holds (i * 7 + 3) mod 256.
inline void FillDecoderPattern(sim::ServiceModeDecoder& decoder) {
  for (size_t i = 0; i < decoder.eeprom().size(); ++i) {
    decoder.eeprom()[i] = static_cast<uint8_t>(i * 7 + 3);
  }
}

// The service session wired to a virtual decoder over one line, with every sink recording.
struct ServiceRig {
  explicit ServiceRig(const ServiceLineFactory& make_line)
      : line(make_line(decoder)),
        recorder(line->channel()),
        session(recorder, line->timer(), image,
                ServiceSessionSinks{eeprom_log, eeprom_status, terminal, pages, user, texts,
                                    line->clock()}),
        link(session.link()),
        transfer(session.eeprom()) {
    line->Attach(link);
    transfer.on_finished = [this](TransferOutcome outcome) { outcomes.push_back(outcome); };
    transfer.on_interpret = [this] { ++interpretations; };
  }

  // A healthy exchange leaves the decoder nothing to complain about; a test that sends what a
  // healthy PC never would says so.
  ~ServiceRig() {
    line->StopDecoder();
    if (!expect_violations) {
      EXPECT_EQ(decoder.violations(), std::vector<std::string>{}) << "protocol violations";
    }
  }

  // Lets the decoder serve and starts a transfer, as the pages' buttons do.
  bool Start(TransferKind kind, TransferRange range, int selected_row) {
    line->StartDecoder();
    return transfer.Start(kind, range, selected_row);
  }

  // The decoder's EEPROM as it stands; the decoder stops serving until the next Start.
  const sim::Eeprom& DecoderEeprom() {
    line->StopDecoder();
    return decoder.eeprom();
  }

  void RunToEnd() {
    line->RunUntil([this] { return !transfer.running(); });
  }

  std::array<uint8_t, 2048> ImageBytes() const {
    std::array<uint8_t, 2048> bytes{};
    for (int address = 0; address < 2048; ++address) {
      bytes[static_cast<size_t>(address)] = static_cast<uint8_t>(
          std::stoi(image.Cell(address / 16 + 1, address % 16 + 1), nullptr, 16));
    }
    return bytes;
  }

  bool expect_violations = false;
  sim::ServiceModeDecoder decoder;
  std::unique_ptr<ServiceLine> line;
  RecordingChannel recorder;  // every write of the PC
  RecordingLog eeprom_log, terminal;
  RecordingStatus eeprom_status;
  RecordingPages pages;
  RecordingUser user;
  TextTable texts;
  EepromImage image;
  ServiceSession session;
  ServiceLink& link;
  EepromTransfer& transfer;
  std::vector<TransferOutcome> outcomes;
  int interpretations = 0;
};

}  // namespace atalaya
