// The parallel port over a socket, against a peer in the test that speaks the wire: the exact
// bytes of each access in order, reads answered by the peer, writes that reach it even when no
// read follows, a peer that goes away or falls silent ending the operation with a message, and
// nobody listening said so at Open. Every case runs over a Unix socket and over TCP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/config/text_table.h"
#include "platform/lpt/socket_port.h"

namespace atalaya {
namespace {

namespace fs = std::filesystem;

enum class Transport { kUnix, kTcp };

std::string TempFolderPath() {
  std::string name = (fs::temp_directory_path() / "atalaya-lpt-XXXXXX").string();
  return ::mkdtemp(name.data()) != nullptr ? name : "";
}

// What a register reads before anything is written to it: something the client cannot guess.
uint8_t FirstValue(uint16_t offset) { return static_cast<uint8_t>(offset * 37 + 11); }

// The far side of the wire: takes one connection, keeps every byte it receives, and answers each
// read with the value last written to that register (FirstValue before any). It can hang up after
// a number of requests (without answering the last), or never answer.
class WirePeer {
 public:
  struct Behaviour {
    int hang_up_after = -1;  // requests; -1: stay until the client closes
    bool answers = true;
  };

  WirePeer(Transport transport, Behaviour behaviour) : behaviour_(behaviour) {
    if (transport == Transport::kUnix) {
      folder_ = TempFolderPath();
      const std::string path = folder_ + "/decoder.sock";
      listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
      target_ = "unix:" + path;
    } else {
      listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof address;
      if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
          ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
      }
      target_ = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    if (::listen(listener_, 1) != 0) target_.clear();
    if (!target_.empty()) thread_ = std::thread([this] { Serve(); });
  }

  ~WirePeer() {
    ::shutdown(listener_, SHUT_RDWR);  // wakes an accept still waiting
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // The --lpt text that reaches this peer; empty when it could not be set up.
  const std::string& target() const { return target_; }

  // Everything received, once the connection has ended.
  std::string Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Serve() {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::map<uint16_t, uint8_t> registers;
    for (int requests = 0; requests != behaviour_.hang_up_after; ++requests) {
      uint8_t request[4];
      if (!ReadFully(connection, request, sizeof request)) break;
      received_.append(reinterpret_cast<const char*>(request), sizeof request);
      if (requests + 1 == behaviour_.hang_up_after) break;
      const uint16_t offset = static_cast<uint16_t>(request[1] | request[2] << 8);
      if (request[0] == 'W') {
        registers[offset] = request[3];
      } else if (request[0] == 'R') {
        if (!behaviour_.answers) continue;
        const auto known = registers.find(offset);
        const uint8_t answer = known != registers.end() ? known->second : FirstValue(offset);
        if (::send(connection, &answer, 1, MSG_NOSIGNAL) != 1) break;
      } else {
        break;
      }
    }
    ::close(connection);
  }

  static bool ReadFully(int fd, uint8_t* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
      const ssize_t count = ::recv(fd, buffer + got, size - got, 0);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      got += static_cast<size_t>(count);
    }
    return true;
  }

  const Behaviour behaviour_;
  std::string folder_;
  std::string target_;
  int listener_ = -1;
  std::thread thread_;
  std::string received_;
};

std::string Request(char operation, uint16_t offset, uint8_t value) {
  return {operation, static_cast<char>(offset & 0xFF), static_cast<char>(offset >> 8),
          static_cast<char>(value)};
}

class SocketPortTest : public testing::TestWithParam<Transport> {
 protected:
  std::string LostMessage(const WirePeer& peer) const {
    return texts_.Text(ExtraText::kLptLost) + " " + peer.target();
  }

