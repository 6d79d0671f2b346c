#pragma once

namespace atalaya::sim {

// The ways the decoder's parallel port or its cable misbehaves, so the PC's IEEE 1284 steps and
// its per-byte recovery can be tried against each. The default plan is a healthy port.
struct LptFaultPlan {
  bool no_negotiation = false;  // never answers a negotiation request: phase 2 never comes
  bool select_high = false;     // leaves Select high in phase 6 (nibble mode refused)
  bool ack_stuck_low = false;   // leaves nAck low in phase 6
  bool reverse_data = false;    // reports reverse data in phase 6 (nFault low), so the PC sees "DA"
  int busy_after_bytes = -1;    // Busy held for good once this many bytes were taken (0: from the
                                // start); -1: never
  int nack_byte = -1;           // the byte (0: the first taken) whose strobe gets nAck low and is
                                // dropped, once ...
  bool nack_always = false;     // ... or every time it is sent
  bool perror_stuck = false;    // PError stays high after an nInit pulse, so recovery runs out
  int close_after_accesses = -1;  // the PC's connection ends after this many register accesses;
                                  // -1: never
};

}  // namespace atalaya::sim
