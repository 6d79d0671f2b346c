// Runs the real atalaya-virtual-decoder program and talks to it through its pseudo-terminal the
// way the service tool does: plain POSIX, no Qt.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/service/checksum.h"
#include "decoder_process.h"
#include "sim/channel_image.h"
#include "sim/service/service_mode_decoder.h"
#include "sim/state/decoder_memory.h"
#include "sim/state/sample_eeprom.h"
#include "sim/test_picture.h"

namespace atalaya::sim {
namespace {

// Each test gets a fresh temporary directory for its files, removed again in TearDown.
class VirtualDecoderProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/atalaya_virtual_decoder_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A missing file gives an empty string.
  static std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir_;
};

// The address is row * 16 in three hex digits and "10" asks for 16 bytes: row 3 gives "030" and
// row 127 gives "7F0". The checksum is appended last.
std::string RowCommand(const char* name, int row, const std::string& data = "") {
  return AddChecksum(std::string("%EE") + name + HexDigits(static_cast<uint64_t>(row) * 16, 3) +
                     "10" + data);
}

TEST_F(VirtualDecoderProgramTest, ServesThePortAndKeepsTheEepromFile) {
  const std::filesystem::path eeprom_path = dir_ / "eeprom.bin";
  const std::filesystem::path link_path = dir_ / "ttyDECODER";
  std::array<uint8_t, kEepromRowSize> row3{};
  std::string row3_hex;
  for (size_t i = 0; i < row3.size(); ++i) {
    // Row 3 holds 0xA0, 0xA5, … up to 0xEB, so no byte is FF and the row stands out from an erased
    // EEPROM.
    row3[i] = static_cast<uint8_t>(0xA0 + i * 5);
    row3_hex += HexDigits(row3[i], 2);
  }

  {
    // Scoped so the first process has exited before the file is checked and a second run begins.
    DecoderProcess decoder(
        {"--eeprom", eeprom_path.string(), "--link", link_path.string(), "--erased"});
    ASSERT_TRUE(decoder.started());
    // The first line the program prints is its pseudo-terminal's path, which must be a character
    // device and the link's target.
    const std::optional<std::string> port = decoder.ReadLine();
    ASSERT_TRUE(port.has_value()) << "the program printed no device path";
    struct stat info {};
    ASSERT_EQ(::stat(port->c_str(), &info), 0) << *port;
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << *port;
    EXPECT_EQ(std::filesystem::read_symlink(link_path).string(), *port);
    // A missing file is created at start, here erased.
    EXPECT_EQ(FileBytes(eeprom_path), std::string(kEepromSize, '\xFF'));

    // Through the link, as a user who configured that name would.
    int fd = OpenRawPort(link_path.string());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Writes row 3 through the symlink rather than the device path.
    ASSERT_TRUE(WriteAll(fd, RowCommand("=", 3, row3_hex)));
    EXPECT_EQ(ReadUntil(fd, '\r', kReplyTimeoutMs), "$.EE\r");
    // The row is on disk by the time it is acknowledged.
    EXPECT_EQ(FileBytes(eeprom_path).substr(0x30, 16), std::string(row3.begin(), row3.end()));
    ::close(fd);

    // The PC closing the port and opening it again finds the decoder still there.
    fd = OpenRawPort(*port);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_TRUE(WriteAll(fd, RowCommand("?", 3)));
    EXPECT_EQ(ReadUntil(fd, '\r', kReplyTimeoutMs), "$.EE" + row3_hex + "\r");
    ::close(fd);

    // SIGTERM ends the program with status 0 and removes the link it made.
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link_path));
  }

  // The saved file is the erased start with row 3 at 0x30.
  std::string expected(kEepromSize, '\xFF');
  expected.replace(0x30, 16, std::string(row3.begin(), row3.end()));
  EXPECT_EQ(FileBytes(eeprom_path), expected);

  // A second run starts from the saved file.
  DecoderProcess decoder({"--eeprom", eeprom_path.string()});
  ASSERT_TRUE(decoder.started());
  const std::optional<std::string> port = decoder.ReadLine();
  ASSERT_TRUE(port.has_value());
  const int fd = OpenRawPort(*port);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(WriteAll(fd, RowCommand("?", 3)));
  EXPECT_EQ(ReadUntil(fd, '\r', kReplyTimeoutMs), "$.EE" + row3_hex + "\r");
  ::close(fd);
  // SIGINT also exits 0, and a read-only session leaves the file as it was.
  decoder.Signal(SIGINT);
  EXPECT_EQ(decoder.WaitForExit(), 0);
  EXPECT_EQ(FileBytes(eeprom_path), expected);
}

