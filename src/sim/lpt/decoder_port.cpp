#include "sim/lpt/decoder_port.h"

#include "core/lpt/port_io.h"

namespace atalaya::sim {

uint8_t DecoderPort::Read(uint16_t offset) {
  if (offset != kStatusRegister || tap_ == nullptr) return loader_->Read(offset);
  // The phase the status is read in, before the read moves the loader on.
  const bool loader_drives_select = loader_->phase() != ParallelPeripheral::Phase::kCompatibility;
  const uint8_t status = loader_->Read(offset);
  if (loader_drives_select) return status;
  const uint8_t select = kCableWiring.tdo;
  return static_cast<uint8_t>((status & ~select) | (tap_->tdo() ? select : 0));
}

void DecoderPort::Write(uint16_t offset, uint8_t value) {
  loader_->Write(offset, value);
  if (offset == kDataRegister && tap_ != nullptr) tap_->Drive(value);
}

}  // namespace atalaya::sim
