#include "core/jtag/jtag_operations.h"

#include <algorithm>

#include "core/config/text_keys.h"
#include "core/eeprom/hex_value.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/jtag_transfers.h"
#include "core/service/checksum.h"

namespace atalaya {
namespace {

constexpr uint32_t kRamStart = 0x40000000;

std::string Hex8(uint32_t value) { return HexDigits(value, 8); }

// Port access held for one operation, "Abriendo LPT1" and "Cerrando LPT1" around it. A port
// that goes away midway ends the operation with its message.
template <typename Work>
bool WithPort(PortIo& io, const JtagContext& c, Work work) {
  c.log.Append(c.texts.Text(text_key::kOpeningLpt));
  PortAccess access(io);
  if (const std::optional<std::string> error = access.Open()) {
    c.user.ShowError(c.texts.Text(text_key::kLptNotOpened) + "\n" + *error);
    return false;
  }
  bool done = false;
  try {
    done = work();
  } catch (const PortLost& lost) {
    c.log.Append(lost.what());
    c.user.ShowError(lost.what());
  }
  c.log.Append(c.texts.Text(text_key::kClosingLpt));
  return done;
}

void ClearStatus(TaskStatus& status) {
  status.Clear();
  status.SetProgress(0);
}

}  // namespace

void TakeJtagSettings(const Settings& settings, JtagContext& context) {
  context.tck_cycles = static_cast<uint32_t>(settings.Value(Bar::kDuracionTCK));
  context.wait_start_bits = static_cast<uint32_t>(settings.Value(Bar::kWStartBits));
}

std::optional<uint32_t> IdentifyCpu(PortIo& io, const JtagContext& c) {
  std::optional<uint32_t> id;
  WithPort(io, c, [&] {
    JtagCable cable(io, c.clock, c.tck_cycles);
    DebugLink link(cable, c.wait_start_bits, c.log, c.user, c.texts);
    link.BeginConnection();
    id = cable.ReadIdCode();
    c.log.Append(c.texts.Text(text_key::kCpuCode) + " (IDCODE) : " + Hex8(*id));
    c.log.Append(CpuText(*id, c.texts));
    link.EndConnection();
    return true;
  });
  return id;
}

std::optional<MemoryImage> ReceiveMemory(PortIo& io, JtagSource source, uint32_t address,
                                         uint32_t count, const Settings& settings,
                                         const JtagContext& c) {
  std::optional<MemoryImage> received;
  WithPort(io, c, [&] {
    if (!ReceiveRangeAllowed(source, address, count, settings)) {
      c.user.ShowError(c.texts.Text(text_key::kBadAddressOrLength));
      return false;
    }
    MemoryImage image = MemoryImage::ForReceive(count);
    const auto raised = static_cast<uint32_t>(image.size());
    c.status.ShowTask(c.texts.Text(text_key::kTaskReceive));
    c.status.ShowAddress(Hex8(address));
    c.status.ShowErrors(0);
    c.status.SetProgressMax(count);
    c.status.SetProgress(0);

    JtagCable cable(io, c.clock, c.tck_cycles);
    DebugLink link(cable, c.wait_start_bits, c.log, c.user, c.texts);
    link.BeginConnection();
    c.log.Append(c.texts.Text(text_key::kReceivingData));
    const uint32_t got = ReceiveRange(link, image, address, raised,
                                      {c.status, c.clock, c.texts, c.decimal_separator});
    link.EndConnection();

    c.status.ShowAddress(Hex8(address + got - 1));
    c.status.SetProgress(got);
    if (got < raised) {
      c.status.ShowErrors(1);
      c.status.ShowAddress(Hex8(address + got));
      c.user.ShowError(c.texts.Text(text_key::kJtagErrorAtAddress) + " " + Hex8(address + got));
    } else {
      c.log.Append(c.texts.Text(text_key::kFirmwareRead));
      c.user.ShowInformation(c.texts.Text(text_key::kFirmwareRead));
      received = std::move(image);
    }
    ClearStatus(c.status);
    return received.has_value();
  });
  return received;
}

std::optional<uint32_t> SendMemoryToRam(PortIo& io, const MemoryImage& image, uint32_t address,
                                        const JtagContext& c) {
  std::optional<uint32_t> sent;
  WithPort(io, c, [&] {
    if (address < kRamStart) {
      c.user.ShowError(c.texts.Text(text_key::kBadAddress));
      return false;
    }
    const auto size = static_cast<uint32_t>(image.size());
    c.status.ShowTask(c.texts.Text(text_key::kTaskSend));
    c.status.ShowAddress(Hex8(address));
    c.status.ShowErrors(0);
    c.status.SetProgressMax(size);
    JtagCable cable(io, c.clock, c.tck_cycles);
    DebugLink link(cable, c.wait_start_bits, c.log, c.user, c.texts);
    const uint32_t done = SendToRam(link, image, address, size, c.log,
                                    {c.status, c.clock, c.texts, c.decimal_separator});
    c.status.ShowAddress(Hex8(address + done - 1));
    c.status.SetProgress(done);
    if (done < size) {
      const std::string message =
          c.texts.Text(text_key::kJtagErrorAtAddress) + Hex8(address + done);
      c.status.ShowErrors(1);
      c.log.Append(message);
      c.user.ShowError(message);
    } else {
      c.log.Append(c.texts.Text(text_key::kDataSent));
      c.user.ShowInformation(c.texts.Text(text_key::kDataSent));
    }
    sent = done;
    ClearStatus(c.status);
    return true;
  });
  return sent;
}

std::string ReceivedBytes(JtagSource source, const MemoryImage& image, uint32_t count) {
  size_t size = image.size();
  if (source == JtagSource::kRamTable) size = image.allocation();
  if (source == JtagSource::kFile) size = std::min<size_t>(count, image.size());
  return std::string(reinterpret_cast<const char*>(image.data()), size);
}

bool InFlashChip(uint32_t address, const Settings& settings) {
  const std::string* starts[] = {&settings.flash1_start, &settings.flash2_start};
  for (size_t chip = 0; chip < 2; ++chip) {
    const uint64_t start = static_cast<uint32_t>(HexValue(*starts[chip]));
    const uint64_t end = start + settings.flash_layouts[chip].ChipSize();
    if (address >= start && address < end) return true;
  }
  return false;
}

}  // namespace atalaya
