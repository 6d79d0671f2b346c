#pragma once

#include "core/config/text_table.h"
#include "core/lpt/parallel_port.h"
#include "sim/lpt/parallel_peripheral.h"
#include "sim/lpt/virtual_port_io.h"
#include "sim/state/decoder_state.h"
#include "sim/stepping_clock.h"
#include "support/recording_port_io.h"
#include "support/recording_sinks.h"

namespace atalaya {

// Delays as a fresh settings file gives them, so the tests see the waits a user gets.
inline LptDelays TestDelays() {
  LptDelays d;
  d.busy_ms = 300;
  d.strobe_cycles = 10;
  d.negotiation1_cycles = 10;
  d.negotiation2_ms = 500;
  d.negotiation3_ms = 500;
  d.negotiation4_cycles = 10;
  d.opening1_ms = 100;
  d.opening2_ms = 100;
  d.closing1_ms = 500;
  d.closing2_ms = 500;
  d.start_ms = 1000;
  d.verification_ms = 1000;
  d.between_bytes_cycles = 0;
  return d;
}

// The PC's parallel port wired to the virtual decoder's peripheral in this program, every
// access recorded, on a clock that moves 1 ms each time it is read: a 500 ms wait is 500 looks
// and no real time.
struct PortRig {
  explicit PortRig(sim::LptFaultPlan plan = {})
      : peripheral(state, plan),
        virtual_port(peripheral),
        io(virtual_port),
        port(io, clock, delays, user, texts) {
    io.Open();
  }

  sim::DecoderState state;
  sim::ParallelPeripheral peripheral;
  sim::VirtualPortIo virtual_port;
  RecordingPortIo io;
  sim::SteppingClock clock{1000, 1, 1};
  LptDelays delays = TestDelays();
  RecordingUser user;
  TextTable texts;
  ParallelPort port;
};

}  // namespace atalaya
