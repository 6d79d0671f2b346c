# Shared by the scripts that start the virtual decoder for the window or the tools; sourced, not
# run.
#
# start_decoder BUILD_DIR OUTPUT_FILE [DECODER OPTIONS...]
#   starts build/atalaya-virtual-decoder in the background, its output in OUTPUT_FILE, and waits
#   (up to 10 s) for the three lines it prints: the serial device, the parallel port and its
#   stand-in trap routine. Sets decoder_pid, decoder_device, decoder_lpt and decoder_trap;
#   returns 1 when the decoder did not start.
# stop_decoder
#   ends it, if it runs.
decoder_pid=""

start_decoder() {
  local build_dir=$1 output=$2
  shift 2
  "$build_dir/atalaya-virtual-decoder" "$@" >"$output" &
  decoder_pid=$!
  for _ in $(seq 100); do
    [[ -f "$output" ]] && (($(wc -l <"$output") >= 3)) && break
    kill -0 "$decoder_pid" 2>/dev/null || break
    sleep 0.1
  done
  decoder_device=$(sed -n 1p "$output")
  decoder_lpt=$(sed -n 2p "$output")
  decoder_trap=$(sed -n 3p "$output" | sed 's/^trap://')
  [[ -n "$decoder_device" && -n "$decoder_lpt" && -n "$decoder_trap" ]]
}

stop_decoder() {
  if [[ -n "$decoder_pid" ]]; then
    kill "$decoder_pid" 2>/dev/null || true
    wait "$decoder_pid" 2>/dev/null || true
    decoder_pid=""
  fi
}
