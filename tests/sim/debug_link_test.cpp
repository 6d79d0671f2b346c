// The decoder's side of the debug link, tried with the PC's own steps (the drain, ReadBlock,
// WriteBlock, WriteWord and their packets) on the in-process port, healthy and with each fault
// of the plan.
#include "sim/jtag/debug_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/channels/list_records.h"
#include "jtag_rig.h"
#include "sim/channel_image.h"
#include "sim/firmware_image.h"
#include "sim/jtag/debug_unit.h"
#include "sim/state/decoder_memory.h"
#include "sim/test_picture.h"

namespace atalaya::sim {
namespace {

std::vector<uint8_t> Bytes(const std::string& text, size_t from, size_t count) {
  return std::vector<uint8_t>(text.begin() + static_cast<std::ptrdiff_t>(from),
                              text.begin() + static_cast<std::ptrdiff_t>(from + count));
}

std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 37);
  return bytes;
}

std::vector<uint8_t> Le(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return bytes;
}

TEST(DebugLinkTest, ReadsEveryAreaAsTheDecoderHoldsIt) {
  JtagRig rig;
  const std::vector<uint8_t> ram = Pattern(256, 0x11);
  std::copy(ram.begin(), ram.end(), rig.state.memory.ram().begin());
  const std::string flash = MakeFlashImageWithChannels();
  const std::string frame = MakeTestFrameBuffer(720);
  const std::string firmware = MakeFirmwareImage(2u << 20);
  const size_t records = kSimChannelTable + kTableHeadSize;

  struct Case {
    uint32_t address;
    size_t answered;                // bytes in the answer
    std::vector<uint8_t> expected;  // its first ones
  };
  const Case cases[] = {
      {0x40000000, 256, ram},
      // The RAM channel table: the flash list's records, bare, then zeros.
      {0x401289A0, 256, Bytes(flash, records, 256)},
      {0x401289A0 + 0xEA00, 256, Bytes(flash, records + 0xEA00, 0x9C)},
      {0xC00D0000, 256, Bytes(frame, 0, 256)},
      {0xC00D0000 + 0x97F00, 256, Bytes(frame, 0x97F00, 256)},
      {0x60000000 + kSimChannelTable, 256, Bytes(flash, kSimChannelTable, 256)},
      {0x7FE00000, 256, Bytes(firmware, 0, 256)},
      {0xFFFFFF00, 256, std::vector<uint8_t>(256, 0xFF)},
      // The end of an area cuts the answer short; the status and control words are 8 bytes.
      {0x401FFF80, 128, std::vector<uint8_t>(128, 0)},
      {0x3000, 8, Le({kDebugStatusValue, 0})},
      {0x3004, 4, Le({0})},
      {0x80000048, 256, Le({kStartingTrapBlock, kStartingTrapHandler})},
  };
  rig.pc.BeginConnection();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    const std::optional<std::vector<uint8_t>> read = rig.pc.ReadBlock(c.address);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), c.answered);
    EXPECT_EQ(std::vector<uint8_t>(read->begin(), read->begin() + c.expected.size()), c.expected);
  }
  EXPECT_EQ(std::string(flash.begin() + static_cast<std::ptrdiff_t>(records),
                        flash.begin() + static_cast<std::ptrdiff_t>(records) + 5),
            "TVE 1")
      << "the first channel's name starts the RAM table";
  EXPECT_EQ(rig.pc.ReadWord(0x3000), kDebugStatusValue);
  EXPECT_EQ(rig.pc.ack_waits, 0) << "every byte acknowledged under its own data bits";
  rig.pc.EndConnection();
  EXPECT_TRUE(rig.state.violations.empty());
}

TEST(DebugLinkTest, AnAddressWithoutMemoryGetsNoAnswerAndTheLinkStaysInStep) {
  JtagRig rig;
  rig.pc.BeginConnection();
  for (uint32_t address : {0x50000000u, 0x40200000u, 0x401FFFFEu, 0x00002FFCu, 0x3008u}) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    EXPECT_EQ(rig.pc.ReadBlock(address), std::nullopt);
    EXPECT_EQ(rig.pc.ReadWord(0x3000), kDebugStatusValue);
    EXPECT_EQ(rig.pc.drained, 0);
  }
  EXPECT_TRUE(rig.state.violations.empty());
}

