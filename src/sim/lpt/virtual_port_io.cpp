/*
 * Passes each PC port access straight to the decoder's port, after Count has checked that the port
 * is open and still connected.
 */
#include "sim/lpt/virtual_port_io.h"

namespace atalaya::sim {

std::optional<std::string> VirtualPortIo::Open() {
  open_ = true;
  accesses_ = 0;
  return std::nullopt;
}

void VirtualPortIo::Close() { open_ = false; }

uint8_t VirtualPortIo::In(uint16_t offset) {
  Count();
  return port_.Read(offset);
}

void VirtualPortIo::Out(uint16_t offset, uint8_t value) {
  Count();
  port_.Write(offset, value);
}

std::string VirtualPortIo::Describe() const { return "decodificador virtual"; }

void VirtualPortIo::Count() {
  if (!open_) port_.state().violations.emplace_back("puerto paralelo: acceso sin abrirlo");
  const int limit = port_.fault_plan().close_after_accesses;
  // With a limit of 2, two accesses after Open go through and the third throws before reaching the
  // port; a negative limit never cuts.
  if (limit >= 0 && accesses_ >= limit) {
    throw PortLost("El decodificador virtual ha cortado la conexión del puerto paralelo.");
  }
  ++accesses_;
}

}  // namespace atalaya::sim
