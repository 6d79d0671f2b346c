/*
 * Implements the TAP controller's next-state function and its state names from one table indexed
 * by the enum's numeric value. The table's row order must therefore match TapState's declaration
 * order.
 */
#include "sim/jtag/tap_state.h"

#include <array>

namespace atalaya::sim {
namespace {

// One row per state: the successor for each TMS level, and the standard's name.
struct Transition {
  TapState on_tms0;
  TapState on_tms1;
  std::string_view name;
};

using enum TapState;

// Indexed by the state's value; the standard's diagram, row by row.
constexpr std::array<Transition, 16> kTransitions = {{
    {kRunTestIdle, kTestLogicReset, "Test-Logic-Reset"},
    {kRunTestIdle, kSelectDrScan, "Run-Test/Idle"},
    {kCaptureDr, kSelectIrScan, "Select-DR-Scan"},
    {kShiftDr, kExit1Dr, "Capture-DR"},
    {kShiftDr, kExit1Dr, "Shift-DR"},
    {kPauseDr, kUpdateDr, "Exit1-DR"},
    {kPauseDr, kExit2Dr, "Pause-DR"},
    {kShiftDr, kUpdateDr, "Exit2-DR"},
    {kRunTestIdle, kSelectDrScan, "Update-DR"},
    {kCaptureIr, kTestLogicReset, "Select-IR-Scan"},
    {kShiftIr, kExit1Ir, "Capture-IR"},
    {kShiftIr, kExit1Ir, "Shift-IR"},
    {kPauseIr, kUpdateIr, "Exit1-IR"},
    {kPauseIr, kExit2Ir, "Pause-IR"},
    {kShiftIr, kUpdateIr, "Exit2-IR"},
    {kRunTestIdle, kSelectDrScan, "Update-IR"},
}};

}  // namespace

TapState NextTapState(TapState state, bool tms) {
  // For example, Shift-DR (value 4) stays in Shift-DR with TMS 0 and goes to Exit1-DR with TMS 1.
  const Transition& t = kTransitions[static_cast<size_t>(state)];
  return tms ? t.on_tms1 : t.on_tms0;
}

std::string_view TapStateName(TapState state) {
  // Uses the same row as NextTapState, so a state's name and its transitions cannot drift apart.
  return kTransitions[static_cast<size_t>(state)].name;
}

}  // namespace atalaya::sim
