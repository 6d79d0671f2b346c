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

void ServerLoop::Run(const std::function<bool()>& stop, int wait_ms) {
  while (!stop()) {
    std::vector<pollfd> ready;
    ready.reserve(watched_.size());
    for (const Watched& each : watched_) ready.push_back({each.fd, POLLIN, 0});
    // A signal ends the wait early (EINTR), so a stop request is seen at once.
    if (::poll(ready.data(), ready.size(), wait_ms) <= 0) continue;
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
