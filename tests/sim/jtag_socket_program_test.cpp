// The JTAG cable of the real atalaya-virtual-decoder program, reached through its parallel-port
// socket by the PC's own steps, with the options that set its fault plan.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decoder_process.h"
#include "hand_jtag_pc.h"
#include "sim/jtag/debug_unit.h"
#include "sim/state/decoder_memory.h"
#include "sim/test_picture.h"
#include "socket_port.h"

namespace atalaya::sim {
namespace {

// Each case starts a fresh decoder process with its own options and reads the identification code
// through the socket port. BeginConnection pulses the reset line and resets the TAP before
// ReadIdCode, so every case starts from Test-Logic-Reset. With TDO stuck at 1, every sampled bit
// reads 1, which gives all ones.
TEST(JtagSocketProgramTest, IdentifiesTheCpuThroughTheSocket) {
  struct Case {
    std::vector<std::string> args;
    uint32_t idcode;
  };
  const Case cases[] = {
      {{"--strict"}, 0x5D406041},
      {{"--strict", "--jtag-cpu", "5510"}, 0x2D4CD041},
      {{"--strict", "--jtag-cpu", "unknown"}, 0x1D45A041},
      {{"--strict", "--jtag-tdo-stuck", "1"}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    // All four cases differ in their last argument, so it alone tells them apart in a failure.
    SCOPED_TRACE(c.args.back());
    DecoderProcess decoder(c.args);
    const std::optional<DecoderPorts> ports = ReadPorts(decoder);
    ASSERT_TRUE(ports.has_value());
    SocketPort port(ports->socket);
    // An empty optional from Open means the socket connection is up; nothing after it can run
    // without one, hence ASSERT.
    ASSERT_EQ(port.Open(), std::nullopt);
    HandJtagPc pc(port);
    pc.BeginConnection();
    EXPECT_EQ(pc.ReadIdCode(), c.idcode);
    pc.EndConnection();
    port.Close();
    // SIGTERM ends the decoder; under --strict an exit status of 0 is what the test takes as no
    // rule broken by the steps above.
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0) << "a healthy PC breaks no rule";
  }
}

TEST(JtagSocketProgramTest, ReadsTheStatusWordAndThePictureAndWritesRam) {
  // With blocks of 128 the decoder's length byte is 128, which passes ReadBlock's 0xFC mask
  // unchanged, so the block compared below is 128 bytes long.
  DecoderProcess decoder({"--strict", "--jtag-blocks-of", "128"});
  const std::optional<DecoderPorts> ports = ReadPorts(decoder);
  ASSERT_TRUE(ports.has_value());
  SocketPort port(ports->socket);
  ASSERT_EQ(port.Open(), std::nullopt);
  HandJtagPc pc(port);
  pc.BeginConnection();
  EXPECT_EQ(pc.ReadWord(0x3000), kDebugStatusValue);
  const std::string frame = MakeTestFrameBuffer(720);
  const std::optional<std::vector<uint8_t>> block = pc.ReadBlock(kFrameBufferStart + 0x1000);
  ASSERT_TRUE(block.has_value());
  // The block must equal bytes 0x1000 to 0x107F of the test picture for width 720.
  EXPECT_EQ(std::string(block->begin(), block->end()), frame.substr(0x1000, 128));
  // A write to RAM followed by a read back of the same word shows the write landed and ReadWord's
  // little-endian assembly matches it.
  EXPECT_TRUE(pc.WriteWord(0x40000000, 0x89ABCDEF));
  EXPECT_EQ(pc.ReadWord(0x40000000), 0x89ABCDEFu);
  pc.EndConnection();
  port.Close();
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
}

TEST(JtagSocketProgramTest, HelpNamesTheJtagOptionsAndBadValuesAreRefused) {
  {
    DecoderProcess decoder({"--help"});
    ASSERT_TRUE(decoder.started());
    EXPECT_EQ(decoder.WaitForExit(), 0);
    const std::string help = decoder.RemainingOutput();
    for (const char* option : {"--jtag-cpu", "--jtag-tdo-stuck", "--jtag-no-ack", "--jtag-late-ack",
                               "--jtag-blocks-of", "--jtag-chatter", "--jtag-stop-read-at"}) {
      EXPECT_NE(help.find(option), std::string::npos) << option;
    }
  }
  // Each of these must end the program with status 2. 66 & 0xFC is 64, and 260 lies past the
  // 4..256 that ReadBlock takes.
  const std::vector<std::vector<std::string>> bad = {
      {"--jtag-cpu", "5513"},      {"--jtag-tdo-stuck", "2"},     {"--jtag-blocks-of", "66"},
      {"--jtag-blocks-of", "260"}, {"--jtag-stop-read-at", "-1"}, {"--jtag-cpu"},
  };
  for (const std::vector<std::string>& args : bad) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    DecoderProcess decoder(args);
    ASSERT_TRUE(decoder.started());
    EXPECT_EQ(decoder.WaitForExit(), 2);
  }
}

}  // namespace
}  // namespace atalaya::sim
