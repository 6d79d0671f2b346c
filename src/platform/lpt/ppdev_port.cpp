#include "platform/lpt/ppdev_port.h"

#include <fcntl.h>
#include <linux/major.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <utility>

#include "core/config/text_table.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_messages.h"
#include "platform/serial/port_diagnosis.h"

namespace atalaya {
namespace {

constexpr uint8_t kControlLines = 0x0F;  // nStrobe, nAutoFd, nInit, nSelectIn: ppdev's to set
constexpr uint8_t kInterruptEnableBit = 0x10;
constexpr uint8_t kDirectionBit = 0x20;
// What the PC parallel-port driver keeps in the extended control register for a claimed port:
// mode 001 (byte mode), error and service interrupts off.
constexpr uint8_t kDriverExtendedControl = 0x34;

int OpenDevice(const std::string& device) { return ::open(device.c_str(), O_RDWR | O_CLOEXEC); }

int Ioctl(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

PpdevPort::PpdevPort(const TextTable& texts, std::string device, std::string proc)
    : texts_(texts), device_(std::move(device)), proc_(std::move(proc)), notes_(texts) {}

PpdevPort::~PpdevPort() { Close(); }

std::optional<std::string> PpdevPort::Open() {
  Close();
  notes_.Restart();
  fd_ = OpenDevice(device_);
  if (fd_ < 0) return OpenFailure(errno);
  struct stat info {};
  port_number_ =
      ::fstat(fd_, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) == PP_MAJOR
          ? static_cast<int>(minor(info.st_rdev))
          : -1;
  // Claiming a port another program has claimed would wait until that program lets go, which
  // may be never; the kernel says who is using the port, so ask first.
  if (PortInUse()) {
    CloseDevice();
    return InUseMessage();
  }
  if (std::optional<std::string> problem = Claim()) {
    CloseDevice();
    return problem;
  }
  // A fresh claim starts with the data lines driven and ppdev's interrupt on; the shadow starts
  // from there and from the lines as ppdev reports them.
  int forward = 0;
  unsigned char lines = 0;
  int error = Ioctl(fd_, PPDATADIR, &forward);
  if (error == 0) error = Ioctl(fd_, PPRCONTROL, &lines);
  if (error != 0) {
    Close();
    return device_ + ": " + SystemReason(error);
  }
  control_ = static_cast<uint8_t>((lines & kControlLines) | kInterruptEnableBit);
  extended_control_ = kDriverExtendedControl;
  return std::nullopt;
}

std::optional<std::string> PpdevPort::Claim() {
  // Exclusive first, so that no other driver takes the port in the middle of an operation.
  int error = Ioctl(fd_, PPEXCL, nullptr);
  if (error != 0) return ClaimFailure(error);
  error = Ioctl(fd_, PPCLAIM, nullptr);
  if (error == 0) return std::nullopt;
  if (error != ENXIO) return ClaimFailure(error);
  // ENXIO: either there is no port behind this node, or another driver (the printer driver,
  // idle) is registered on it and an exclusive registration is refused. Share it then: the
  // claim still keeps everyone else off the port until it is released. The exclusive request
  // stays with the descriptor, so take a new one.
  CloseDevice();
  fd_ = OpenDevice(device_);
  if (fd_ < 0) return OpenFailure(errno);
  error = Ioctl(fd_, PPCLAIM, nullptr);
  if (error == 0) return std::nullopt;
  // Still refused while the kernel lists the port: someone registered it exclusively.
  struct stat info {};
  if (error == ENXIO && port_number_ >= 0 && ::stat(PortFolder().c_str(), &info) == 0) {
    error = EBUSY;
  }
  return ClaimFailure(error);
}

std::string PpdevPort::OpenFailure(int error) const {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
      return texts_.Text(ExtraText::kLptNoSuchDevice) + " " + device_;
    case EACCES:
    case EPERM:
      return LptPermissionMessage(texts_, device_);
    case EBUSY:
      return InUseMessage();
    default:
      return device_ + ": " + SystemReason(error);
  }
}

std::string PpdevPort::ClaimFailure(int error) const {
  switch (error) {
    case ENOTTY:
    case EINVAL:
      // The node opened but is no ppdev device (a file, another driver's node).
      return texts_.Text(ExtraText::kLptNoSuchDevice) + " " + device_ + "\n" + SystemReason(error);
    case EAGAIN:
      return InUseMessage();
    default:
      return OpenFailure(error);
  }
}

std::string PpdevPort::InUseMessage() const {
  std::string message = texts_.Text(ExtraText::kLptInUse) + " " + device_;
  PortLookupPaths paths;
  paths.proc = proc_;
  const PortProblem holder = DiagnosePortProblem(device_, true, "", paths);
  if (holder.kind == PortProblem::Kind::kInUse && holder.holder_pid) {
    message +=
        "\n" + texts_.Text(ExtraText::kPortHeldBy) + " " + std::to_string(*holder.holder_pid);
    if (!holder.holder_name.empty()) message += " (" + holder.holder_name + ")";
  }
  return message;
}

std::string PpdevPort::PortFolder() const {
  return proc_ + "/sys/dev/parport/parport" + std::to_string(port_number_);
}

bool PpdevPort::PortInUse() const {
  if (port_number_ < 0) return false;
  // The name of the driver that has the port claimed, "none" when it is free.
  std::ifstream file(PortFolder() + "/devices/active");
  std::string active;
  std::getline(file, active);
  return !active.empty() && active != "none";
}

void PpdevPort::Close() {
  if (fd_ < 0) return;
  ::ioctl(fd_, PPRELEASE);
  CloseDevice();
}

void PpdevPort::CloseDevice() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void PpdevPort::RequireOpen() const {
  if (fd_ < 0) throw PortLost(LptLostMessage(texts_, device_, EBADF));
}

void PpdevPort::Request(unsigned long request, void* argument) {
  const int error = Ioctl(fd_, request, argument);
  if (error != 0) throw PortLost(LptLostMessage(texts_, device_, error));
}

uint8_t PpdevPort::In(uint16_t offset) {
  RequireOpen();
  unsigned char value = 0;
  switch (offset) {
    case kDataRegister:
      Request(PPRDATA, &value);
      return value;
    case kStatusRegister:
      Request(PPRSTATUS, &value);
      return value;
    case kControlRegister:
      Request(PPRCONTROL, &value);
      return static_cast<uint8_t>((value & kControlLines) | (control_ & ~kControlLines));
    case kExtendedControlRegister:
      notes_.Add(PortNote::kExtendedControlRead, ReadName(offset));
      return extended_control_;
    default:
      notes_.Add(PortNote::kOtherRegister, ReadName(offset));
      return 0xFF;
  }
}

void PpdevPort::Out(uint16_t offset, uint8_t value) {
  RequireOpen();
  switch (offset) {
    case kDataRegister: {
      unsigned char data = value;
      Request(PPWDATA, &data);
      return;
    }
    case kStatusRegister:
      notes_.Add(PortNote::kStatusWrite, WriteName(offset, value));
      return;
    case kControlRegister:
      WriteControl(value);
      return;
    case kExtendedControlRegister:
      WriteExtendedControl(value);
      return;
    default:
      notes_.Add(PortNote::kOtherRegister, WriteName(offset, value));
      return;
  }
}

void PpdevPort::WriteControl(uint8_t value) {
  if (((value ^ control_) & kDirectionBit) != 0) {
    int reverse = (value & kDirectionBit) != 0 ? 1 : 0;
    Request(PPDATADIR, &reverse);
  }
  if ((value & kInterruptEnableBit) == 0) {
    notes_.Add(PortNote::kInterruptEnable, WriteName(kControlRegister, value) + ": bit 4 = 0");
  }
  unsigned char lines = value & kControlLines;
  Request(PPWCONTROL, &lines);
  control_ = value;
}

void PpdevPort::WriteExtendedControl(uint8_t value) {
  // Bits 7-5 are the mode; ppdev names the two the engines can mean.
  const int mode = value >> 5;
  if (mode == 0 || mode == 1) {
    int ieee_mode = mode == 0 ? IEEE1284_MODE_COMPAT : IEEE1284_MODE_BYTE;
    Request(PPSETMODE, &ieee_mode);
  }
  if (value != kDriverExtendedControl) {
    notes_.Add(PortNote::kExtendedControlWrite, WriteName(kExtendedControlRegister, value));
  }
  extended_control_ = value;
}

std::string PpdevPort::Describe() const {
  LptTarget target;
  target.kind = LptTarget::Kind::kPpdev;
  target.path = device_;
  return DescribeLptTarget(target, texts_);
}

}  // namespace atalaya
