/*
 * Clock feeds each TDI bit to a receive state machine that assembles the PC's bytes for the
 * DebugUnit, then picks the TDO bit from the packet being sent or from a new one. Pending
 * acknowledges and answer bytes sit in two queues stamped from one shared order counter, which
 * keeps each acknowledge ahead of the bytes produced after it.
 */
#include "sim/jtag/debug_link.h"

namespace atalaya::sim {

DebugLink::DebugLink(DebugUnit& unit, const JtagFaultPlan& plan,
                     std::vector<std::string>& violations)
    : unit_(unit), plan_(plan), violations_(violations) {}

void DebugLink::Clock(bool tdi) {
  // Receiving before transmitting lets an acknowledge queued by this very bit start at once, in
  // the same link bit.
  ++now_;
  Receive(tdi);
  Transmit();
}

void DebugLink::Reset() {
  output_ = false;
  receiving_ = Receiving::kIdle;
  packet_length_ = 0;
  packet_position_ = 0;
  acks_.clear();
  bytes_.clear();
  waiting_for_pc_ack_ = false;
  unit_.Reset();
}

void DebugLink::Receive(bool tdi) {
  switch (receiving_) {
    case Receiving::kIdle:
      if (tdi) receiving_ = Receiving::kKind;
      return;
    case Receiving::kKind:
      if (tdi) {
        receiving_ = Receiving::kData;
        data_bits_ = 0;
        byte_ = 0;
        // Queued before the unit sees the byte, so its order is lower than that of any answer the
        // byte produces.
        OnByteStarting();
      } else {
        receiving_ = Receiving::kIdle;
        OnAckReceived();
      }
      return;
    case Receiving::kData:
      if (tdi) byte_ |= static_cast<uint8_t>(1u << data_bits_);
      if (++data_bits_ < 8) return;
      receiving_ = Receiving::kStop;
      for (uint8_t value : unit_.Receive(byte_)) bytes_.push_back({next_order_++, value});
      return;
    case Receiving::kStop:
      receiving_ = Receiving::kIdle;
      if (tdi) {
        violations_.push_back("jtag: paquete de datos del PC sin bit de parada");
        receiving_ = Receiving::kKind;  // taken as the start of the next packet
      }
      return;
  }
}

void DebugLink::OnByteStarting() {
  if (plan_.no_ack) return;
  // The byte's eight bits are still to come; a late acknowledge waits for them and then some.
  const int64_t due = plan_.late_ack ? now_ + 8 + kLateAckBits : now_;
  acks_.push_back({next_order_++, due});
}

void DebugLink::OnAckReceived() {
  ++acks_received_;
  // An acknowledge with no packet waiting for one (the PC sends one before each write) asks for
  // nothing.
  waiting_for_pc_ack_ = false;
}

bool DebugLink::MaySendData() const {
  if (bytes_.empty()) return false;
  // Acknowledges of bytes received before this one was produced go first.
  if (!acks_.empty() && acks_.front().order < bytes_.front().order) return false;
  // An unanswered data packet holds the next one back for kPcAckWaitBits at most: a packet that
  // ended at bit 200 lets the next go at bit 328.
  return !waiting_for_pc_ack_ || now_ - last_data_end_ >= kPcAckWaitBits;
}

void DebugLink::Start(std::initializer_list<bool> bits) {
  packet_length_ = 0;
  for (bool bit : bits) packet_[static_cast<size_t>(packet_length_++)] = bit;
  packet_position_ = 0;
}

void DebugLink::Transmit() {
  if (packet_position_ == packet_length_) {
    // With chatter, an otherwise idle link gets a counting byte that wraps after 255, so it never
    // falls silent.
    if (plan_.chatter && bytes_.empty()) bytes_.push_back({next_order_++, chatter_++});
    if (!acks_.empty() && acks_.front().due <= now_) {
      acks_.pop_front();
      Start({false, true, false});
      packet_is_data_ = false;
      ++acks_sent_;
    } else if (MaySendData()) {
      const uint8_t v = bytes_.front().value;
      bytes_.pop_front();
      Start({false, true, true, (v & 0x01) != 0, (v & 0x02) != 0, (v & 0x04) != 0, (v & 0x08) != 0,
             (v & 0x10) != 0, (v & 0x20) != 0, (v & 0x40) != 0, (v & 0x80) != 0, false});
      packet_is_data_ = true;
      waiting_for_pc_ack_ = true;
      ++data_packets_sent_;
    } else {
      output_ = false;
      return;
    }
  }
  // A packet started just above puts out its first bit in this same call.
  output_ = packet_[static_cast<size_t>(packet_position_++)];
  // The wait for the PC's acknowledge counts from the bit that carries the closing 0.
  if (packet_position_ == packet_length_ && packet_is_data_) last_data_end_ = now_;
}

}  // namespace atalaya::sim
