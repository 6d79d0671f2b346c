#!/usr/bin/env bash
# Every benchmark of the project in one run, then one table of their figures against their
# targets (scripts/bench_table.py). The window's benchmarks run under Xvfb, on a copy of the
# supplied data folder, so the settings beside the program are never touched.
#
#   scripts/bench.sh BUILD_DIR        (`make bench`)
#
# The figures are noisy on a shared machine: run it when nothing else is busy.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/scripts/decoder.sh"
work=$(mktemp -d)
trap 'stop_decoder; rm -rf "$work"' EXIT

run_json() {  # NAME PROGRAM [OPTIONS...]
  local name=$1
  shift
  echo "$name..." >&2
  "$@" --benchmark_out="$work/$name.json" --benchmark_out_format=json >/dev/null
}

run_json eeprom "$build_dir/atalaya-eeprom-bench"
run_json lpt "$build_dir/atalaya-lpt-bench"
run_json jtag "$build_dir/atalaya-jtag-bench"
run_json channels "$build_dir/atalaya-channels-bench"
# One core of its own when it can have one: the conversion is short enough for any other job on
# the same core to show in its median.
pin=()
if command -v taskset >/dev/null && (($(nproc) > 1)); then pin=(taskset -c 1); fi
run_json frame "${pin[@]}" "$build_dir/atalaya-frame-bench" --benchmark_repetitions=15

# The window left idle with its serial port open on the virtual decoder.
cp -r "$source_dir/data/INIs" "$work/INIs"
start_decoder "$build_dir" "$work/device" 2>/dev/null
echo "startup..." >&2
xvfb-run -a "$build_dir/atalaya-startup-bench" "$work/INIs/" "$decoder_device" \
  >"$work/startup.txt" 2>/dev/null
echo "channels page..." >&2
xvfb-run -a "$build_dir/atalaya-channels-page-bench" >"$work/page.txt" 2>/dev/null

python3 "$source_dir/scripts/bench_table.py" "$work"
