#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/jtag/debug_unit.h"
#include "sim/jtag/jtag_fault_plan.h"

namespace atalaya::sim {

// The serial link to the debug unit, one bit per TCK while the TAP sits in Shift-DR with the
// link instruction: the PC's bit comes in on TDI at the rising edge, and the decoder's bit for
// the PC's next sample goes out on TDO. The line rests at 0 in both directions.
//
// Packets, as both ends send them: a data packet is 0, 1, 1, eight data bits least significant
// first, and a 0 to close it (the PC closes its own with a 0 of its own); an acknowledge packet
// is 0, 1, 0. On the way in, a 1 on the resting line starts a packet and the next bit tells
// which; a data packet whose closing bit is 1 is a violation.
//
// Timing of what the decoder sends:
// - It acknowledges a byte as soon as the third bit of its packet has told it is a data packet,
//   so the acknowledge's 0, 1 lie under the PC's first two data bits and the PC sees it within
//   its eight samples. The fault plan can make it late (kLateAckBits after the byte's last bit,
//   inside the PC's 64-bit wait) or absent.
// - Packets never overlap: an acknowledge waiting for a data packet to finish goes right after
//   it, before any further data packet; the answer to a request follows the acknowledge of the
//   request's last byte, never the other way round.
// - After each data packet it waits for the PC's acknowledge (the PC gives it under the packet's
//   fifth data bit, so the next packet follows the stop bit at once). A PC that does not
//   acknowledge does not stall the link for good: kPcAckWaitBits after the packet ended the
//   next one goes anyway, and the unacknowledged byte is lost to that PC.
class DebugLink {
 public:
  static constexpr int kLateAckBits = 16;
  static constexpr int kPcAckWaitBits = 128;

  DebugLink(DebugUnit& unit, const JtagFaultPlan& plan, std::vector<std::string>& violations);

  // One link bit: `tdi` as the PC drives it at the rising edge of TCK. Afterwards output() is
  // the bit the decoder presents on TDO from the falling edge on.
  void Clock(bool tdi);
  bool output() const { return output_; }
  // The debug unit's reset: packets half sent or half received are dropped, nothing waits.
  void Reset();

  // Counts since the start, for tests.
  int64_t bits() const { return now_; }
  int64_t data_packets_sent() const { return data_packets_sent_; }
  int64_t acks_sent() const { return acks_sent_; }
  int64_t acks_received() const { return acks_received_; }

 private:
  enum class Receiving { kIdle, kKind, kData, kStop };
  struct PendingAck {
    int64_t order;
    int64_t due;  // the link bit from which it may start
  };
  struct PendingByte {
    int64_t order;
    uint8_t value;
  };

  void Receive(bool tdi);
  void OnByteStarting();
  void OnAckReceived();
  // Picks the bit to present next: the current packet's, a new packet's first, or the rest.
  void Transmit();
  bool MaySendData() const;
  void Start(std::initializer_list<bool> bits);

  DebugUnit& unit_;
  const JtagFaultPlan& plan_;
  std::vector<std::string>& violations_;
  int64_t now_ = 0;
  bool output_ = false;

  Receiving receiving_ = Receiving::kIdle;
  int data_bits_ = 0;
  uint8_t byte_ = 0;

  std::array<bool, 12> packet_{};  // the packet being sent
  int packet_length_ = 0;
  int packet_position_ = 0;
  bool packet_is_data_ = false;
  std::deque<PendingAck> acks_;
  std::deque<PendingByte> bytes_;
  int64_t next_order_ = 0;
  bool waiting_for_pc_ack_ = false;
  int64_t last_data_end_ = 0;
  uint8_t chatter_ = 0;

  int64_t data_packets_sent_ = 0;
  int64_t acks_sent_ = 0;
  int64_t acks_received_ = 0;
};

}  // namespace atalaya::sim
