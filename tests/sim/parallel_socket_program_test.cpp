// Runs the real atalaya-virtual-decoder program and talks to its parallel port through the
// socket it prints, with the wire other programs speak, while its serial side keeps answering.

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/lpt/port_io.h"
#include "core/service/checksum.h"
#include "decoder_process.h"
#include "hand_pc.h"
#include "sim/state/decoder_memory.h"
#include "socket_port.h"

namespace atalaya::sim {
namespace {

std::string Announcement(const std::string& prefix, uint32_t address,
                         const std::vector<uint8_t>& bytes, int sum_offset = 0) {
  uint16_t sum = static_cast<uint16_t>(sum_offset);
  for (uint8_t byte : bytes) sum = static_cast<uint16_t>(sum + byte);
  return AddChecksum(prefix + HexDigits(address, 8) + HexDigits(bytes.size(), 8) +
                     HexDigits(sum, 4));
}

class ParallelSocketProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/atalaya_parallel_socket_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  using Started = DecoderPorts;
  static std::optional<Started> Start(DecoderProcess& decoder) { return ReadPorts(decoder); }

  std::string SerialExchange(int fd, const std::string& command) {
    if (!WriteAll(fd, command)) return "(write failed)";
    return ReadUntil(fd, '\r', kReplyTimeoutMs).value_or("(no reply)");
  }

  std::filesystem::path dir_;
};

TEST_F(ParallelSocketProgramTest, ServesTheWireBesideTheSerialPort) {
  // Without --lpt-socket the socket goes in a fresh folder under $TMPDIR.
  const char* old_tmpdir = std::getenv("TMPDIR");
  const std::string saved = old_tmpdir != nullptr ? old_tmpdir : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  DecoderProcess decoder({"--strict", "--erased"});
  if (old_tmpdir != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  const std::optional<Started> started = Start(decoder);
  ASSERT_TRUE(started.has_value());
  const std::filesystem::path socket_path = started->socket;
  EXPECT_EQ(socket_path.parent_path().parent_path(), dir_);
  EXPECT_TRUE(socket_path.parent_path().filename().string().starts_with("atalaya-decoder-"));
  EXPECT_TRUE(std::filesystem::is_socket(socket_path));

  const int lpt = ConnectTo(started->socket);
  ASSERT_GE(lpt, 0) << std::strerror(errno);
  // Each read answered by one byte: what was written, or the idle status lines.
  ASSERT_TRUE(WriteAll(lpt, Request('W', 0, 0x5A) + Request('R', 0) + Request('R', 1) +
                                Request('W', 2, 0x2C) + Request('R', 2) +
                                Request('W', 0x402, 0x34) + Request('R', 0x402)));
  EXPECT_EQ(ReadBytes(lpt, 4), "\x5A\xD8\x2C\x34");
  // Requests split across writes, and several writes before a read.
  const std::string split = Request('W', 0, 0x11) + Request('W', 0, 0x22) + Request('R', 0);
  for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{4}}) {
    ASSERT_TRUE(WriteAll(lpt, split.substr(0, piece)));
    ASSERT_TRUE(WriteAll(lpt, split.substr(piece)));
    EXPECT_EQ(ReadBytes(lpt, 1), "\x22") << piece;
  }

  // The serial side answers while the parallel connection is open.
  const int serial = OpenRawPort(started->serial);
  ASSERT_GE(serial, 0) << std::strerror(errno);
  EXPECT_EQ(SerialExchange(serial, AddChecksum("%PR?")), "$.PR\r");

  // An unknown operation ends the connection; replies before it still come.
  ASSERT_TRUE(WriteAll(lpt, Request('R', 0) + "X\x01\x00\x00" + Request('R', 0)));
  EXPECT_EQ(ReadBytes(lpt, 1), "\x22");
  EXPECT_TRUE(ClosedByPeer(lpt));
  ::close(lpt);

  // The next PC connects to the same decoder.
  const int again = ConnectTo(started->socket);
  ASSERT_GE(again, 0) << std::strerror(errno);
  ASSERT_TRUE(WriteAll(again, Request('R', 0)));
  EXPECT_EQ(ReadBytes(again, 1), "\x22");
  EXPECT_EQ(SerialExchange(serial, AddChecksum("%PR?")), "$.PR\r");
  ::close(again);
  ::close(serial);

  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 3) << "the unknown operation is a violation";
  EXPECT_FALSE(std::filesystem::exists(socket_path));
  EXPECT_FALSE(std::filesystem::exists(socket_path.parent_path()));
}

