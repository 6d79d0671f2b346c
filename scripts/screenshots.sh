#!/usr/bin/env bash
# The README's pictures: the window attached to the virtual decoder, as `make run` shows it,
# each page after a little work (the EEPROM read, the CPU identified, the parallel port checked,
# a terminal line, the picture captured, the channel list loaded), saved as small PNGs.
#
#   scripts/screenshots.sh BUILD_DIR OUT_FOLDER
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
out=${2:-docs/screenshots}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/scripts/decoder.sh"
work=$(mktemp -d)
trap 'stop_decoder; rm -rf "$work"' EXIT

# A data folder of its own, so the pictures show the supplied settings and leave them as they are.
cp -r "$source_dir/data/INIs" "$work/INIs"
mkdir -p "$work/memory"
start_decoder "$build_dir" "$work/device" --state "$work/state" --export "$work/memory" \
  2>/dev/null
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir/atalaya-screenshot" "$work/page" \
  "$work/INIs/" "$work/memory/frame.bin" "$work/memory/flash.bin" "$decoder_device" \
  "$decoder_lpt" "$decoder_trap" >/dev/null
names=(eeprom jtag firmware terminal channels picture configuration about)
for i in "${!names[@]}"; do
  cp "$work/page-$i.png" "$out/${names[$i]}.png"
done
cp "$work/page-fields.png" "$out/eeprom-fields.png"
ls -la "$out"
