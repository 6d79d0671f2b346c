#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sim/io/server_loop.h"
#include "sim/lpt/decoder_port.h"

namespace atalaya::sim {

// The decoder's parallel port on a Unix socket, for a PC in another program. The wire is fixed
// (other programs speak it): the PC connects when it opens port access and closes when done;
// each register access is 4 bytes, 'W' (0x57) or 'R' (0x52), the offset as 16-bit little-endian,
// a value byte (0 for 'R'); a read is answered by exactly one byte, writes by nothing; strictly
// in order. Any other operation byte ends the connection and is a protocol violation. The
// accesses go to the decoder's port: the firmware loader and, when the port has one, the JTAG
// TAP, as DecoderPort shares the registers between them.
//
// One PC at a time, as one cable: while a connection is served the next one waits, queued by the
// system, and is taken when the first ends. A PC that closes and at once reconnects for its next
// operation is so never turned away, whatever order the server sees the two in.
class ParallelSocketServer {
 public:
  explicit ParallelSocketServer(const DecoderPort& port);
  // Stops listening and removes the socket file (if it is still ours) and the folder Open made.
  ~ParallelSocketServer();
  ParallelSocketServer(const ParallelSocketServer&) = delete;
  ParallelSocketServer& operator=(const ParallelSocketServer&) = delete;

  // Listens at `path`, replacing a socket left there by an earlier run but no other file; with an
  // empty path, at "lpt.sock" in a fresh folder under $TMPDIR (or /tmp). The reason (in Spanish)
  // when it cannot.
  std::optional<std::string> Open(const std::string& path);
  const std::string& path() const { return path_; }
  // The fresh folder Open made for the socket; empty when it was given a path. Anything else
  // put there must be gone before this server ends, or the folder stays behind.
  const std::string& made_folder() const { return made_folder_; }

  // Serves connections from `loop`'s turns from now on.
  void Attach(ServerLoop& loop);

  bool connected() const { return connection_ >= 0; }

  // Called after each batch of requests has been answered, so that what the accesses made the
  // decoder want to say on its serial line goes out now.
  std::function<void()> after_requests;
  // Called with each protocol violation as the decoder records it during a batch.
  std::function<void(const std::string& violation)> on_violation;

 private:
  void Accept();
  void Serve(short revents);
  void EndConnection();
  // Runs the complete requests in `bytes`, keeping a partial one for the next read; false when
  // the connection must end (an unknown operation, or the plan's last access served).
  bool RunRequests(const uint8_t* bytes, size_t count);

  DecoderPort port_;
  ServerLoop* loop_ = nullptr;
  int listener_ = -1;
  int connection_ = -1;
  std::string path_;
  std::string made_folder_;  // the temporary folder Open made, removed at the end
  dev_t socket_device_ = 0;  // identify our socket file, so another's is never removed
  ino_t socket_inode_ = 0;
  std::array<uint8_t, 4> partial_{};  // a request split across reads
  size_t partial_count_ = 0;
  int64_t accesses_ = 0;  // in this connection
  std::string replies_;   // answers to the reads of one batch, reused
};

}  // namespace atalaya::sim
