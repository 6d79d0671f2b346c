// The virtual decoder's loop over several descriptors at once.
#include "sim/io/server_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace atalaya::sim {
namespace {

struct Pipe {
  Pipe() { ok = ::pipe(fds) == 0; }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int read_end() const { return fds[0]; }
  void Say(const std::string& text) const {
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  int fds[2] = {-1, -1};
  bool ok = false;
};

std::string Drain(int fd) {
  char buffer[64];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

TEST(ServerLoopTest, CallsTheHandlerOfEachReadyDescriptorUntilStopped) {
  Pipe serial, parallel;
  ASSERT_TRUE(serial.ok && parallel.ok);
  std::string heard;
  int turns_without_parallel = 0;
  ServerLoop loop;
  loop.Watch(serial.read_end(), [&](short revents) {
    ASSERT_TRUE(revents & POLLIN);
    heard += "S:" + Drain(serial.read_end()) + ";";
    // A handler may start watching another descriptor, as a socket accepting a connection does.
    loop.Watch(parallel.read_end(), [&](short) {
      heard += "P:" + Drain(parallel.read_end()) + ";";
      loop.Unwatch(parallel.read_end());
    });
  });
  serial.Say("%PR?");
  parallel.Say("W");
  loop.Run([&] { return heard.find("P:") != std::string::npos || ++turns_without_parallel > 50; },
           10);
  EXPECT_EQ(heard, "S:%PR?;P:W;");

  // Unwatched: its data stays unread while the loop turns.
  parallel.Say("R");
  int turns = 0;
  loop.Run([&] { return ++turns > 3; }, 1);
  EXPECT_EQ(heard, "S:%PR?;P:W;");
  EXPECT_EQ(Drain(parallel.read_end()), "R");
}

TEST(ServerLoopTest, ARestingDescriptorIsLeftOutUntilTakenBack) {
  Pipe restless, busy;
  ASSERT_TRUE(restless.ok && busy.ok);
  restless.Say("x");  // stays readable: it is never drained, like a hung-up pseudo-terminal
  int restless_calls = 0;
  std::string heard;
  ServerLoop loop;
  loop.Watch(restless.read_end(), [&](short) {
    ++restless_calls;
    loop.Rest(restless.read_end(), 60'000);
  });
  loop.Watch(busy.read_end(), [&](short) { heard += Drain(busy.read_end()); });

  // The other descriptor is served turn after turn while the first one rests.
  int turns = 0;  // a bound on a broken loop, not a measure
  for (const char* word : {"a", "b", "c"}) {
    busy.Say(word);
    loop.Run([&] { return heard.ends_with(word) || ++turns > 1000; }, 5);
  }
  EXPECT_EQ(heard, "abc");
  EXPECT_EQ(restless_calls, 1);

  loop.Rest(restless.read_end(), 0);
  loop.Run([&] { return restless_calls == 2 || ++turns > 2000; }, 5);
  EXPECT_EQ(restless_calls, 2);
}

}  // namespace
}  // namespace atalaya::sim
