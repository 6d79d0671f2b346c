#pragma once

#include <optional>
#include <string>

namespace atalaya::sim {

// The routine file the virtual decoder offers the PC, since it has no real one and the
// emulation takes any bytes: kTrapRoutineLength bytes, kStandInTrapMark first (by which the
// program refuses to send it to a real decoder), zeros after it.
std::string MakeStandInTrap();

inline constexpr char kStandInTrapName[] = "trap.bin";

// Writes the stand-in as `folder`/trap.bin, unless a file there is not a stand-in: that one is
// a user's routine and stays as it is. The reason (in Spanish) when the file cannot be written.
std::optional<std::string> PlaceStandInTrap(const std::string& folder);

// The stand-in the virtual decoder names on its output: in its state folder, where it stays, or
// else in a temporary folder, where it lasts as long as this object.
class StandInTrapFile {
 public:
  StandInTrapFile() = default;
  StandInTrapFile(const StandInTrapFile&) = delete;
  StandInTrapFile& operator=(const StandInTrapFile&) = delete;
  ~StandInTrapFile();

  // In `state_folder` when there is one; else in `temporary_folder` (the socket's, which must
  // outlive this object) when there is one; else in a fresh folder under $TMPDIR (or /tmp). The
  // reason (in Spanish) when it cannot.
  std::optional<std::string> Place(const std::string& state_folder,
                                   const std::string& temporary_folder);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string own_folder_;  // made here, removed at the end
  bool temporary_ = false;
};

}  // namespace atalaya::sim
