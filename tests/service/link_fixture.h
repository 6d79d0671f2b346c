#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "core/config/text_table.h"
#include "core/eeprom/eeprom_image.h"
#include "core/service/eeprom_transfer.h"
#include "core/service/service_link.h"
#include "core/service/service_session.h"
#include "sim/service/in_memory_line.h"
#include "sim/service/service_mode_decoder.h"
#include "sim/stepping_clock.h"
#include "support/recording_sinks.h"

namespace atalaya {

struct FakeTimer : ReplyTimer {
  void Arm(int interval_ms) override {
    armed = true;
    interval = interval_ms;
    ++arms;
  }
  void Stop() override { armed = false; }
  bool armed = false;
  int interval = 0;
  int arms = 0;
};

// A service link wired to the virtual decoder, with every sink recording.
struct LinkFixture {
  LinkFixture()
      : channel(decoder),
        session(
            channel, timer, image,
            ServiceSessionSinks{eeprom_log, eeprom_status, terminal, pages, user, texts, clock}),
        link(session.link()),
        transfer(session.eeprom()) {
    transfer.on_finished = [this](TransferOutcome outcome) { outcomes.push_back(outcome); };
    transfer.on_interpret = [this] { ++interpretations; };
  }

  // A healthy exchange leaves the decoder nothing to complain about; a test that sends what a
  // healthy PC never would says so.
  ~LinkFixture() {
    if (!expect_violations) {
      EXPECT_EQ(decoder.violations(), std::vector<std::string>{}) << "protocol violations";
    }
  }
  bool expect_violations = false;

  // Delivers the decoder's next chunk, if it has one.
  void DeliverOne() {
    if (const auto chunk = channel.TakeChunk()) link.OnRxChar(*chunk);
  }

  // Delivers everything the decoder has said, chunk by chunk, until it has nothing more to say.
  void Pump() {
    while (!channel.pending.empty()) DeliverOne();
  }

  // Delivers replies; when the decoder stays silent with the timer armed, lets it fire.
  void RunToEnd() {
    for (int guard = 0; guard < 10000 && transfer.running(); ++guard) {
      if (!channel.pending.empty()) {
        Pump();
      } else if (timer.armed) {
        timer.armed = false;
        link.OnReplyTimeout();
      } else {
        break;
      }
    }
  }

  std::array<uint8_t, 2048> ImageBytes() const {
    std::array<uint8_t, 2048> bytes{};
    for (int address = 0; address < 2048; ++address) {
      bytes[static_cast<size_t>(address)] = static_cast<uint8_t>(
          std::stoi(image.Cell(address / 16 + 1, address % 16 + 1), nullptr, 16));
    }
    return bytes;
  }

  sim::ServiceModeDecoder decoder;
  sim::InMemoryLine channel;
  FakeTimer timer;
  sim::SteppingClock clock;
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
