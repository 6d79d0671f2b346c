// The IEEE 1284 steps against the virtual decoder's peripheral: the exact register accesses of
// each step, and every way the peripheral can fail them.
#include "core/lpt/parallel_port.h"

#include <gtest/gtest.h>

#include "lpt/lpt_rig.h"

namespace atalaya {
namespace {

using Trace = std::vector<std::string>;

const char kPhase2[] = "Ha pasado el tiempo de espera en la fase 2 de negociación.";
const char kAckLow[] = "Error en la fase 6 de negociación. Ack Low";
const char kSelectHigh[] = "Error en la fase 6 de negociación. Select High";

// nSelectIn low, nothing else: compatibility mode at rest.
constexpr uint8_t kIdleBits = 0x1F;
constexpr uint8_t kIdle = 0x08;

TEST(ParallelPortTest, EachStepMakesExactlyItsAccessesInOrder) {
  PortRig rig;
  // The decoder expects the two bytes sent below, as after an announcement.
  rig.state.upload = sim::AnnouncedUpload{.command = sim::UploadCommand::kPL,
                                          .address = 0xFFF82000,
                                          .length = 2,
                                          .announced_sum = 0x5A + 0xA5};
  rig.port.OpenAndNegotiate();
  EXPECT_EQ(
      rig.io.TakeTrace(),
      (Trace{// data 0; nSelectIn low and nInit high, the rest cleared; byte mode
             "W0=00", "R2", "W2=0C", "W402=34",
             // nInit pulsed low then high with the data lines as outputs
             "R2", "W2=08", "W2=0C",
             // negotiation: request with nAutoFd low and nSelectIn high, phase 2 tested in
             // the loop and once more, strobe, then phase 6 waited for and its lines tested
             "W0=00", "R2", "W2=06", "R1", "R1", "R2", "W2=07", "W2=04", "R1", "R1", "R1", "R1",
             // "DNA": interrupt on, then nAutoFd low, each a read-modify-write
             "R2", "W2=14", "R2", "W2=16"}));
  EXPECT_EQ(rig.port.link_state(), LinkState::kNoDataAvailable);

  ASSERT_TRUE(rig.port.Terminate());
  EXPECT_EQ(rig.io.TakeTrace(),
            (Trace{"R2", "W2=06", "R2", "W2=0C", "R1", "W2=0E", "R1", "W2=0C"}));
  EXPECT_EQ(rig.port.link_state(), LinkState::kCompatibility);

  for (uint8_t value : {0x5A, 0xA5}) {
    EXPECT_EQ(rig.port.SendByte(value), ByteResult::kAccepted);
    char data[8];
    std::snprintf(data, sizeof data, "W0=%02X", value);
    EXPECT_EQ(rig.io.TakeTrace(), (Trace{"R1", data, "R2", "W2=0D", "W2=0C", "R1"}));
  }
  EXPECT_EQ(rig.peripheral.bytes_taken(), 2);
  EXPECT_TRUE(rig.user.errors.empty());
  EXPECT_EQ(rig.state.violations, std::vector<std::string>{});
}

TEST(ParallelPortTest, NegotiationOutcomes) {
  struct Case {
    const char* name;
    sim::LptFaultPlan plan;
    LinkState state;
    std::vector<std::string> errors;
    uint8_t control;  // bits 0 to 4 after OpenAndNegotiate
    uint32_t at_least_ms;
  };
  const Case cases[] = {
      // nibble mode without reverse data: the interrupt and nAutoFd set afterwards
      {"healthy", {}, LinkState::kNoDataAvailable, {}, 0x16, 0},
      // with reverse data: the control lines as the negotiation left them
      {"reverse data", {.reverse_data = true}, LinkState::kDataAvailable, {}, 0x04, 0},
      {"no answer", {.no_negotiation = true}, LinkState::kError, {kPhase2}, kIdle, 500},
      {"Select high", {.select_high = true}, LinkState::kError, {kSelectHigh}, kIdle, 0},
      {"nAck stuck low", {.ack_stuck_low = true}, LinkState::kError, {kAckLow}, kIdle, 500},
  };
  for (const Case& c : cases) {
    PortRig rig(c.plan);
    const uint32_t start = rig.clock.now_ms();
    rig.port.OpenAndNegotiate();
    const uint32_t waits = rig.delays.opening1_ms + rig.delays.opening2_ms;
    EXPECT_EQ(rig.port.link_state(), c.state) << c.name;
    EXPECT_EQ(rig.user.errors, c.errors) << c.name;
    EXPECT_EQ(rig.io.In(kControlRegister) & kIdleBits, c.control) << c.name;
    EXPECT_GT(rig.clock.now_ms() - start, waits + c.at_least_ms) << c.name;
    EXPECT_EQ(rig.state.violations, std::vector<std::string>{}) << c.name;
  }
}

TEST(ParallelPortTest, ABusyPeripheralGetsNothingWrittenAndTimesOut) {
  PortRig rig({.busy_after_bytes = 0});
  const uint32_t start = rig.clock.now_ms();
  EXPECT_EQ(rig.port.SendByte(0x42), ByteResult::kBusy);
  EXPECT_GT(rig.clock.now_ms() - start, rig.delays.busy_ms);
  for (const std::string& access : rig.io.TakeTrace()) EXPECT_EQ(access, "R1");
  EXPECT_EQ(rig.peripheral.bytes_taken(), 0);
}

TEST(ParallelPortTest, ARefusedByteIsRecoveredFromAndSentAgain) {
  PortRig rig({.nack_byte = 0});
  EXPECT_EQ(rig.port.SendByte(0x11), ByteResult::kRejected);
  rig.io.TakeTrace();
  EXPECT_FALSE(rig.port.RecoverAfterError());
  const Trace recovery = rig.io.TakeTrace();
  // nInit low then high around a one-tick wait, PError polled until it drops, then idle.
  ASSERT_GE(recovery.size(), 6u);
  EXPECT_EQ(Trace(recovery.begin(), recovery.begin() + 3), (Trace{"R2", "W2=08", "W2=0C"}));
  EXPECT_EQ(Trace(recovery.end() - 2, recovery.end()), (Trace{"R2", "W2=08"}));
  EXPECT_EQ(rig.port.link_state(), LinkState::kCompatibility);
  EXPECT_EQ(rig.port.SendByte(0x11), ByteResult::kAccepted);
  EXPECT_EQ(rig.peripheral.bytes_taken(), 1);
}

TEST(ParallelPortTest, RecoveryWithPErrorStuckRunsOutAndStillForcesCompatibility) {
  PortRig rig({.nack_always = true, .perror_stuck = true});
  rig.io.Out(kControlRegister, 0x1F);  // every line the recovery must put back
  const uint32_t start = rig.clock.now_ms();
  EXPECT_TRUE(rig.port.RecoverAfterError());
  EXPECT_GT(rig.clock.now_ms() - start, 500u);
  EXPECT_EQ(rig.io.In(kControlRegister) & kIdleBits, kIdle);
  EXPECT_EQ(rig.port.link_state(), LinkState::kCompatibility);
}

TEST(ParallelPortTest, ATerminationThePeripheralDoesNotFollowFailsIntoCompatibility) {
  PortRig rig;  // never negotiated: nothing to terminate
  rig.io.Out(kControlRegister, 0x1E);
  const uint32_t start = rig.clock.now_ms();
  EXPECT_FALSE(rig.port.Terminate());
  EXPECT_GT(rig.clock.now_ms() - start, rig.delays.closing1_ms);
  EXPECT_EQ(rig.io.In(kControlRegister) & kIdleBits, kIdle);
  EXPECT_EQ(rig.port.link_state(), LinkState::kCompatibility);
}

// Waits are measured as differences, so a tick counter that wraps during one ends it on time.
TEST(ParallelPortTest, AWaitAcrossTheTickCounterWrapEndsOnTime) {
  PortRig rig({.busy_after_bytes = 0});
  rig.clock = sim::SteppingClock(0xFFFFFF00u, 1, 1);
  EXPECT_EQ(rig.port.SendByte(0x42), ByteResult::kBusy);
  const size_t looks = rig.io.TakeTrace().size();
  EXPECT_GT(looks, rig.delays.busy_ms / 2);
  EXPECT_LT(looks, rig.delays.busy_ms * 2);
}

}  // namespace
}  // namespace atalaya
