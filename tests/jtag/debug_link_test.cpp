// The ST20 debug access and the JTAG operations against the virtual decoder's TAP and memory.
#include "core/jtag/debug_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "jtag/jtag_link_rig.h"
#include "sim/hand_jtag_pc.h"

namespace atalaya {
namespace {

constexpr uint32_t kRamTable = 0x401289A0;
constexpr uint32_t kFrame = 0xC00D0000;

TEST(DebugLinkTest, TheCpuIsNamedByItsIdentificationCode) {
  struct Case {
    const char* name;
    sim::JtagFaultPlan plan;
    const char* code;
    const char* cpu;
  };
  const Case cases[] = {
      {"STi5512", {}, "5D406041", "Tipo de CPU : STi5512"},
      {"STi5510", {.idcode = sim::kSti5510IdCode}, "2D4CD041", "Tipo de CPU : STi5510"},
      {"unknown",
       {.idcode = sim::kUnknownCpuIdCode},
       "1D45A041",
       "¡Código de CPU desconocido!  Comprueba que el decodificador esté encendido y que el jtag "
       "esté bien construido."},
      {"TDO stuck high",
       {.tdo_stuck = 1},
       "FFFFFFFF",
       "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido y que el jtag "
       "esté bien construido."},
  };
  for (const Case& c : cases) {
    JtagLinkRig rig(c.plan);
    ASSERT_TRUE(IdentifyCpu(rig.io, rig.context)) << c.name;
    EXPECT_EQ(rig.log.lines,
              (std::vector<std::string>{"Abriendo LPT1", "Reset DCU activado",
                                        "Estado de la DCU : Run-Test/Idle",
                                        std::string("Código de la CPU (IDCODE) : ") + c.code, c.cpu,
                                        "Reset DCU desactivado", "Cerrando LPT1"}))
        << c.name;
    EXPECT_TRUE(rig.user.errors.empty()) << c.name;
    EXPECT_FALSE(rig.port.is_open()) << c.name;
  }
}

// The accesses one link bit makes, as the cable makes them (the reset line high throughout): the
// sample first when there is one, the data write only when TMS and TDI change, TCK up and down.
void LinkBitAccesses(std::vector<std::string>& trace, uint8_t& last, bool tdi, bool sample) {
  const auto write = [&](uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "W0=%02X", value);
    trace.push_back(text);
  };
  if (sample) trace.push_back("R1");
  const uint8_t data = static_cast<uint8_t>(0x08 | (tdi ? 0x04 : 0));
  if (data != last) write(data);
  last = data;
  write(data | 0x02);
  write(data);
}

// A byte's eight data bits go as one run of reads answered together where the port can: the
// accesses stay the sequence's, each sample in its place.
TEST(DebugLinkTest, LinkBytesMakeTheirAccessesInOrder) {
  JtagLinkRig rig;
  rig.Connect();
  rig.cable.EnterLinkMode();
  rig.io.TakeTrace();
  ASSERT_TRUE(rig.link.SendLinkByte(0xA5));
  std::vector<std::string> expected;
  uint8_t last = 0x08;
  for (bool bit : {false, true, true}) LinkBitAccesses(expected, last, bit, false);
  for (int i = 0; i < 8; ++i) LinkBitAccesses(expected, last, ((0xA5 >> i) & 1) != 0, true);
  LinkBitAccesses(expected, last, false, false);
  EXPECT_EQ(rig.io.TakeTrace(), expected);

  // The last byte of a block read: its start waited for bit by bit, then its eight bits with the
  // PC's acknowledge on the fifth.
  ReadBuffer block{};
  ASSERT_EQ(rig.link.ReadBlock(0x3000, block), 8);
  const std::vector<std::string> trace = rig.io.TakeTrace();
  expected.clear();
  last = 0x08;
  for (int i = 0; i < 8; ++i) LinkBitAccesses(expected, last, i == 4, true);
  ASSERT_GE(trace.size(), expected.size());
  EXPECT_EQ(
      std::vector<std::string>(trace.end() - static_cast<ptrdiff_t>(expected.size()), trace.end()),
      expected);
}

// A TDO line that says exactly the given bits, then holds the last: what no decoder of ours
// does on request, such as acknowledges without end.
class ScriptedTdo : public PortIo {
 public:
  explicit ScriptedTdo(std::string bits) : bits_(std::move(bits)) {}
  std::optional<std::string> Open() override { return std::nullopt; }
  void Close() override {}
  std::string Describe() const override { return "script"; }
  uint8_t In(uint16_t) override {
    const size_t at = std::min(samples_++, bits_.size() - 1);
    return bits_[at] == '1' ? kCableWiring.tdo : 0;
  }
  void Out(uint16_t, uint8_t) override {}
  size_t samples() const { return samples_; }