TEST_F(ParallelSocketProgramTest, AWholeUploadThroughBothPorts) {
  const std::string socket_path = (dir_ / "lpt.sock").string();
  DecoderProcess decoder({"--strict", "--lpt-socket", socket_path, "--export", dir_.string()});
  const std::optional<Started> started = Start(decoder);
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(started->socket, socket_path);
  const int serial = OpenRawPort(started->serial);
  ASSERT_GE(serial, 0) << std::strerror(errno);

  std::vector<uint8_t> firmware(500);
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 31 + 7);
  std::vector<uint8_t> boot(300);
  for (size_t i = 0; i < boot.size(); ++i) boot[i] = static_cast<uint8_t>(i * 17 + 2);

  struct Upload {
    std::string prefix;
    uint32_t address;
    const std::vector<uint8_t>& bytes;
    std::string own_line;  // only after "%SL="
    std::string query;
  };
  const Upload uploads[] = {
      {"%SL=", 0x7FE00000, firmware, "$.SL\r", "%DL?"},
      {"%PL=", 0xFFF82000, boot, "", "%PL?"},
  };
  for (const Upload& u : uploads) {
    EXPECT_EQ(SerialExchange(serial, Announcement(u.prefix, u.address, u.bytes)),
              "$." + u.prefix.substr(1, 2) + "\r");
    SocketPort port(started->socket);
    ASSERT_EQ(port.Open(), std::nullopt);
    HandPc pc(port);
    const HandPc::TransferResult result = pc.Transfer(u.bytes);
    port.Close();
    EXPECT_EQ(result.sent, u.bytes.size()) << u.prefix;
    EXPECT_EQ(result.errors, 0) << u.prefix;
    EXPECT_TRUE(pc.messages.empty()) << u.prefix;
    if (!u.own_line.empty()) {
      EXPECT_EQ(ReadUntil(serial, '\r', kReplyTimeoutMs), u.own_line);
    }
    EXPECT_EQ(SerialExchange(serial, AddChecksum(u.query)), "$." + u.query.substr(1, 2) + "\r");
  }
  ::close(serial);

  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0) << "a healthy upload breaks no rule";
  EXPECT_FALSE(std::filesystem::exists(socket_path));
  std::ifstream in(dir_ / "boot.bin", std::ios::binary);
  const std::string exported((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  ASSERT_EQ(exported.size(), kBootAreaSize);
  EXPECT_EQ(exported.substr(0x2000, boot.size()), std::string(boot.begin(), boot.end()));
  EXPECT_EQ(exported.substr(0, 0x2000), std::string(0x2000, '\xFF'));
}

TEST_F(ParallelSocketProgramTest, ASecondPcWaitsUntilTheFirstIsDone) {
  DecoderProcess decoder({"--erased"});
  const std::optional<Started> started = Start(decoder);
  ASSERT_TRUE(started.has_value());
  const int first = ConnectTo(started->socket);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(WriteAll(first, Request('R', 0)));
  ASSERT_EQ(ReadBytes(first, 1), std::string(1, '\0'));  // the first one is being served

  // The second one's read goes out before the first one writes.
  const int second = ConnectTo(started->socket);
  ASSERT_GE(second, 0) << "queued, not turned away";
  ASSERT_TRUE(WriteAll(second, Request('R', 0)));
  ASSERT_TRUE(WriteAll(first, Request('W', 0, 0x44) + Request('R', 0)));
  EXPECT_EQ(ReadBytes(first, 1), "\x44");
  pollfd ready{second, POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 0), 0) << "answered while the first PC held the port";
  ::close(first);
  // Served once the first is gone, and after everything the first did.
  EXPECT_EQ(ReadBytes(second, 1), "\x44");
  ::close(second);
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
}

TEST_F(ParallelSocketProgramTest, OptionsSetTheFaultPlan) {
  // What the PC's steps meet with each option, over the socket.
  struct Case {
    std::vector<std::string> args;
    std::string link_state;
    std::vector<std::string> messages;
    std::vector<int> sends;  // SendByte results, each failed one followed by a recovery
    bool recovery_failed;
  };
  const Case cases[] = {
      {{}, "DNA", {}, {0, 0}, false},
      {{"--lpt-no-negotiation"}, "ERROR", {"traduc1"}, {0}, false},
      {{"--lpt-ack-stuck"}, "ERROR", {"traduc2"}, {0}, false},
      {{"--lpt-select-high"}, "ERROR", {"traduc3"}, {0}, false},
      {{"--lpt-reverse-data"}, "DA", {}, {0}, false},
      {{"--lpt-busy-after", "1"}, "DNA", {}, {0, 1, 1}, false},
      {{"--lpt-nack-byte", "1"}, "DNA", {}, {0, 2, 0}, false},
      {{"--lpt-nack-byte", "0", "--lpt-nack-always"}, "DNA", {}, {2, 2, 2}, false},
      {{"--lpt-nack-byte", "0", "--lpt-perror-stuck"}, "DNA", {}, {2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "healthy" : c.args[0]);
    DecoderProcess decoder(c.args);
    const std::optional<Started> started = Start(decoder);
    ASSERT_TRUE(started.has_value());
    const int serial = OpenRawPort(started->serial);
    ASSERT_GE(serial, 0);
    EXPECT_EQ(SerialExchange(serial, Announcement("%PL=", 0xFFF82000, std::vector<uint8_t>(3))),
              "$.PL\r");
    SocketPort port(started->socket);
    ASSERT_EQ(port.Open(), std::nullopt);
    HandPc pc(port);
    EXPECT_EQ(pc.OpenAndNegotiate(), c.link_state);
    EXPECT_EQ(pc.messages, c.messages);
    if (c.link_state != "ERROR") {
      EXPECT_TRUE(pc.Terminate());
    }
    bool recovery_failed = false;
    for (int expected : c.sends) {
      const int result = pc.SendByte(0);
      EXPECT_EQ(result, expected);
      if (result != 0) recovery_failed = pc.RecoverAfterError();
    }
    EXPECT_EQ(recovery_failed, c.recovery_failed);
    port.Close();
    ::close(serial);
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0);
  }
}