TEST(DebugLinkTest, WritesLandWhereMemoryTakesThemAndAreDroppedElsewhere) {
  JtagRig rig;
  struct Case {
    uint32_t address;
    size_t length;
    bool lands;
  };
  const Case cases[] = {
      {0x40000100, 252, true}, {0x401FFFFC, 4, true}, {0xC0302900, 192, true},
      {0x80000140, 32, true},  {0x3004, 4, true},     {0x7FE00000, 16, false},
      {0x60000000, 4, false},  {0x3000, 4, false},    {0x50000000, 8, false},
      {0x401FFFFC, 8, false},  // past the end of RAM
  };
  rig.pc.BeginConnection();
  uint8_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    const std::vector<uint8_t> data = Pattern(c.length, seed++);
    const std::optional<std::vector<uint8_t>> before = rig.state.memory.Read(c.address, c.length);
    const uint32_t control_before = rig.tap.unit().control_word();
    // Every byte is acknowledged: the PC cannot tell a dropped write from a stored one but by
    // reading it back.
    EXPECT_EQ(rig.pc.WriteBlock(c.address, data), c.length);
    const std::optional<std::vector<uint8_t>> back = rig.pc.ReadBlock(c.address);
    if (c.address == 0x3004 || c.address == 0x3000) {
      EXPECT_EQ(rig.tap.unit().control_word(), c.lands ? LoadWord(data.data()) : control_before);
      continue;
    }
    if (c.lands) {
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(std::vector<uint8_t>(back->begin(), back->begin() + c.length), data);
    } else {
      EXPECT_EQ(rig.state.memory.Read(c.address, c.length), before);
    }
    EXPECT_EQ(rig.pc.ReadWord(0x3000), kDebugStatusValue) << "the link stays in step";
  }
  EXPECT_EQ(rig.tap.unit().dropped_writes(), 5);

  // The PC's word write, and the unit's reset clearing its control word.
  EXPECT_TRUE(rig.pc.WriteWord(0x3004, 0x20000000));
  EXPECT_EQ(rig.pc.ReadWord(0x3004), 0x20000000u);
  EXPECT_TRUE(rig.pc.WriteWord(0x40000000, 0xA1B2C3D4));
  EXPECT_EQ(rig.state.memory.Read(0x40000000, 4), (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
  rig.pc.EndConnection();
  rig.pc.BeginConnection();
  EXPECT_EQ(rig.pc.ReadWord(0x3004), 0u);
  EXPECT_EQ(rig.pc.ReadWord(0x40000000), 0xA1B2C3D4u) << "memory is not the debug unit's";
  EXPECT_EQ(rig.pc.ack_waits, 0);
  EXPECT_TRUE(rig.state.violations.empty());
}

TEST(DebugLinkTest, HalfSentRequestsAndBadBytesLeaveTheLinkInStep) {
  JtagRig rig;
  rig.pc.BeginConnection();
  rig.pc.EnterLinkMode();
  ASSERT_TRUE(rig.pc.SendLinkByte(8));  // a write of 8 bytes, cut after one data byte
  ASSERT_TRUE(rig.pc.SendLinkWord(0x40000000));
  ASSERT_TRUE(rig.pc.SendLinkByte(0x55));
  rig.pc.EndConnection();
  rig.pc.BeginConnection();
  EXPECT_EQ(rig.pc.ReadWord(0x3000), kDebugStatusValue);
  EXPECT_EQ(rig.state.memory.Read(0x40000000, 1), std::vector<uint8_t>{0});

  // A first byte that is no request is a violation, dropped; the next request is understood.
  rig.pc.EnterLinkMode();
  EXPECT_TRUE(rig.pc.SendLinkByte(0x07)) << "acknowledged: the link takes bytes, not meanings";
  EXPECT_EQ(rig.pc.ReadWord(0x3000), kDebugStatusValue);
  // So is a data packet whose closing bit is 1.
  for (bool tdi :
       {false, true, true, true, false, false, false, false, false, false, false, true, false}) {
    rig.pc.LinkBit(tdi, false);
  }
  EXPECT_EQ(rig.state.violations,
            (std::vector<std::string>{"jtag: orden desconocida 0x07 (se descarta)",
                                      "jtag: paquete de datos del PC sin bit de parada"}));
}

// The PC's wait for the start of a data packet, counting the link bits it took.
int BitsUntilStart(HandJtagPc& pc) {
  unsigned h = 0;
  int bits = 0;
  while (h != 3 && bits < 4096) {
    h = ((h << 1) | (pc.LinkBit(false, true) ? 1 : 0)) & 7;
    ++bits;
  }
  return bits;
}

// The eight data bits of a packet, with the PC's acknowledge under the fifth or without it.
uint8_t ReadDataBits(HandJtagPc& pc, bool acknowledge) {
  uint8_t value = 0;
  for (int i = 0; i < 8; ++i) {
    if (pc.LinkBit(acknowledge && i == 4, true)) value |= static_cast<uint8_t>(1u << i);
  }
  return value;
}

// What the PC sees of the packets themselves, link bit by link bit.
TEST(DebugLinkTest, PacketsAndAcknowledgesBitByBit) {
  JtagRig rig;
  rig.pc.BeginConnection();
  rig.pc.EnterLinkMode();

  // The acknowledge of a byte lies under its first two data bits: 0, 1, then the line rests.
  for (bool tdi : {false, true, true}) rig.pc.LinkBit(tdi, false);
  std::vector<bool> under;
  for (int i = 0; i < 8; ++i) under.push_back(rig.pc.LinkBit(i == 0, true));  // the byte 1
  rig.pc.LinkBit(false, false);
  EXPECT_EQ(under, (std::vector<bool>{false, true, false, false, false, false, false, false}));

  // The rest of a read of 3000. The answer starts right after the request's last data bit, so
  // its first 0 goes by under the PC's closing 0; then 1, 1, the count byte 8 from its least
  // significant bit, the closing 0, and, with the PC's acknowledge under the fifth data bit,
  // the next packet at once: 0, 1, 1, the status word's first byte 01, 0.
  ASSERT_TRUE(rig.pc.SendLinkWord(0x3000));
  std::vector<bool> answer;
  for (int i = 0; i < 24; ++i) answer.push_back(rig.pc.LinkBit(i == 6 || i == 18, true));
  const std::vector<bool> expected = {true,  true,  false, false, false, true,  false, false,
                                      false, false, false, false, true,  true,  true,  false,
                                      false, false, false, false, false, false, false, false};
  EXPECT_EQ(answer, expected);
  EXPECT_EQ(rig.tap.link().acks_received(), 2);
}

TEST(DebugLinkTest, WithoutThePcsAcknowledgeTheNextPacketWaitsAWhile) {
  for (bool acknowledge : {true, false}) {
    SCOPED_TRACE(acknowledge ? "acknowledged" : "not acknowledged");
    JtagRig rig;
    rig.pc.BeginConnection();
    rig.pc.EnterLinkMode();
    ASSERT_TRUE(rig.pc.SendLinkByte(1));
    ASSERT_TRUE(rig.pc.SendLinkWord(0x3000));
    EXPECT_LE(BitsUntilStart(rig.pc), 3);
    EXPECT_EQ(ReadDataBits(rig.pc, acknowledge), 8);  // the count byte
    // The closing 0 and the next packet's 0, 1, 1; without an acknowledge, the wait first.
    EXPECT_EQ(BitsUntilStart(rig.pc), acknowledge ? 4 : DebugLink::kPcAckWaitBits + 3);
    EXPECT_EQ(ReadDataBits(rig.pc, true), kDebugStatusValue & 0xFF);
  }
}

}  // namespace
}  // namespace atalaya::sim
