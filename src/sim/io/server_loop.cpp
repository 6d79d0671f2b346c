#include "sim/io/server_loop.h"

#include <poll.h>

#include <algorithm>

namespace atalaya::sim {

void ServerLoop::Watch(int fd, Handler handler) {
  for (Watched& each : watched_) {
    if (each.fd == fd) {
      each.handler = std::move(handler);
      return;
    }
  }
  watched_.push_back({fd, std::move(handler)});
}

void ServerLoop::Unwatch(int fd) {
  std::erase_if(watched_, [fd](const Watched& each) { return each.fd == fd; });
}

void ServerLoop::Rest(int fd, int ms) {
  for (Watched& each : watched_) {
    if (each.fd == fd)
      each.resume_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
}

void ServerLoop::Run(const std::function<bool()>& stop, int wait_ms) {
  std::vector<pollfd> ready;
  while (!stop()) {
    ready.clear();
    int timeout_ms = wait_ms;
    const Time now = std::chrono::steady_clock::now();
    for (const Watched& each : watched_) {
      if (each.resume_at > now) {
        // Woken in time to take it back; rounded up, so the rest is over by then.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(each.resume_at - now);
        timeout_ms = std::min(timeout_ms, static_cast<int>(left.count()));
        continue;
      }
      ready.push_back({each.fd, POLLIN, 0});
    }
    // A signal ends the wait early (EINTR), so a stop request is seen at once.
    if (::poll(ready.data(), ready.size(), timeout_ms) <= 0) continue;
    for (const pollfd& entry : ready) {
      if (entry.revents == 0) continue;
      // Looked up again: an earlier handler of this turn may have unwatched it.
      const auto found =
          std::find_if(watched_.begin(), watched_.end(),
                       [&entry](const Watched& each) { return each.fd == entry.fd; });
      if (found == watched_.end()) continue;
      const Handler handler = found->handler;  // a copy: the handler may replace itself
      handler(entry.revents);
    }
  }
}

}  // namespace atalaya::sim
