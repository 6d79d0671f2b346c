#pragma once

// The in-process decoder of JtagLinkRig with what the flash and EEPROM operations add: settings
// that know its chips, and the stand-in routine ready to load through the trap mechanism.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/settings.h"
#include "core/jtag/flash_operations.h"
#include "core/jtag/trap_mark.h"
#include "core/jtag/trap_routine.h"
#include "jtag/jtag_link_rig.h"

namespace atalaya {

inline constexpr uint32_t kListChip = 0x60000000;

// The routine file as the virtual decoder keeps it, ready to load into it.
inline std::string StandInRoutine() {
  std::string routine(kStandInTrapMark);
  routine.resize(kTrapRoutineLength, '\x5A');
  return routine;
}

// A rig whose settings know the virtual decoder's chips, with a routine to load.
struct TrapRig : JtagLinkRig {
  explicit TrapRig(const sim::JtagFaultPlan& plan = {}) : JtagLinkRig(plan) {
    io.recording = false;
    settings.flash_layouts[0] = state.memory.firmware_chip().layout();
    settings.flash_layouts[1] = state.memory.list_chip().layout();
  }
  std::vector<uint8_t> Chip(uint32_t offset, size_t count) {
    const std::vector<uint8_t>& bytes = state.memory.list_chip().bytes();
    return {bytes.begin() + offset, bytes.begin() + static_cast<ptrdiff_t>(offset + count)};
  }
  size_t Logged(std::string_view start) const {
    return static_cast<size_t>(
        std::count_if(log.lines.begin(), log.lines.end(),
                      [&](const std::string& l) { return l.starts_with(start); }));
  }
  std::optional<FlashOutcome> Send(const std::vector<uint8_t>& image, uint32_t address) {
    return SendToFlash(io, image, address, FlashCaller::kFile, settings, trap, context);
  }

  Settings settings;
  TrapState trap_state;
  TrapSetup trap{trap_state, 0x40010000, [] { return std::optional(StandInRoutine()); }, true};
};

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

}  // namespace atalaya
