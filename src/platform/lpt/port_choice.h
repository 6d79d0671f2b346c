#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/lpt/port_io.h"
#include "platform/lpt/lpt_target.h"

namespace atalaya {

class TextTable;

// Where Linux tells about its parallel ports: /proc (sys/dev/parport/parportN) and /dev
// (the ppdev nodes). Tests point these at trees of their own.
struct LptLookupPaths {
  std::string proc = "/proc";
  std::string dev = "/dev";
};

// The port to use when --lpt names none: the ppdev device of the port the kernel found at
// `base` (by each port's base-addr), when that device exists; otherwise direct I/O at `base`.
// Of several ports at one base, the lowest-numbered.
LptTarget DefaultLptTarget(uint16_t base, const LptLookupPaths& paths = {});

// The backend for `target`, not yet open. `texts` must outlive it.
std::unique_ptr<PortIo> MakePortIo(const LptTarget& target, const TextTable& texts,
                                   const LptLookupPaths& paths = {});

}  // namespace atalaya
