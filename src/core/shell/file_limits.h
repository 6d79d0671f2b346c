#pragma once

#include <cstddef>

namespace atalaya {

// The largest file each kind of input may be. Every file is read whole into memory, so a file
// chosen by mistake (a disk image, a video, /dev/zero) must be refused by its size before it is
// read, not after it froze the window or filled the memory. Each limit is far above the largest
// genuine file of its kind.

// EEPROM files: 5758 bytes as the program writes them; hand-edited text may carry more lines.
inline constexpr size_t kEepromFileLimit = size_t{1} << 20;
// Frame-buffer captures: at most 640000 bytes are ever looked at.
inline constexpr size_t kCaptureFileLimit = size_t{16} << 20;
// Flash images and RAM channel tables: the decoder's two flash chips hold a few MiB in all.
inline constexpr size_t kMemoryImageLimit = size_t{64} << 20;
// The data folder's INI files: settings, languages, models, flash types, symbol rates.
inline constexpr size_t kDataFileLimit = size_t{4} << 20;

}  // namespace atalaya
