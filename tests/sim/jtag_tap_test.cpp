// The decoder's JTAG test access port, driven through the parallel port by the PC's own steps
// and, where the steps cannot show it, by single register writes.
#include "sim/jtag/jtag_tap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lpt/port_io.h"
#include "jtag_rig.h"
#include "sim/jtag/tap_state.h"

namespace atalaya::sim {
namespace {

using enum TapState;

TEST(TapStateTest, EveryStateMovesAsTheStandardDrawsIt) {
  struct Case {
    TapState from;
    TapState on_tms0;
    TapState on_tms1;
  };
  const Case cases[] = {
      {kTestLogicReset, kRunTestIdle, kTestLogicReset},
      {kRunTestIdle, kRunTestIdle, kSelectDrScan},
      {kSelectDrScan, kCaptureDr, kSelectIrScan},
      {kCaptureDr, kShiftDr, kExit1Dr},
      {kShiftDr, kShiftDr, kExit1Dr},
      {kExit1Dr, kPauseDr, kUpdateDr},
      {kPauseDr, kPauseDr, kExit2Dr},
      {kExit2Dr, kShiftDr, kUpdateDr},
      {kUpdateDr, kRunTestIdle, kSelectDrScan},
      {kSelectIrScan, kCaptureIr, kTestLogicReset},
      {kCaptureIr, kShiftIr, kExit1Ir},
      {kShiftIr, kShiftIr, kExit1Ir},
      {kExit1Ir, kPauseIr, kUpdateIr},
      {kPauseIr, kPauseIr, kExit2Ir},
      {kExit2Ir, kShiftIr, kUpdateIr},
      {kUpdateIr, kRunTestIdle, kSelectDrScan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(TapStateName(c.from)));
    EXPECT_EQ(NextTapState(c.from, false), c.on_tms0);
    EXPECT_EQ(NextTapState(c.from, true), c.on_tms1);
    // Five clocks with TMS high reach Test-Logic-Reset from anywhere.
    TapState state = c.from;
    for (int i = 0; i < 5; ++i) state = NextTapState(state, true);
    EXPECT_EQ(state, kTestLogicReset);
  }
}

TEST(JtagTapTest, ThePcsIdentificationStepsReadThePlannedCode) {
  struct Case {
    const char* what;
    JtagFaultPlan plan;
    uint32_t idcode;
    uint32_t instruction_capture;  // what ShiftIr returns
  };
  const Case cases[] = {
      {"STi5512", {}, 0x5D406041, 0x01},
      {"STi5510", {.idcode = kSti5510IdCode}, 0x2D4CD041, 0x01},
      {"unknown", {.idcode = kUnknownCpuIdCode}, kUnknownCpuIdCode, 0x01},
      {"TDO stuck at 1", {.tdo_stuck = 1}, 0xFFFFFFFF, 0x1F},
      {"TDO stuck at 0", {.tdo_stuck = 0}, 0x00000000, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JtagRig rig(c.plan);
    rig.pc.BeginConnection();
    EXPECT_EQ(rig.tap.state(), kRunTestIdle);
    EXPECT_EQ(rig.pc.ReadIdCode(), c.idcode);
    EXPECT_EQ(rig.tap.state(), kUpdateDr);
    EXPECT_EQ(rig.tap.instruction(), JtagTap::kIdCodeInstruction);
    rig.pc.ResetTap();
    EXPECT_EQ(rig.pc.ShiftIr(5, JtagTap::kLinkInstruction), c.instruction_capture);
    EXPECT_EQ(rig.tap.state(), kUpdateIr);
    EXPECT_EQ(rig.tap.instruction(), JtagTap::kLinkInstruction);
    rig.pc.EndConnection();
    EXPECT_TRUE(rig.tap.held_in_reset());
    EXPECT_TRUE(rig.state.violations.empty());
  }
  // Not a code the PC could take for a known part.
  EXPECT_NE(kUnknownCpuIdCode, kSti5512IdCode);
  EXPECT_NE(kUnknownCpuIdCode, kSti5510IdCode);
  EXPECT_NE(kUnknownCpuIdCode, 0xFFFFFFFFu);
}

// The bare register stream, for what the PC's steps cannot show on their own.
class TapByHand {
 public:
  explicit TapByHand(JtagRig& rig) : rig_(rig) {}
  // Levels for TMS and TDI with the reset line high and TCK low, then TCK high: the rising edge.
  void Rise(bool tms, bool tdi = false) {
    levels_ = static_cast<uint8_t>(0x08 | (tms ? 0x01 : 0) | (tdi ? 0x04 : 0));
    rig_.io.Out(kDataRegister, levels_);
    rig_.io.Out(kDataRegister, static_cast<uint8_t>(levels_ | 0x02));
  }
  void Fall() { rig_.io.Out(kDataRegister, levels_); }
  void Clock(bool tms, bool tdi = false) {
    Rise(tms, tdi);
    Fall();
  }
  int Tdo() { return (rig_.io.In(kStatusRegister) & 0x10) ? 1 : 0; }

 private:
  JtagRig& rig_;
  uint8_t levels_ = 0x08;
};

TEST(JtagTapTest, TdoChangesOnlyAtTheFallingEdge) {
  JtagRig rig;
  TapByHand tap(rig);
  tap.Clock(false);  // Run-Test/Idle, the instruction IDCODE since the reset
  tap.Clock(true);
  tap.Clock(false);
  EXPECT_EQ(tap.Tdo(), 1) << "Capture-DR: TDO not driven, read as 1";
  tap.Rise(false);  // captures, into Shift-DR
  EXPECT_EQ(tap.Tdo(), 1) << "nothing on TDO before the falling edge";
  EXPECT_EQ(rig.tap.state(), kShiftDr);
  // 0x5D406041 from bit 0: 1, 0, 0, 0, 0, 0, 1, 0.
  const std::vector<int> bits = {1, 0, 0, 0, 0, 0, 1, 0};
  for (size_t i = 0; i < bits.size(); ++i) {
    tap.Fall();
    EXPECT_EQ(tap.Tdo(), bits[i]) << "bit " << i << " after the falling edge";
    tap.Rise(false);
    EXPECT_EQ(tap.Tdo(), bits[i]) << "bit " << i << " still there after the rising edge";
  }
}

TEST(JtagTapTest, AnyOtherInstructionIsTheOneBitBypass) {
  JtagRig rig;
  rig.pc.BeginConnection();
  rig.pc.ShiftIr(5, 0x07);
  EXPECT_EQ(rig.tap.instruction(), 0x07);
  for (bool tms : {true, false, false}) rig.pc.ClockTap(tms, false, false);
  ASSERT_EQ(rig.tap.state(), kShiftDr);
  // What goes in on TDI comes out one clock later, after the captured 0.
  const std::vector<bool> in = {true, true, false, true, false, false, true};
  std::vector<bool> out;
  for (bool bit : in) out.push_back(rig.pc.ClockTap(false, bit, true));
  out.push_back(rig.pc.ClockTap(true, false, true));
  const std::vector<bool> expected = {false, true, true, false, true, false, false, true};
  EXPECT_EQ(out, expected);
}

TEST(JtagTapTest, TheResetLineHoldsTheTapInTestLogicReset) {
  JtagRig rig;
  TapByHand tap(rig);
  tap.Clock(false);
  tap.Clock(true);
  tap.Clock(false);
  EXPECT_EQ(rig.tap.state(), kCaptureDr);
  // Reset line low, TCK going on with TMS low: nothing moves.
  for (int i = 0; i < 4; ++i) {
    rig.io.Out(kDataRegister, 0x00);
    rig.io.Out(kDataRegister, 0x02);
    EXPECT_EQ(rig.tap.state(), kTestLogicReset);
  }
  EXPECT_TRUE(rig.tap.held_in_reset());
  tap.Clock(false);  // released: the clock counts again
  EXPECT_EQ(rig.tap.state(), kRunTestIdle);

  // Upper data bits go nowhere, and writes that keep TCK where it was are no clock.
  rig.io.Out(kDataRegister, 0xF9);  // TMS high, TCK low, reset high
  rig.io.Out(kDataRegister, 0xF9);
  EXPECT_EQ(rig.tap.state(), kRunTestIdle);
  rig.io.Out(kDataRegister, 0xFB);
  EXPECT_EQ(rig.tap.state(), kSelectDrScan);
}

}  // namespace
}  // namespace atalaya::sim
