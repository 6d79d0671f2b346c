// Each fault of the JTAG plan as the PC's own steps meet it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "jtag_rig.h"
#include "sim/jtag/debug_unit.h"
#include "sim/jtag/jtag_fault_plan.h"

namespace atalaya::sim {
namespace {

TEST(DebugLinkFaultTest, AcknowledgesOnTimeLateOrNever) {
  struct Case {
    const char* what;
    JtagFaultPlan plan;
    bool write_ok;
    int waits_per_write;  // the PC's waits for an acknowledge in one word write (9 bytes)
    bool read_ok;
  };
  const Case cases[] = {
      {"on time", {}, true, 0, true},
      {"late", {.late_ack = true}, true, 9, true},
      {"never", {.no_ack = true}, false, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JtagRig rig(c.plan);
    rig.pc.BeginConnection();
    EXPECT_EQ(rig.pc.WriteWord(0x40000010, 0x12345678), c.write_ok);
    EXPECT_EQ(rig.pc.ack_waits, c.waits_per_write);
    const std::optional<uint32_t> word = rig.pc.ReadWord(0x40000010);
    EXPECT_EQ(word.has_value(), c.read_ok);
    if (c.read_ok) {
      EXPECT_EQ(*word, 0x12345678u);
    } else {
      // The answer still comes. Its count byte went by while the PC waited in vain for the
      // acknowledge of the request's last byte, so the PC took the first data byte for the
      // count and gave up; its next drain finds the other 255.
      EXPECT_EQ(rig.pc.ReadWord(0x3000), std::nullopt);
      EXPECT_EQ(rig.pc.drained, 255);
    }
    EXPECT_TRUE(rig.state.violations.empty());
  }
}

TEST(DebugLinkFaultTest, AnswersInBlocksOf64NeedFourRequestsPerBlock) {
  JtagRig rig({.read_block = 64});
  for (size_t i = 0; i < 256; ++i) rig.state.memory.ram()[i] = static_cast<uint8_t>(i ^ 0x5A);
  rig.pc.BeginConnection();
  // The PC's receive loop: the next request where the last answer ended.
  std::vector<uint8_t> received;
  int requests = 0;
  while (received.size() < 256) {
    const std::optional<std::vector<uint8_t>> block =
        rig.pc.ReadBlock(0x40000000 + static_cast<uint32_t>(received.size()));
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->size(), 64u);
    received.insert(received.end(), block->begin(), block->end());
    ++requests;
  }
  EXPECT_EQ(requests, 4);
  EXPECT_EQ(received, std::vector<uint8_t>(rig.state.memory.ram().begin(),
                                           rig.state.memory.ram().begin() + 256));
  // A shorter area still cuts the answer below the limit.
  EXPECT_EQ(rig.pc.ReadBlock(0x3000)->size(), 8u);
}

TEST(DebugLinkFaultTest, ADecoderThatNeverStopsSendingFailsEveryRequest) {
  JtagRig rig({.chatter = true});
  rig.pc.BeginConnection();
  EXPECT_EQ(rig.pc.ReadBlock(0x3000), std::nullopt);
  EXPECT_EQ(rig.pc.drained, HandJtagPc::kDrainLimitRead);
  EXPECT_FALSE(rig.pc.WriteWord(0x40000000, 0xFFFFFFFF));
  EXPECT_EQ(rig.pc.drained, HandJtagPc::kDrainLimitWrite);
  EXPECT_EQ(rig.state.memory.Read(0x40000000, 4), std::vector<uint8_t>(4, 0)) << "never sent";
  rig.pc.EndConnection();
  rig.pc.BeginConnection();
  EXPECT_EQ(rig.pc.ReadWord(0x3000), std::nullopt) << "and it starts again after a reset";
}

TEST(DebugLinkFaultTest, AReadThatStopsHalfwayFailsOnlyLongerReads) {
  JtagRig rig({.stop_read_at = 100});
  rig.pc.BeginConnection();
  EXPECT_EQ(rig.pc.ReadBlock(0x40000000), std::nullopt);
  EXPECT_EQ(rig.tap.link().data_packets_sent(), 101) << "the count byte and 100 data bytes";
  // Nothing was left behind, so the next requests go through: a write, and a read of 8 bytes.
  EXPECT_TRUE(rig.pc.WriteWord(0x40000000, 0xCAFEF00D));
  EXPECT_EQ(rig.pc.drained, 0);
  EXPECT_EQ(rig.pc.ReadWord(0x3000), kDebugStatusValue);
  EXPECT_EQ(rig.state.memory.Read(0x40000000, 4), (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA}));
}

TEST(DebugLinkFaultTest, AStuckTdoLineFailsEveryRequest) {
  struct Case {
    int level;
    // A line stuck high reads as a packet start followed by FF bytes without end, so the drain
    // runs into its limit and nothing is sent; one stuck low never acknowledges nor answers,
    // though the bytes the PC sends still reach the decoder.
    int drained;
    std::vector<uint8_t> ram_after;
  };
  const Case cases[] = {{1, HandJtagPc::kDrainLimitWrite, {0, 0, 0, 0}}, {0, 0, {4, 3, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    JtagRig rig({.tdo_stuck = c.level});
    rig.pc.BeginConnection();
    EXPECT_EQ(rig.pc.ReadWord(0x3000), std::nullopt);
    EXPECT_FALSE(rig.pc.WriteWord(0x40000000, 0x01020304));
    EXPECT_EQ(rig.pc.drained, c.drained);
    EXPECT_EQ(rig.state.memory.Read(0x40000000, 4), c.ram_after);
  }
}

}  // namespace
}  // namespace atalaya::sim
