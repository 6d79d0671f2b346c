#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace atalaya::sim {

// Waits on every descriptor the virtual decoder serves at once (the serial side's
// pseudo-terminal, and the parallel-port socket with its connections) and calls the handler of
// each one that is ready.
class ServerLoop {
 public:
  // Called with poll()'s revents for the descriptor.
  using Handler = std::function<void(short revents)>;

  // Watches `fd` for input (and hang-up) from the next turn on; a second call replaces the
  // handler. Handlers may watch and unwatch descriptors themselves.
  void Watch(int fd, Handler handler);
  void Unwatch(int fd);
  // Leaves `fd` out of the turns for the next `ms` milliseconds (0: takes it back at once). For
  // a descriptor that reports a lasting state rather than data, such as a pseudo-terminal nobody
  // holds open, which would otherwise wake every turn and keep the others waiting.
  void Rest(int fd, int ms);

  // Turns until `stop` answers true, looking at it at least every `wait_ms` milliseconds and
  // after every signal.
  void Run(const std::function<bool()>& stop, int wait_ms);

 private:
  using Time = std::chrono::steady_clock::time_point;
  struct Watched {
    int fd;
    Handler handler;
    Time resume_at{};  // resting until then
  };
  std::vector<Watched> watched_;
};

}  // namespace atalaya::sim
