#pragma once

#include <cstdint>
#include <span>

#include "core/config/text_table.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/memory_image.h"
#include "core/shell/clock.h"
#include "core/shell/task_status.h"

namespace atalaya {

// Where the transfer loops report while blocks go over the link: the page's status rows and
// progress bar, measured on the clock, numbers written with the user's decimal separator.
struct TransferProgress {
  TaskStatus& status;
  Clock& clock;
  const TextTable& texts;
  char decimal_separator = '.';
};

// Reads `count` bytes from `address` on into `image`, block by block, until they are all there
// or a read fails: the bytes received. A block never lands past the image's allocation, however
// many bytes the decoder answers.
uint32_t ReceiveRange(DebugLink& link, MemoryImage& image, uint32_t address, uint32_t count,
                      const TransferProgress& progress);

// Writes the first `count` of `bytes` at `address`: the whole words block by block, then a last
// partial word by reading it and writing it back with the new bytes in front. Dirección counts
// from `shown_base`, the progress bar from `progress_base`. The bytes sent.
uint32_t SendRange(DebugLink& link, std::span<const uint8_t> bytes, uint32_t address,
                   uint32_t shown_base, uint32_t progress_base, uint32_t count,
                   const TransferProgress& progress);

// A whole RAM write as one connection: the bytes sent.
uint32_t SendToRam(DebugLink& link, const MemoryImage& image, uint32_t address, uint32_t count,
                   LogPane& log, const TransferProgress& progress);

}  // namespace atalaya