TEST_F(VirtualDecoderProgramTest, ChunkedRepliesArriveWhole) {
  // With replies sent in 5-byte pieces and ending in CR LF, reading until '\n' must still return
  // the whole reply.
  DecoderProcess decoder({"--chunk", "5", "--crlf", "--erased"});
  ASSERT_TRUE(decoder.started());
  const std::optional<std::string> port = decoder.ReadLine();
  ASSERT_TRUE(port.has_value());
  const int fd = OpenRawPort(*port);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(WriteAll(fd, RowCommand("?", 127)));
  // Row 127 of an erased EEPROM is 16 FF bytes, shown as 32 'F's.
  EXPECT_EQ(ReadUntil(fd, '\n', kReplyTimeoutMs), "$.EE" + std::string(32, 'F') + "\r\n");
  ::close(fd);
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
}

TEST_F(VirtualDecoderProgramTest, StartsFromTheSampleEepromUnlessAskedForAnErasedOne) {
  const Eeprom sample_eeprom = MakeSampleEeprom();
  const std::string sample(sample_eeprom.begin(), sample_eeprom.end());
  const std::string erased(kEepromSize, '\xFF');
  ASSERT_NE(sample, erased);
  struct Case {
    bool with_file;
    bool erased_option;
    // The reference is to sample or erased, both of which outlive the loop.
    const std::string& expected;
  };
  const Case cases[] = {
      {true, false, sample}, {true, true, erased}, {false, false, sample}, {false, true, erased}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "file " << c.with_file << ", --erased " << c.erased_option);
    // A new file name per run, so no case starts from a file left by the one before.
    const std::filesystem::path eeprom_path = dir_ / ("eeprom" + std::to_string(++run) + ".bin");
    std::vector<std::string> args;
    if (c.with_file) args = {"--eeprom", eeprom_path.string()};
    if (c.erased_option) args.push_back("--erased");
    DecoderProcess decoder(args);
    ASSERT_TRUE(decoder.started());
    const std::optional<std::string> port = decoder.ReadLine();
    ASSERT_TRUE(port.has_value());
    if (c.with_file) {
      EXPECT_EQ(FileBytes(eeprom_path), c.expected);
    }

    // What it serves: rows 0 (country, provider, satellite 1) and 125 (serial number).
    const int fd = OpenRawPort(*port);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    for (int row : {0, 125}) {
      std::string row_hex;
      for (size_t i = 0; i < kEepromRowSize; ++i) {
        // Expected hex comes from the same bytes the file should hold, at offset row *
        // kEepromRowSize.
        row_hex += HexDigits(static_cast<uint8_t>(c.expected[row * kEepromRowSize + i]), 2);
      }
      ASSERT_TRUE(WriteAll(fd, RowCommand("?", row)));
      EXPECT_EQ(ReadUntil(fd, '\r', kReplyTimeoutMs), "$.EE" + row_hex + "\r") << row;
    }
    ::close(fd);
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0);
    // Stopping after only reads leaves the file unchanged.
    if (c.with_file) {
      EXPECT_EQ(FileBytes(eeprom_path), c.expected);
    }
  }
}

