#pragma once

#include <cstddef>
#include <string_view>

namespace atalaya {

// The first bytes of the stand-in routine file the virtual decoder keeps in its state folder.
// It is not decoder code: the virtual decoder only emulates what the real routine does. The
// program refuses to load a file that starts with this mark into anything but the virtual
// decoder, so a real decoder never runs it.
inline constexpr std::string_view kStandInTrapMark =
    "ATALAYA STAND-IN TRAP: VIRTUAL DECODER ONLY\n";

// The length of the routine the program loads; a shorter file is padded with zeros.
inline constexpr size_t kTrapRoutineLength = 696;

inline bool IsStandInTrap(std::string_view routine) {
  return routine.starts_with(kStandInTrapMark);
}

}  // namespace atalaya