  const TextTable texts_;
};

TEST_P(SocketPortTest, EachAccessIsFourBytesInOrderAndReadsGetThePeersAnswer) {
  WirePeer peer(GetParam(), {});
  ASSERT_FALSE(peer.target().empty());
  {
    SocketPort port(texts_, *ParseLptTarget(peer.target()));
    ASSERT_EQ(port.Open(), std::nullopt);
    port.Out(kDataRegister, 0x00);
    port.Out(kControlRegister, 0x0C);
    port.Out(kExtendedControlRegister, 0x34);
    // The peer echoes what was written, so this also proves the writes arrived before the read.
    EXPECT_EQ(port.In(kControlRegister), 0x0C);
    EXPECT_EQ(port.In(kStatusRegister), FirstValue(kStatusRegister));
    EXPECT_EQ(port.In(kExtendedControlRegister), 0x34);
    port.Out(kDataRegister, 0xAB);
    port.Out(kControlRegister, 0xFF);
    port.Close();
  }
  EXPECT_EQ(peer.Received(), Request('W', 0, 0x00) + Request('W', 2, 0x0C) +
                                 Request('W', 0x402, 0x34) + Request('R', 2, 0) +
                                 Request('R', 1, 0) + Request('R', 0x402, 0) +
                                 Request('W', 0, 0xAB) + Request('W', 2, 0xFF));
}

// Reads made ahead of their use go in their place in the sequence and get their own answers,
// however many are in flight (more than the port keeps: the excess is collected on the way).
TEST_P(SocketPortTest, ReadsAnsweredLaterKeepTheirPlaceAndTheirAnswers) {
  WirePeer peer(GetParam(), {});
  ASSERT_FALSE(peer.target().empty());
  std::string expected;
  {
    SocketPort port(texts_, *ParseLptTarget(peer.target()));
    ASSERT_EQ(port.Open(), std::nullopt);
    std::vector<uint8_t> values(100, 0);
    for (size_t i = 0; i < values.size(); ++i) {
      const auto written = static_cast<uint8_t>(i * 3);
      port.Out(kDataRegister, written);
      port.InLater(kDataRegister, &values[i]);
      expected += Request('W', 0, written) + Request('R', 0, 0);
    }
    port.Collect();
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(values[i], static_cast<uint8_t>(i * 3)) << i;
    // A plain read after a run still gets its own answer.
    uint8_t pending = 0;
    port.InLater(kControlRegister, &pending);
    EXPECT_EQ(port.In(kStatusRegister), FirstValue(kStatusRegister));
    EXPECT_EQ(pending, FirstValue(kControlRegister));
    expected += Request('R', 2, 0) + Request('R', 1, 0);
    port.Close();
  }
  EXPECT_EQ(peer.Received(), expected);
}

TEST_P(SocketPortTest, WritesWithNoReadAfterThemAllReachThePeerByClose) {
  WirePeer peer(GetParam(), {});
  ASSERT_FALSE(peer.target().empty());
  const uint16_t offsets[] = {kDataRegister, kControlRegister, kExtendedControlRegister};
  std::string expected;
  SocketPort port(texts_, *ParseLptTarget(peer.target()));
  ASSERT_EQ(port.Open(), std::nullopt);
  // Far more than the client keeps back at once.
  for (int i = 0; i < 5000; ++i) {
    const uint16_t offset = offsets[i % 3];
    const auto value = static_cast<uint8_t>(i * 7);
    port.Out(offset, value);
    expected += Request('W', offset, value);
  }
  port.Close();
  EXPECT_EQ(peer.Received(), expected);
}

TEST_P(SocketPortTest, APeerThatHangsUpInTheMiddleEndsTheOperationWithAMessage) {
  // The peer takes a write and a read, then hangs up instead of answering.
  WirePeer peer(GetParam(), {.hang_up_after = 2});
  ASSERT_FALSE(peer.target().empty());
  SocketPort port(texts_, *ParseLptTarget(peer.target()));
  ASSERT_EQ(port.Open(), std::nullopt);
  port.Out(kDataRegister, 0x55);
  try {
    port.In(kStatusRegister);
    ADD_FAILURE() << "a read with nobody to answer returned";
  } catch (const PortLost& lost) {
    EXPECT_EQ(lost.what(), LostMessage(peer));
  }
  // Whatever the engine tries next ends the same way, at once.
  EXPECT_THROW(port.Out(kControlRegister, 0x04), PortLost);
  EXPECT_THROW(port.In(kControlRegister), PortLost);
  port.Close();
}

TEST_P(SocketPortTest, WritesToAPeerThatHasGoneEndTheOperation) {
  WirePeer peer(GetParam(), {.hang_up_after = 0});
  ASSERT_FALSE(peer.target().empty());
  SocketPort port(texts_, *ParseLptTarget(peer.target()));
  ASSERT_EQ(port.Open(), std::nullopt);
  peer.Received();  // it has hung up
  std::string message;
  try {
    for (int i = 0; i < 1000000; ++i) port.Out(kDataRegister, static_cast<uint8_t>(i));
  } catch (const PortLost& lost) {
    message = lost.what();
  }
  EXPECT_TRUE(message.starts_with(LostMessage(peer))) << message;
}

TEST_P(SocketPortTest, APeerThatNeverAnswersARead) {
  WirePeer peer(GetParam(), {.answers = false});
  ASSERT_FALSE(peer.target().empty());
  SocketPort port(texts_, *ParseLptTarget(peer.target()), std::chrono::milliseconds(100));
  ASSERT_EQ(port.Open(), std::nullopt);
  try {
    port.In(kStatusRegister);
    ADD_FAILURE() << "a read nobody answered returned";
  } catch (const PortLost& lost) {
    EXPECT_EQ(lost.what(), LostMessage(peer) + "\n" + std::strerror(ETIMEDOUT));
  }
  port.Close();
}

INSTANTIATE_TEST_SUITE_P(BothTransports, SocketPortTest,
                         testing::Values(Transport::kUnix, Transport::kTcp),
                         [](const testing::TestParamInfo<Transport>& info) {
                           return info.param == Transport::kUnix ? "Unix" : "Tcp";
                         });

// A port nobody listens on, over each transport: the message names the --lpt text and the system's
// reason.
TEST(SocketPortOpenTest, NobodyListeningIsToldAtOpen) {
  const std::string folder = TempFolderPath();
  ASSERT_FALSE(folder.empty());
  // A TCP port that was free a moment ago: bound, read back, let go.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);

  struct Case {
    std::string target;
    int reason;
  };
  const Case cases[] = {
      {"unix:" + folder + "/nobody.sock", ENOENT},
      {"unix:" + folder + "/" + std::string(120, 'x'), ENAMETOOLONG},
      {"tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)), ECONNREFUSED},
  };
  const TextTable texts;
  for (const Case& c : cases) {
    SocketPort port(texts, *ParseLptTarget(c.target));
    EXPECT_EQ(port.Open(), "No hay ningún decodificador escuchando en : " + c.target + "\n" +
                               std::strerror(c.reason));
    EXPECT_THROW(port.In(kStatusRegister), PortLost);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace atalaya