// In strict mode the decoder says what a healthy PC would never have sent, and ends with 3; a
// healthy exchange ends with 0.
TEST_F(VirtualDecoderProgramTest, StrictModeFailsOnWhatAHealthyPcNeverSends) {
  struct Case {
    const char* what;
    std::string sent;
    int exit_code;
  };
  std::string bad_checksum = RowCommand("?", 3);
  // Switching the last character between '0' and '1' always makes it differ from the correct
  // checksum.
  bad_checksum.back() = bad_checksum.back() == '0' ? '1' : '0';
  const Case cases[] = {
      {"a healthy read", RowCommand("?", 3), 0},
      {"a bad checksum", bad_checksum, 3},
      {"an unknown command", AddChecksum("%ZZ?"), 3},
  };
  for (const Case& c : cases) {
    DecoderProcess decoder({"--strict", "--erased"});
    ASSERT_TRUE(decoder.started());
    const std::optional<std::string> port = decoder.ReadLine();
    ASSERT_TRUE(port.has_value());
    const int fd = OpenRawPort(*port);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_TRUE(WriteAll(fd, c.sent));
    // A reply still comes back in the failing cases; the failure shows only in the exit status
    // after SIGTERM.
    EXPECT_TRUE(ReadUntil(fd, '\r', kReplyTimeoutMs).has_value()) << c.what;
    ::close(fd);
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), c.exit_code) << c.what;
  }
}

// The running decoder writes what it holds in memory, as a JTAG read would give it, when it
// starts and again when it stops.
TEST_F(VirtualDecoderProgramTest, ExportsTheMemoryItRunsWith) {
  DecoderProcess decoder({"--export", dir_.string(), "--erased"});
  ASSERT_TRUE(decoder.started());
  // The device path is printed only after the export files are written, so they can be checked
  // right away.
  ASSERT_TRUE(decoder.ReadLine().has_value());  // the device: by then the files are written
  const std::string frame = MakeTestFrameBuffer(720);
  const std::string list = MakeFlashImageWithChannels();
  EXPECT_EQ(FileBytes(dir_ / "frame.bin"), frame);
  const std::string flash = FileBytes(dir_ / "flash.bin");
  // The flash image is 2 MB: the channel image first, then erased FF to the end.
  ASSERT_EQ(flash.size(), 2u << 20);
  EXPECT_EQ(flash.substr(0, list.size()), list);
  EXPECT_EQ(flash.substr(list.size()), std::string(flash.size() - list.size(), '\xFF'));
  // The boot loader area of other models: nothing sent there yet.
  EXPECT_EQ(FileBytes(dir_ / "boot.bin"), std::string(kBootAreaSize, '\xFF'));
  // Deleting frame.bin before stopping shows it is written again on stop.
  std::filesystem::remove(dir_ / "frame.bin");
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
  EXPECT_EQ(FileBytes(dir_ / "frame.bin"), frame);
}

TEST_F(VirtualDecoderProgramTest, RejectsBadCommandLinesWithExitCode2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--chunk"},
      {"--chunk", "0"},
      {"--chunk", "12x"},
      {"--refuse-row", "128"},
      {"--refuse-row", "-1"},
      {"--refuse-row", "3", "--refuse-times", "-2"},
      {"--refuse-times", "2"},
      {"--eeprom"},
      {"--link", ""},
      {"--lpt-socket"},
      {"--lpt-socket", ""},
      {"--lpt-busy-after", "-1"},
      {"--lpt-nack-byte"},
      {"--lpt-close-after", "3x"},
      {"--lpt-nack-always"},
  };
  for (const std::vector<std::string>& args : cases) {
    DecoderProcess decoder(args);
    ASSERT_TRUE(decoder.started());
    // A bad command line exits 2 without printing anything, not even a device path; args[0] labels
    // the case.
    EXPECT_EQ(decoder.WaitForExit(), 2) << args[0];
    EXPECT_EQ(decoder.RemainingOutput(), "") << args[0];
  }
}

TEST_F(VirtualDecoderProgramTest, AnEepromFileOfTheWrongSizeIsLeftAloneAndStopsTheStart) {
  const std::filesystem::path eeprom_path = dir_ / "short.bin";
  // 1000 bytes is not the EEPROM size, so the start is refused with a nonzero status, no output,
  // and the file left byte for byte as it was.
  const std::string bytes(1000, '\x33');
  std::ofstream(eeprom_path, std::ios::binary) << bytes;
  DecoderProcess decoder({"--eeprom", eeprom_path.string()});
  ASSERT_TRUE(decoder.started());
  const std::optional<int> code = decoder.WaitForExit();
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  EXPECT_EQ(decoder.RemainingOutput(), "");
  EXPECT_EQ(FileBytes(eeprom_path), bytes);
}

}  // namespace
}  // namespace atalaya::sim
