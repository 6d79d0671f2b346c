#pragma once

#include <cstdint>
#include <string_view>

namespace atalaya::sim {

// The sixteen states of an IEEE 1149.1 test access port controller.
enum class TapState : uint8_t {
  kTestLogicReset,
  kRunTestIdle,
  kSelectDrScan,
  kCaptureDr,
  kShiftDr,
  kExit1Dr,
  kPauseDr,
  kExit2Dr,
  kUpdateDr,
  kSelectIrScan,
  kCaptureIr,
  kShiftIr,
  kExit1Ir,
  kPauseIr,
  kExit2Ir,
  kUpdateIr,
};

// Where the controller goes from `state` on a rising edge of TCK with TMS at `tms`.
TapState NextTapState(TapState state, bool tms);

// The standard's name of the state ("Shift-DR"), for messages.
std::string_view TapStateName(TapState state);

}  // namespace atalaya::sim
