#!/usr/bin/env bash
# Starts Atalaya attached to the virtual decoder, so everything can be tried without hardware.
# Without a display it runs a short walkthrough with atalaya-cli against the virtual decoder
# instead, and says how to open the window.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
state_dir="$build_dir/virtual-decoder"
mkdir -p "$state_dir"

# The virtual decoder keeps its EEPROM and both flash chips between runs, like a real one, so a
# list sent to it or a firmware programmed is still there next time. It also writes what it
# holds in memory (frame buffer, flash with the channel list) there.
source "$(dirname "$0")/decoder.sh"
trap stop_decoder EXIT
if ! start_decoder "$build_dir" "$state_dir/device" --state "$state_dir" --export "$state_dir" \
  2>"$state_dir/log"; then
  echo "No se pudo arrancar el decodificador virtual:" >&2
  cat "$state_dir/log" >&2
  exit 1
fi
device=$decoder_device
lpt=$decoder_lpt
# Its stand-in trap routine, the only one it needs: what the real routine does is emulated.
trap_file=$decoder_trap
echo "Decodificador virtual en $device, puerto paralelo en $lpt (su EEPROM y sus flash en $state_dir)"
echo "Su memoria: $state_dir/frame.bin (imagen de vídeo), $state_dir/flash.bin (flash con canales)"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  "$build_dir/atalaya" --port "$device" --lpt "$lpt" --trap "$trap_file"
  exit $?
fi

cli="$build_dir/atalaya-cli"
work=$(mktemp -d)
trap 'stop_decoder; rm -rf "$work"' EXIT
cat <<MSG

No hay pantalla (DISPLAY y WAYLAND_DISPLAY están vacías), así que en lugar de la ventana
se muestra un recorrido con atalaya-cli contra el decodificador virtual.

MSG
echo "1. Leer la EEPROM entera:  atalaya-cli eeprom read --port $device eeprom.bin"
"$cli" eeprom read --port "$device" "$work/eeprom.bin"
echo "   $(stat -c %s "$work/eeprom.bin") bytes leídos; las primeras filas:"
od -A x -t x1 -N 48 "$work/eeprom.bin" | sed 's/^/   /'
echo
echo "2. Verificarla contra el decodificador:  atalaya-cli eeprom verify --port $device eeprom.bin"
"$cli" eeprom verify --port "$device" "$work/eeprom.bin"
echo
echo "3. Probar el puerto paralelo del decodificador:  atalaya-cli send --port $device %PR?"
echo "   respuesta: $("$cli" send --port "$device" '%PR?')"
echo
echo "4. La lista de canales de su flash:  atalaya-cli channels dump flash.bin"
# Into a file first: `head` leaving early would end the listing with SIGPIPE, and pipefail the
# walkthrough with it.
"$cli" channels dump "$state_dir/flash.bin" >"$work/list.tsv"
head -n 8 "$work/list.tsv" | cut -c 1-100 | sed 's/^/   /'
echo "   ..."
echo
echo "5. La imagen de vídeo capturada, en JPEG:  atalaya-cli frame convert frame.bin imagen.jpg"
"$cli" frame convert "$state_dir/frame.bin" "$state_dir/imagen.jpg"
echo "   escrita en $state_dir/imagen.jpg"
echo
echo "6. Enviar un firmware por los puertos serie y paralelo (los primeros 16 KiB del que tiene"
echo "   en su flash, a la zona de arranque FFF82000):"
echo "   atalaya-cli firmware upload --port $device --lpt $lpt --address FFF82000 firmware.bin"
head -c 16384 "$state_dir/flash-firmware.bin" >"$work/firmware.bin"
"$cli" firmware upload --port "$device" --lpt "$lpt" --address FFF82000 "$work/firmware.bin" \
  2>&1 | sed 's/^/   /'
echo
echo "7. Pedir al decodificador que compruebe su puerto paralelo:  atalaya-cli lpt check --port $device"
"$cli" lpt check --port "$device" 2>&1 | sed 's/^/   /'
echo
echo "8. Identificar la CPU por el cable JTAG:  atalaya-cli jtag id --lpt $lpt"
"$cli" jtag id --lpt "$lpt" 2>/dev/null | sed 's/^/   /'
echo
echo "9. Leer por JTAG los primeros bytes de su tabla de canales en RAM:"
echo "   atalaya-cli jtag read 401289A0 40 ram.bin --lpt $lpt"
"$cli" jtag read 401289A0 40 "$work/ram.bin" --lpt "$lpt" 2>/dev/null
od -A x -t x1z -N 64 "$work/ram.bin" | sed 's/^/   /'

echo
echo "10. Leer por JTAG la cabecera del firmware de su flash (7FE00000):"
echo "   atalaya-cli jtag read 7FE00000 20 firmware.bin --lpt $lpt"
"$cli" jtag read 7FE00000 20 "$work/firmware-head.bin" --lpt "$lpt" 2>/dev/null
od -A x -t x1z -N 32 "$work/firmware-head.bin" | sed 's/^/   /'

echo
echo "11. Leer la EEPROM por JTAG, con la rutina trap:"
echo "   atalaya-cli jtag eeprom-read eeprom-jtag.bin --length 40 --lpt $lpt --trap $trap_file"
"$cli" jtag eeprom-read "$work/eeprom-jtag.bin" --length 40 --lpt "$lpt" --trap "$trap_file" \
  2>/dev/null
od -A x -t x1z -N 64 "$work/eeprom-jtag.bin" | sed 's/^/   /'
# The decoder above stops with this script, so the hint starts one of its own under a fixed
# name that the window can be given before the device is known.
link=/tmp/atalaya-decoder
cat <<MSG

Para abrir la ventana sin pantalla real, con una pantalla virtual: arranque el decodificador
virtual con un nombre fijo para su dispositivo, abra la ventana en ese nombre y, al cerrarla,
detenga el decodificador:
  $build_dir/atalaya-virtual-decoder --state $state_dir --link $link \\
    --lpt-socket $link.sock &
  xvfb-run -a $build_dir/atalaya --port $link --lpt unix:$link.sock --trap $state_dir/trap.bin
  kill \$!
MSG
