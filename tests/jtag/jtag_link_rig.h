#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config/text_table.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/jtag_cable.h"
#include "core/jtag/jtag_operations.h"
#include "sim/jtag/jtag_tap.h"
#include "sim/lpt/decoder_port.h"
#include "sim/lpt/parallel_peripheral.h"
#include "sim/lpt/virtual_port_io.h"
#include "sim/state/decoder_state.h"
#include "sim/stepping_clock.h"
#include "support/recording_port_io.h"
#include "support/recording_sinks.h"

namespace atalaya {

// The PC's JTAG engines on the virtual decoder's parallel port, its TAP behind the cable, every
// access recorded, on a clock that moves 1 ms a look.
struct JtagLinkRig {
  explicit JtagLinkRig(const sim::JtagFaultPlan& plan = {}, uint32_t wait_start_bits = 1024,
                       const sim::LptFaultPlan& port_plan = {})
      : loader(state, port_plan),
        tap(state, plan),
        port(sim::DecoderPort(loader, &tap)),
        io(port),
        cable(io, clock, 0),
        link(cable, wait_start_bits, log, user, texts),
        context{status, log, user, texts, clock, 0, wait_start_bits} {
    sim::PutStartingContents(state);
  }

  // The link as an operation has it: port open, connection begun.
  void Connect() {
    io.Open();
    link.BeginConnection();
  }

  std::vector<uint8_t> Memory(uint32_t address, size_t size) {
    return state.memory.Read(address, size).value_or(std::vector<uint8_t>{});
  }

  sim::DecoderState state;
  sim::ParallelPeripheral loader;
  sim::JtagTap tap;
  sim::VirtualPortIo port;
  RecordingPortIo io;
  sim::SteppingClock clock{1000, 1, 1};
  RecordingLog log;
  RecordingStatus status;
  RecordingUser user;
  TextTable texts;
  JtagCable cable;
  DebugLink link;
  JtagContext context;
};

// Traces are long: one slip would print them whole, so only where they part is told.
inline void ExpectSameAccesses(const std::vector<std::string>& made,
                               const std::vector<std::string>& expected, const std::string& name) {
  const auto parted = std::mismatch(made.begin(), made.end(), expected.begin(), expected.end());
  EXPECT_TRUE(parted.first == made.end() && parted.second == expected.end())
      << name << ": the accesses part at " << (parted.first - made.begin()) << " of " << made.size()
      << " (" << expected.size() << " expected)";
}

}  // namespace atalaya
