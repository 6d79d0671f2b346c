#include "core/jtag/jtag_operations.h"

#include <algorithm>

#include "core/config/text_keys.h"
#include "core/eeprom/hex_value.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/jtag_run.h"
#include "core/jtag/jtag_transfers.h"
#include "core/service/checksum.h"

namespace atalaya {
namespace {

constexpr uint32_t kRamStart = 0x40000000;

}  // namespace

void TakeJtagSettings(const Settings& settings, JtagContext& context) {
  context.tck_cycles = static_cast<uint32_t>(settings.Value(Bar::kDuracionTCK));
  context.wait_start_bits = static_cast<uint32_t>(settings.Value(Bar::kWStartBits));
}

std::optional<uint32_t> IdentifyCpu(PortIo& io, const JtagContext& c) {
  std::optional<uint32_t> id;
  WithPort(io, c, [&] {
    JtagLine line(io, c);
    line.link.BeginConnection();
    id = line.cable.ReadIdCode();
    c.log.Append(c.texts.Text(text_key::kCpuCode) + " (IDCODE) : " + Hex8(*id));
    c.log.Append(CpuText(*id, c.texts));
    line.link.EndConnection();
    return true;
  });
  return id;
}

std::optional<MemoryImage> ReceiveWith(PortIo& io, bool allowed, uint32_t address, uint32_t count,
                                       int success_key, const JtagContext& c,
                                       const ReceiveMiddle& middle) {
  std::optional<MemoryImage> received;
  WithPort(io, c, [&] {
    if (!allowed) {
      c.user.ShowError(c.texts.Text(text_key::kBadAddressOrLength));
      return false;
    }
    MemoryImage image = MemoryImage::ForReceive(count);
    const auto raised = static_cast<uint32_t>(image.size());
    ShowStart(c, text_key::kTaskReceive, address, count);

    JtagLine line(io, c);
    const uint32_t got = middle(line.link, image, raised);

    c.status.ShowAddress(Hex8(address + got - 1));
    c.status.SetProgress(got);
    if (got < raised) {
      c.status.ShowErrors(1);
      c.status.ShowAddress(Hex8(address + got));
      c.user.ShowError(c.texts.Text(text_key::kJtagErrorAtAddress) + Hex8(address + got));
    } else {
      c.log.Append(c.texts.Text(success_key));
      c.user.ShowInformation(c.texts.Text(success_key));
      received = std::move(image);
    }
    ClearStatus(c.status);
    return received.has_value();
  });
  return received;
}

std::optional<MemoryImage> ReceiveMemory(PortIo& io, JtagSource source, uint32_t address,
                                         uint32_t count, const Settings& settings,
                                         const JtagContext& c) {
  return ReceiveWith(io, ReceiveRangeAllowed(source, address, count, settings), address, count,
                     text_key::kFirmwareRead, c,
                     [&](DebugLink& link, MemoryImage& image, uint32_t raised) {
                       link.BeginConnection();
                       c.log.Append(c.texts.Text(text_key::kReceivingData));
                       const uint32_t got = ReceiveRange(link, image, address, raised, Progress(c));
                       link.EndConnection();
                       return got;
                     });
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
    ShowStart(c, text_key::kTaskSend, address, size);
    JtagLine line(io, c);
    const uint32_t done = SendToRam(line.link, image, address, size, c.log, Progress(c));
    if (ReportSent(c, address, done, size)) SaySent(c);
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
