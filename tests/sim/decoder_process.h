#pragma once

// One run of the real atalaya-virtual-decoder program, and the plain POSIX calls the tests talk
// to it with the way the service tool does: its pseudo-terminal and its parallel-port socket.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace atalaya::sim {

// Generous: these bound how long a broken program can hang the test, they measure nothing.
inline constexpr int kReplyTimeoutMs = 5000;
inline constexpr auto kExitTimeout = std::chrono::seconds(10);

using WallClock = std::chrono::steady_clock;

inline int RemainingMs(WallClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WallClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads from `fd` until `end` arrives; nothing on timeout, end of file or error.
inline std::optional<std::string> ReadUntil(int fd, char end, int timeout_ms) {
  const WallClock::time_point deadline = WallClock::now() + std::chrono::milliseconds(timeout_ms);
  std::string text;
  while (true) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, RemainingMs(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    text.push_back(c);
    if (c == end) return text;
  }
}

inline bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The serial port as the PC opens it.
inline int OpenRawPort(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    return -1;
  }
  ::cfmakeraw(&settings);
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One run of the program, with its standard output on a pipe. Killed if a test leaves it behind.
class DecoderProcess {
 public:
  explicit DecoderProcess(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> all = {VIRTUAL_DECODER_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
  }

  ~DecoderProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
  }

  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  bool started() const { return pid_ > 0 && stdout_ >= 0; }

  // The first line of the output, without its LF.
  std::optional<std::string> ReadLine() {
    std::optional<std::string> line = ReadUntil(stdout_, '\n', kReplyTimeoutMs);
    if (line) line->pop_back();
    return line;
  }

  void Signal(int signal_number) { ::kill(pid_, signal_number); }

  // The exit code, or nothing when the program did not exit normally in time.
  std::optional<int> WaitForExit() {
    const WallClock::time_point deadline = WallClock::now() + kExitTimeout;
    while (WallClock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        if (!WIFEXITED(status)) return std::nullopt;
        return WEXITSTATUS(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Everything written to standard output, once the program has exited.
  std::string RemainingOutput() {
    std::string text;
    while (std::optional<std::string> chunk = ReadUntil(stdout_, '\n', kReplyTimeoutMs)) {
      text += *chunk;
    }
    return text;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};

}  // namespace atalaya::sim