 private:
  std::string bits_;
  size_t samples_ = 0;
};

// Polls are clocked ahead in runs so that a distant port answers each run at once; the runs
// must hold only what bit-by-bit waiting would clock. The same requests by the PC written out
// bit by bit, on a second decoder with the same faults, must make the same accesses.
TEST(DebugLinkTest, PollsClockedAheadMakeTheAccessesOfBitByBitWaiting) {
  struct Case {
    const char* name;
    sim::JtagFaultPlan plan;
    uint32_t wait_start_bits;
  };
  const Case cases[] = {
      {"healthy", {}, 1024},
      {"shortest wait", {}, 3},
      {"late acknowledges", {.late_ack = true}, 1024},
      {"late acknowledges, short wait", {.late_ack = true}, 5},
      {"answers of 64 bytes", {.read_block = 64}, 7},
      {"no acknowledge", {.no_ack = true}, 64},
      {"a decoder that never stops", {.chatter = true}, 16},
      {"a read that stops halfway", {.stop_read_at = 100}, 64},
      {"count byte's low bits", {.count_low_bits = 3}, 1024},
  };
  for (const Case& c : cases) {
    JtagLinkRig engine(c.plan, c.wait_start_bits);
    engine.Connect();
    JtagLinkRig by_hand(c.plan, c.wait_start_bits);
    by_hand.io.Open();
    sim::HandJtagPc hand(by_hand.io, static_cast<int>(c.wait_start_bits));
    hand.BeginConnection();

    ReadBuffer block{};
    const int stored = engine.link.ReadBlock(kFrame, block);
    const std::optional<std::vector<uint8_t>> read = hand.ReadBlock(kFrame);
    ASSERT_EQ(stored, read ? static_cast<int>(read->size()) : 0) << c.name;
    EXPECT_EQ(engine.link.ReadWord(kDcuStatusWord), hand.ReadWord(kDcuStatusWord)) << c.name;
    EXPECT_EQ(engine.link.WriteWord(0x40000800, 0xCAFEF00D), hand.WriteWord(0x40000800, 0xCAFEF00D))
        << c.name;
    EXPECT_EQ(engine.link.ReadBlock(0x40000800, block) > 0, hand.ReadBlock(0x40000800).has_value())
        << c.name;
    ExpectSameAccesses(engine.io.TakeTrace(), by_hand.io.TakeTrace(), c.name);
  }

  // Lines no decoder of ours produces: a start right after a byte, bits at random.
  std::mt19937 random(7);
  for (int line = 0; line < 300; ++line) {
    std::string bits;
    for (int i = 0; i < 4000; ++i) bits += (random() % 3 == 0) ? '0' : '1';
    ScriptedTdo engine_line(bits);
    ScriptedTdo hand_line(bits);
    RecordingPortIo engine_io(engine_line);
    RecordingPortIo hand_io(hand_line);
    sim::SteppingClock clock{0, 1, 1};
    JtagCable cable(engine_io, clock, 0);
    RecordingLog log;
    RecordingUser user;
    const TextTable texts;
    const uint32_t wait_start_bits = 3 + static_cast<uint32_t>(line % 6);
    DebugLink link(cable, wait_start_bits, log, user, texts);
    sim::HandJtagPc hand(hand_io, static_cast<int>(wait_start_bits));
    ReadBuffer block{};
    const int stored = link.ReadBlock(kFrame, block);
    const std::optional<std::vector<uint8_t>> read = hand.ReadBlock(kFrame);
    EXPECT_EQ(stored, read ? static_cast<int>(read->size()) : 0) << "line " << line;
    ExpectSameAccesses(engine_io.TakeTrace(), hand_io.TakeTrace(), "line " + std::to_string(line));
  }
}

// WaitStart gives up after its limit of link bits, starts again on every acknowledge that
// goes by, and still gives up after eight limits' worth of bits on a line that only
// acknowledges.
TEST(DebugLinkTest, AnAcknowledgeGoingByStartsTheWaitForAByteAgain) {
  struct Case {
    const char* name;
    std::string line;
    bool started;
    size_t samples;  // status reads the wait made
  };
  std::string acks_only;
  for (int i = 0; i < 40; ++i) acks_only += "010";
  const Case cases[] = {
      {"a start within the limit", "00000011", true, 8},
      {"a start one bit too late", "000000011", false, 8},
      // 15 bits, the start at the seventh after the acknowledge's last
      {"an acknowledge renews the wait",
       "00000"
       "010"
       "0000"
       "011",
       true, 15},
      {"a line that only acknowledges", acks_only, false, 64},
  };
  for (const Case& c : cases) {
    ScriptedTdo line(c.line);
    sim::SteppingClock clock{0, 1, 1};
    JtagCable cable(line, clock, 0);
    RecordingLog log;
    RecordingUser user;
    const TextTable texts;
    DebugLink link(cable, 8, log, user, texts);
    EXPECT_EQ(link.WaitStart(8), c.started) << c.name;
    EXPECT_EQ(line.samples(), c.samples) << c.name;
  }
}

TEST(DebugLinkTest, BlocksAndWordsGoBothWays) {
  JtagLinkRig rig;
  rig.Connect();
  ReadBuffer block{};
  ASSERT_EQ(rig.link.ReadBlock(kRamTable, block), 256);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 256), rig.Memory(kRamTable, 256));
  EXPECT_EQ(rig.link.ReadWord(kDcuStatusWord), std::optional<uint32_t>(1));

  std::vector<uint8_t> data(252);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3 + 1);
  ASSERT_EQ(rig.link.WriteBlock(0x40000100, data), 252);
  EXPECT_EQ(rig.Memory(0x40000100, 252), data);
  ASSERT_TRUE(rig.link.WriteWord(0x40000400, 0x12345678));
  EXPECT_EQ(rig.Memory(0x40000400, 4), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(rig.link.WriteBlock(0x40000100, std::vector<uint8_t>(6)), 0);  // not a whole word
  rig.link.EndConnection();
  EXPECT_EQ(rig.state.violations, std::vector<std::string>{});
}

