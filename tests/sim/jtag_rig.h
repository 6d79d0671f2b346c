#pragma once

#include "hand_jtag_pc.h"
#include "sim/jtag/jtag_tap.h"
#include "sim/lpt/decoder_port.h"
#include "sim/lpt/parallel_peripheral.h"
#include "sim/lpt/virtual_port_io.h"
#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// A decoder in use with both cables on its parallel port, and the hand-written JTAG PC on the
// in-process port, access already open.
struct JtagRig {
  explicit JtagRig(const JtagFaultPlan& plan = {}, int wait_start_bits = 1024)
      : loader(state), tap(state, plan), io(DecoderPort(loader, &tap)), pc(io, wait_start_bits) {
    PutStartingContents(state);
    io.Open();
  }

  DecoderState state;
  ParallelPeripheral loader;
  JtagTap tap;
  VirtualPortIo io;
  HandJtagPc pc;
};

}  // namespace atalaya::sim
