// One parallel port, two cables: the firmware loader and the JTAG TAP behind the same register
// stream, each PC's steps meeting the decoder they expect.
#include "sim/lpt/decoder_port.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/lpt/port_io.h"
#include "hand_pc.h"
#include "jtag_rig.h"
#include "sim/state/firmware_loader.h"

namespace atalaya::sim {
namespace {

TEST(DecoderPortTest, SelectShowsTdoUnlessTheLoaderIsNegotiating) {
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    JtagRig rig({.tdo_stuck = level});
    const uint8_t tdo = level ? 0x10 : 0;
    HandPc pc(rig.io);
    EXPECT_EQ(pc.Status() & 0x10, tdo) << "compatibility mode: the TAP's line";
    // Phase 2 needs Select high and phase 6 Select low: the loader's, whatever TDO does.
    EXPECT_EQ(pc.OpenAndNegotiate(), "DNA");
    EXPECT_TRUE(pc.messages.empty());
    EXPECT_EQ(pc.Status() & 0x10, 0) << "nibble mode: the loader holds Select low";
    EXPECT_TRUE(pc.Terminate());
    EXPECT_EQ(pc.Status() & 0x10, tdo);
    EXPECT_TRUE(rig.state.violations.empty());
  }
}

TEST(DecoderPortTest, TheLoaderAndTheTapTakeTurnsOnOnePort) {
  JtagRig rig;
  HandPc loader_pc(rig.io);
  const auto upload = [&](uint8_t seed) {
    std::vector<uint8_t> bytes(300);
    uint16_t sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(seed + i * 29);
      sum = static_cast<uint16_t>(sum + bytes[i]);
    }
    EXPECT_TRUE(StartUpload(rig.state, UploadCommand::kPL, 0xFFF82000, 300, sum));
    const HandPc::TransferResult result = loader_pc.Transfer(bytes);
    EXPECT_EQ(result.sent, bytes.size());
    EXPECT_EQ(result.errors, 0);
    EXPECT_TRUE(UploadVerified(rig.state, UploadCommand::kPL));
    return bytes;
  };

  const std::vector<uint8_t> first = upload(3);
  // The JTAG PC finds the TAP wherever the loader's data bytes left it, and reads back over the
  // same port what the loader took.
  rig.pc.BeginConnection();
  EXPECT_EQ(rig.pc.ReadIdCode(), kSti5512IdCode);
  const std::optional<std::vector<uint8_t>> read = rig.pc.ReadBlock(0xFFF82000);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, std::vector<uint8_t>(first.begin(), first.begin() + 256));
  rig.pc.EndConnection();
  // Thousands of data writes later the loader has taken no byte of them.
  EXPECT_EQ(rig.loader.bytes_taken(), 300);
  EXPECT_EQ(rig.loader.phase(), ParallelPeripheral::Phase::kCompatibility);

  upload(77);
  EXPECT_EQ(rig.loader.bytes_taken(), 600);
  EXPECT_TRUE(rig.state.violations.empty());
}

}  // namespace
}  // namespace atalaya::sim
