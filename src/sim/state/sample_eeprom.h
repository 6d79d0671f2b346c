#pragma once

#include "sim/service/service_mode_decoder.h"

namespace atalaya::sim {

// The EEPROM of a decoder that has been installed and used, so that a fresh virtual decoder
// shows real settings on the "Datos Interpretados" page instead of an erased part's FF:
// a Spanish decoder (country ESP, code 34, provider 000C, Spanish audio, subtitles and EPG,
// English second audio) with two dishes behind a DiSEqC switch, ASTRA on antenna 1 and HOTBIRD
// on antenna 2, and its own serial number. The fields are written by the program's own field
// writers, so their check bytes follow the same rules the program uses; bytes outside the
// fields stay FF.
Eeprom MakeSampleEeprom();

}  // namespace atalaya::sim