TEST_F(ParallelSocketProgramTest, ServiceOptionsOfTheUpload) {
  struct Case {
    const char* option;
    std::string announcement_reply;
    std::string query_reply;
  };
  const Case cases[] = {
      {"--erased", "$.FL\r", "$.FL\r"},
      {"--refuse-upload", "$?C0\r", "$?FL\r"},
      {"--wrong-final-answer", "$.FL\r", "$?FL\r"},
  };
  for (const Case& c : cases) {
    DecoderProcess decoder({c.option});
    const std::optional<Started> started = Start(decoder);
    ASSERT_TRUE(started.has_value());
    const int serial = OpenRawPort(started->serial);
    ASSERT_GE(serial, 0);
    // No bytes: the transfer is whole at once, so the query alone tells the answers apart.
    EXPECT_EQ(SerialExchange(serial, Announcement("%FL=", 0x7FF60000, {})), c.announcement_reply)
        << c.option;
    EXPECT_EQ(SerialExchange(serial, AddChecksum("%FL?")), c.query_reply) << c.option;
    ::close(serial);
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0);
  }
}

TEST_F(ParallelSocketProgramTest, EndsTheConnectionAfterThePlannedAccesses) {
  DecoderProcess decoder({"--lpt-close-after", "3"});
  const std::optional<Started> started = Start(decoder);
  ASSERT_TRUE(started.has_value());
  const int first = ConnectTo(started->socket);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(WriteAll(
      first, Request('W', 0, 0x10) + Request('R', 0) + Request('W', 0, 0x20) + Request('R', 0)));
  EXPECT_EQ(ReadBytes(first, 1), "\x10");
  EXPECT_TRUE(ClosedByPeer(first)) << "the fourth access is not served";
  ::close(first);

  // Every connection gets the same number, and the PC's port sees it lost.
  SocketPort port(started->socket);
  ASSERT_EQ(port.Open(), std::nullopt);
  EXPECT_EQ(port.In(kDataRegister), 0x20);
  port.Out(kDataRegister, 0x30);
  EXPECT_EQ(port.In(kDataRegister), 0x30);
  EXPECT_THROW(port.In(kDataRegister), PortLost);
  port.Close();
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
}

TEST_F(ParallelSocketProgramTest, TheSocketPathIsTakenOnlyWhenFree) {
  // A file that is not a socket belongs to someone else: the program does not start.
  const std::filesystem::path file = dir_ / "not-a-socket";
  std::ofstream(file) << "keep";
  {
    DecoderProcess decoder({"--lpt-socket", file.string()});
    ASSERT_TRUE(decoder.started());
    const std::optional<int> code = decoder.WaitForExit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
  }
  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
            "keep");

  // A socket left by a decoder that was killed is taken over.
  const std::string path = (dir_ / "lpt.sock").string();
  {
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  DecoderProcess running({"--lpt-socket", path});
  const std::optional<Started> started = Start(running);
  ASSERT_TRUE(started.has_value());

  // One a decoder still listens on is not.
  {
    DecoderProcess second({"--lpt-socket", path});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.WaitForExit(), 1);
  }
  const int fd = ConnectTo(path);
  ASSERT_GE(fd, 0) << "the first decoder's socket is still there";
  ASSERT_TRUE(WriteAll(fd, Request('R', 1)));
  EXPECT_EQ(ReadBytes(fd, 1), "\xD8");
  ::close(fd);
  running.Signal(SIGTERM);
  EXPECT_EQ(running.WaitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ParallelSocketProgramTest, HelpNamesTheParallelPortOptions) {
  DecoderProcess decoder({"--help"});
  ASSERT_TRUE(decoder.started());
  EXPECT_EQ(decoder.WaitForExit(), 0);
  const std::string help = decoder.RemainingOutput();
  for (const char* option :
       {"--lpt-socket", "--lpt-no-negotiation", "--lpt-select-high", "--lpt-ack-stuck",
        "--lpt-reverse-data", "--lpt-busy-after", "--lpt-nack-byte", "--lpt-nack-always",
        "--lpt-perror-stuck", "--lpt-close-after", "--refuse-upload", "--wrong-final-answer",
        "unix:"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace atalaya::sim
