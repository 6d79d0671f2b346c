#pragma once

#include <memory>

#include "service/service_rig.h"
#include "sim/service/in_memory_line.h"
#include "sim/stepping_clock.h"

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

// The decoder in the same program: replies wait until delivered, the timer fires only when the
// test lets it, and time moves on a stepping clock, so every step can be watched.
class InMemoryServiceLine : public ServiceLine {
 public:
  explicit InMemoryServiceLine(sim::ServiceModeDecoder& decoder)
      : line(decoder), decoder_(decoder) {}

  SerialChannel& channel() override { return line; }
  ReplyTimer& timer() override { return fake_timer; }
  Clock& clock() override { return stepping_clock; }
  void Attach(ServiceLink& link) override { link_ = &link; }

  // Delivers the decoder's next chunk, if it has one.
  void DeliverOne() {
    if (const auto chunk = line.TakeChunk()) link_->OnRxChar(*chunk);
  }

  // Delivers everything the decoder has said, chunk by chunk, until it has nothing more to say.
  void Pump() {
    while (!line.pending.empty()) DeliverOne();
  }

  // Delivers replies, and the lines the decoder says of its own accord; when the decoder stays
  // silent with the timer armed, lets it fire.
  void RunUntil(const std::function<bool()>& done) override {
    for (int guard = 0; guard < 10000 && !done(); ++guard) {
      for (std::string& own : decoder_.TakeOwnLines()) line.pending.push_back(std::move(own));
      if (!line.pending.empty()) {
        Pump();
      } else if (fake_timer.armed) {
        fake_timer.armed = false;
        link_->OnReplyTimeout();
      } else {
        break;
      }
    }
  }

  sim::InMemoryLine line;
  FakeTimer fake_timer;
  sim::SteppingClock stepping_clock;

 private:
  sim::ServiceModeDecoder& decoder_;
  ServiceLink* link_ = nullptr;
};

inline std::unique_ptr<ServiceLine> MakeInMemoryLine(sim::ServiceModeDecoder& decoder) {
  return std::make_unique<InMemoryServiceLine>(decoder);
}

// The in-memory rig with its line's parts at hand, for tests of single steps.
struct LinkFixture : ServiceRig {
  LinkFixture()
      : ServiceRig(MakeInMemoryLine),
        memory(static_cast<InMemoryServiceLine&>(*line)),
        channel(memory.line),
        timer(memory.fake_timer) {}

  void DeliverOne() { memory.DeliverOne(); }
  void Pump() { memory.Pump(); }

  InMemoryServiceLine& memory;
  sim::InMemoryLine& channel;  // what the decoder has yet to deliver, and every write
  FakeTimer& timer;
};

}  // namespace atalaya