TEST(DebugLinkTest, AMisbehavingLinkFailsTheRequestAndNothingElse) {
  struct Case {
    const char* name;
    sim::JtagFaultPlan plan;
    int block;    // what a 256-byte read gives
    bool writes;  // whether a word write goes through
  };
  const Case cases[] = {
      {"late acknowledges", {.late_ack = true}, 256, true},
      {"answers of 64 bytes", {.read_block = 64}, 64, true},
      {"no acknowledge", {.no_ack = true}, 0, false},
      {"a decoder that never stops", {.chatter = true}, 0, false},
      {"a read that stops halfway", {.stop_read_at = 100}, 0, true},
  };
  for (const Case& c : cases) {
    JtagLinkRig rig(c.plan, 64);
    rig.Connect();
    ReadBuffer block{};
    EXPECT_EQ(rig.link.ReadBlock(kFrame, block), c.block) << c.name;
    if (c.block > 0) {
      EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + c.block),
                rig.Memory(kFrame, static_cast<size_t>(c.block)))
          << c.name;
    }
    EXPECT_EQ(rig.link.WriteWord(0x40000800, 0xCAFEF00D), c.writes) << c.name;
    if (!c.writes && c.plan.chatter) {
      EXPECT_NE(rig.Memory(0x40000800, 4), (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA}))
          << "nothing is sent to a decoder that is still talking";
    }
  }
}

// The count byte's two low bits carry nothing: 0 to 3 mean a whole block of 256, 41 hex 64.
TEST(DebugLinkTest, TheCountByteIsReadWithoutItsLowBits) {
  struct Case {
    int read_block;
    int low_bits;
    int stored;
  };
  for (const Case& c :
       {Case{256, 1, 256}, Case{256, 2, 256}, Case{256, 3, 256}, Case{64, 1, 64}, Case{8, 3, 8}}) {
    JtagLinkRig rig({.read_block = c.read_block, .count_low_bits = c.low_bits});
    rig.Connect();
    ReadBuffer block{};
    EXPECT_EQ(rig.link.ReadBlock(kFrame, block), c.stored) << c.read_block << "/" << c.low_bits;
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + c.stored),
              rig.Memory(kFrame, static_cast<size_t>(c.stored)));
  }
}

