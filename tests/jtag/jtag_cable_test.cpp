// The JTAG cable's register accesses, clock by clock, on the virtual decoder's parallel port.
#include "core/jtag/jtag_cable.h"

#include <gtest/gtest.h>

#include "lpt/lpt_rig.h"

namespace atalaya {
namespace {

using Trace = std::vector<std::string>;

struct CableRig : PortRig {
  explicit CableRig(uint32_t tck_cycles = 0) : cable(io, clock, tck_cycles) {}
  JtagCable cable;
};

TEST(JtagCableTest, AClockSamplesFirstAndSkipsAWriteThatChangesNothing) {
  CableRig rig;
  rig.cable.ClockTap(true, false, true);
  // TDO sampled before anything is written; TMS set, then TCK up and down around it.
  EXPECT_EQ(rig.io.TakeTrace(), (Trace{"R1", "W0=01", "W0=03", "W0=01"}));
  rig.cable.ClockTap(true, false, false);
  EXPECT_EQ(rig.io.TakeTrace(), (Trace{"W0=03", "W0=01"}));
  rig.cable.ClockTap(false, true, false);
  EXPECT_EQ(rig.io.TakeTrace(), (Trace{"W0=04", "W0=06", "W0=04"}));
  // The reset line rides on every clock, and changing it always writes.
  rig.cable.SetResetLine(true);
  EXPECT_EQ(rig.io.TakeTrace(), (Trace{"W0=08", "W0=0A", "W0=08"}));
  rig.cable.SetResetLine(true);
  EXPECT_EQ(rig.io.TakeTrace(), (Trace{"W0=08", "W0=0A", "W0=08"}));
}

TEST(JtagCableTest, EachHalfClockRunsTheDelayLoopOnceMoreThanDuracionTck) {
  for (uint32_t cycles : {0u, 5u}) {
    CableRig rig(cycles);
    const uint64_t before = rig.clock.passes();
    rig.cable.ClockTap(false, false, false);
    EXPECT_EQ(rig.clock.passes() - before, 2 * (uint64_t{cycles} + 1)) << cycles;
  }
}

TEST(JtagCableTest, TheInstructionScanWalksTheTapAndShiftsLeastSignificantFirst) {
  CableRig rig;
  rig.cable.SetResetLine(true);
  rig.io.TakeTrace();
  rig.cable.ShiftIr(kInstructionLength, kLinkInstruction);
  // What the TAP sees at each rising edge (the writes with TCK high): Select-DR and Select-IR
  // (TMS 1), Capture-IR and Shift-IR (TMS 0), the bits 0 0 0 0 1 with TMS on the last, then
  // Update-IR; the reset line high throughout.
  Trace rising;
  for (const std::string& access : rig.io.TakeTrace()) {
    if (access.starts_with("W0=") && (std::stoi(access.substr(3), nullptr, 16) & 0x02) != 0) {
      rising.push_back(access.substr(3));
    }
  }
  EXPECT_EQ(rising, (Trace{"0B", "0B", "0A", "0A", "0A", "0A", "0A", "0A", "0F", "0B"}));
}

TEST(JtagCableTest, LinkModeIsEnteredOnceAndLostWithTheResetLine) {
  CableRig rig;
  rig.cable.SetResetLine(true);
  rig.cable.EnterLinkMode();
  EXPECT_TRUE(rig.cable.link_mode());
  rig.io.TakeTrace();
  rig.cable.EnterLinkMode();
  EXPECT_TRUE(rig.io.TakeTrace().empty());
  rig.cable.SetResetLine(false);
  EXPECT_FALSE(rig.cable.link_mode());
  rig.cable.EnterLinkMode();
  EXPECT_FALSE(rig.io.TakeTrace().empty());
  rig.cable.ResetTap();
  EXPECT_FALSE(rig.cable.link_mode());
}

}  // namespace
}  // namespace atalaya
