#!/usr/bin/env python3
"""The figures of one run of every benchmark (scripts/bench.sh) against their targets, as a
Markdown table for the README. Reads the folder bench.sh filled: Google Benchmark's JSON files
and the lines the window benchmarks print.

    python3 scripts/bench_table.py FOLDER
"""
import json
import re
import sys
from pathlib import Path

folder = Path(sys.argv[1])
rows = []  # (benchmark, figure, measured text, target text, met or None)


def results(name):
    with open(folder / f"{name}.json") as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def milliseconds(entry, key="real_time"):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
    return entry[key] * scale


def add(benchmark, figure, value, unit, target=None, limit=None, at_most=True, digits=2):
    measured = f"{value:.{digits}f} {unit}".strip()
    met = None
    if limit is not None:
        met = value <= limit if at_most else value >= limit
    rows.append((benchmark, figure, measured, target or "—", met))


def text_of(name):
    return (folder / name).read_text(encoding="utf-8", errors="replace")


eeprom = results("eeprom")
for key, figure in (("BM_FullRead/real_time", "full read"), ("BM_FullWrite/real_time", "full write")):
    entry = eeprom[key]
    add("EEPROM over a pseudo-terminal", f"{figure}: CPU per row", entry["cpu_ms_per_row"], "ms",
        "< 0.5 ms (1 % of a 9600-baud row)", 0.5, digits=3)
    add("EEPROM over a pseudo-terminal", f"{figure}: rows per second", entry["rows_per_s"], "",
        digits=0)

lpt = results("lpt")
entry = lpt["BM_AccessesPerByte"]
add("Firmware upload, parallel port", "register reads per byte", entry["reads_per_byte"], "",
    "3", 3, digits=0)
add("Firmware upload, parallel port", "register writes per byte", entry["writes_per_byte"], "",
    "3", 3, digits=0)
add("Firmware upload, parallel port", "engine time per access", entry["ns_per_access"] * 1e9,
    "ns", "< 10 ns", 10)
add("Firmware upload, parallel port", "ceiling at 1 µs per access", entry["KBps_at_1us"], "KB/s",
    digits=0)
add("Firmware upload, parallel port", "to the virtual decoder's socket",
    lpt["BM_SocketUpload/real_time"]["KBps"], "KB/s", digits=1)

jtag = results("jtag")
for arg, writes, what in (("0", 2, "TDI repeated"), ("1", 3, "TDI changed")):
    entry = jtag[f"BM_LinkBit/{arg}"]
    add("JTAG link", f"accesses per bit, {what} (reads + writes)",
        entry["reads_per_bit"] + entry["writes_per_bit"], "", f"1 + {writes}", 1 + writes, digits=0)
    add("JTAG link", f"engine time per access, {what}", entry["ns_per_access"] * 1e9, "ns",
        "< 10 ns", 10)
add("JTAG link", "98000-byte capture at 1 µs per access", jtag["BM_ReadBlock"]["capture_s_at_1us"],
    "s", digits=1)
add("JTAG link", "98000-byte capture, virtual decoder in process",
    milliseconds(jtag["BM_CaptureInProcess/real_time"]), "ms", "< 1000 ms", 1000, digits=0)
add("JTAG link", "capture over the socket", jtag["BM_SocketCapture/iterations:2/real_time"]["KBps"],
    "KB/s", digits=1)
full = jtag["BM_FlashSend/0/iterations:1/real_time"]
same = jtag["BM_FlashSend/1/iterations:1/real_time"]
add("Flash through the trap routine", "2 MiB over an erased chip", milliseconds(full) / 1e3, "s",
    digits=2)
add("Flash through the trap routine", "2 MiB unchanged, against the full send (accesses)",
    100 * same["s_at_1us"] / full["s_at_1us"], "%", "≤ 40 %", 40, digits=0)

frame = results("frame")
convert = milliseconds(frame["BM_ConvertFrame/repeats:15_median"])
reference = milliseconds(frame["BM_ConvertFrameReference/repeats:15_median"])
jpeg = milliseconds(frame["BM_EncodeJpegQuality100/repeats:15_median"])
libjpeg = milliseconds(frame["BM_LibjpegAloneQuality100/repeats:15_median"])
add("Captured picture, 720 × 576", "ConvertFrame, median", convert, "ms", "< 0.5 ms", 0.5, digits=3)
add("Captured picture, 720 × 576", "ConvertFrame against the per-pixel formula", reference / convert,
    "×", "≥ 8 ×", 8, at_most=False, digits=1)
add("Captured picture, 720 × 576", "JPEG at quality 100 against libjpeg alone",
    100 * (jpeg / libjpeg - 1), "%", "≤ 10 % more", 10, digits=1)

channels = results("channels")
add("Channel list, 2002 channels", "load a 2 MiB flash image",
    milliseconds(channels["BM_LoadFlashList"]), "ms", "< 5 ms", 5)
add("Channel list, 2002 channels", "build the image", milliseconds(channels["BM_BuildImage"]),
    "ms", "< 5 ms", 5)
for arg, what in (("0", "delete"), ("1", "move"), ("2", "paste")):
    add("Channel list, 2002 channels", f"{what} 100 rows, with its undo step",
        milliseconds(channels[f"BM_EditHundredRows/delete0_move1_paste2:{arg}"]), "ms", "< 5 ms", 5)
add("Channel list, 2002 channels", "search through every row",
    milliseconds(channels["BM_FindChannel"]), "ms", "< 1 ms", 1, digits=3)

page = text_of("page.txt")
match = re.search(r"tabla pintada: mediana ([\d.]+) ms", page)
add("Tuning page under Xvfb", "load to painted grid, median", float(match.group(1)), "ms",
    "< 50 ms", 50, digits=1)
match = re.search(r"con la rueda: (\d+) cuadros, mediana ([\d.]+) ms, peor ([\d.]+) ms, (\d+) por",
                  page)
add("Tuning page under Xvfb", f"scroll, frames over 16 ms (of {match.group(1)})",
    float(match.group(4)), "", "0", 0, digits=0)

startup = text_of("startup.txt")
match = re.search(r"tras (\d+) ms", startup)
add("Window under Xvfb", "process start to window shown", float(match.group(1)), "ms", "< 300 ms",
    300, digits=0)
match = re.search(r"residente: ([\d.]+) MB", startup)
add("Window under Xvfb", "resident memory when shown", float(match.group(1)), "MB", "< 80 MB", 80,
    digits=1)
match = re.search(r"Interpret en la ventana: ([\d.]+) ms", startup)
add("Window under Xvfb", "refresh of the interpreted fields", float(match.group(1)), "ms",
    "< 5 ms", 5)
match = re.search(r"CPU en reposo: ([\d.]+) %", startup)
add("Window under Xvfb", "CPU while idle, serial port open", float(match.group(1)), "%", "< 1 %",
    1)

print("| Benchmark | Figure | Measured | Target | Met |")
print("|---|---|---|---|---|")
for benchmark, figure, measured, target, met in rows:
    mark = "" if met is None else ("yes" if met else "**no**")
    print(f"| {benchmark} | {figure} | {measured} | {target} | {mark} |")
missed = [r for r in rows if r[4] is False]
if missed:
    print(f"\n{len(missed)} figure(s) missed their target.", file=sys.stderr)