TEST(DebugLinkTest, AnUnreadableStatusWordSaysSo) {
  JtagLinkRig rig({.no_ack = true}, 64);
  rig.Connect();
  EXPECT_FALSE(rig.link.ReadWord(kDcuStatusWord));
  const char kMessage[] =
      "Se produjo un error leyendo el registro de estado de la DCU. Verifica que el Jtag está "
      "bien construido.";
  EXPECT_EQ(rig.user.errors, std::vector<std::string>{kMessage});
  EXPECT_EQ(rig.log.lines.back(), kMessage);
  // Other words fail quietly.
  EXPECT_FALSE(rig.link.ReadWord(0x40000000));
  EXPECT_EQ(rig.user.errors.size(), 1u);
}

TEST(JtagOperationsTest, AReceiveReadsWholeBlocksPastItsLengthAndHandsOverTheImage) {
  struct Case {
    JtagSource source;
    uint32_t address;
    uint32_t count;
    size_t allocation;
  };
  const Case cases[] = {
      {JtagSource::kRamTable, kRamTable, 0x7650, 0x7700},  // asks 76FF, stops after 7700
      {JtagSource::kRamTable, kRamTable, 0x7600, 0x7601},
      {JtagSource::kFile, 0x40000000, 6, 257},
  };
  for (const Case& c : cases) {
    JtagLinkRig rig;
    Settings settings;
    const std::optional<MemoryImage> image =
        ReceiveMemory(rig.io, c.source, c.address, c.count, settings, rig.context);
    ASSERT_TRUE(image) << std::hex << c.count;
    EXPECT_EQ(image->allocation(), c.allocation);
    EXPECT_EQ(std::vector<uint8_t>(image->data(), image->data() + image->size()),
              rig.Memory(c.address, image->size()));
    EXPECT_EQ(rig.user.information, std::vector<std::string>{"¡ Firmware leído con éxito !"});
    EXPECT_EQ(rig.status.values, (std::array<std::string, 5>{}));
    EXPECT_FALSE(rig.port.is_open());
  }
}

TEST(JtagOperationsTest, ReceiveFailuresSayWhereOrWhy) {
  Settings settings;
  {
    JtagLinkRig rig;
    EXPECT_FALSE(
        ReceiveMemory(rig.io, JtagSource::kCapture, 0x40000000, 0x98000, settings, rig.context));
    EXPECT_EQ(rig.user.errors, std::vector<std::string>{"¡ Dirección o longitud incorrecta !"});
    EXPECT_EQ(rig.log.lines, (std::vector<std::string>{"Abriendo LPT1", "Cerrando LPT1"}));
  }
  {
    // The boot area ends at 0: its last 8 bytes are read, nothing past them.
    JtagLinkRig rig;
    EXPECT_FALSE(
        ReceiveMemory(rig.io, JtagSource::kFile, 0xFFFFFF00, 0x200, settings, rig.context));
    EXPECT_EQ(rig.user.errors,
              std::vector<std::string>{"Se ha producido un error en la dirección : 00000000"});
    EXPECT_EQ(rig.status.errors_shown.back(), 1);
  }
  {
    JtagLinkRig rig({}, 1024, {.close_after_accesses = 500});
    EXPECT_FALSE(
        ReceiveMemory(rig.io, JtagSource::kFile, 0x40000000, 0x1000, settings, rig.context));
    ASSERT_EQ(rig.user.errors.size(), 1u);
    EXPECT_EQ(rig.log.lines.back(), "Cerrando LPT1");
    EXPECT_FALSE(rig.port.is_open());
  }
}

TEST(JtagOperationsTest, ASendToRamPatchesAPartialLastWord) {
  JtagLinkRig rig;
  const uint32_t address = 0x40001000;
  const std::vector<uint8_t> before = rig.Memory(address, 8);
  MemoryImage image = MemoryImage::ForSend(6);
  for (size_t i = 0; i < 6; ++i) image.data()[i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(SendMemoryToRam(rig.io, image, address, rig.context), std::optional<uint32_t>(6));
  std::vector<uint8_t> expected(image.data(), image.data() + 6);
  expected.push_back(before[6]);
  expected.push_back(before[7]);
  EXPECT_EQ(rig.Memory(address, 8), expected);
  EXPECT_EQ(rig.user.information, std::vector<std::string>{"¡ Datos enviados con éxito !"});
  // During a RAM send Dirección counts from 0, the offset reached.
  EXPECT_EQ(rig.status.addresses_shown[1], "00000004");

  JtagLinkRig low;
  EXPECT_FALSE(SendMemoryToRam(low.io, image, 0x3FFFFFFC, low.context));
  EXPECT_EQ(low.user.errors, std::vector<std::string>{"¡ Dirección incorrecta !"});
}

}  // namespace
}  // namespace atalaya
