#include "platform/lpt/direct_io_port.h"

#include <cerrno>

#include "core/config/text_table.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_messages.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define ATALAYA_HAS_PORT_IO 1
#else
#define ATALAYA_HAS_PORT_IO 0
#endif

namespace atalaya {
namespace {

constexpr uint16_t kRangeLength = 3;
constexpr uint16_t kHighRange = 0x400;  // base+0x400..base+0x402: the ECP registers

#if ATALAYA_HAS_PORT_IO
// Both ranges in the thread's I/O permission map; 0 or the error.
int GrantRanges(uint16_t base, int turn_on) {
  if (::ioperm(base, kRangeLength, turn_on) != 0) return errno;
  if (::ioperm(base + kHighRange, kRangeLength, turn_on) != 0) {
    const int error = errno;
    ::ioperm(base, kRangeLength, 0);
    return error;
  }
  return 0;
}

int RaisePrivilege(int level) { return ::iopl(level) == 0 ? 0 : errno; }
#endif

}  // namespace

DirectIoPort::DirectIoPort(const TextTable& texts, uint16_t base)
    : texts_(texts), base_(base), notes_(texts) {}

DirectIoPort::~DirectIoPort() { Close(); }

std::optional<std::string> DirectIoPort::Open() {
  Close();
  notes_.Restart();
#if ATALAYA_HAS_PORT_IO
  // The permission map is the narrow grant, these six ports and nothing else, and a base under
  // 0x400 takes it. A base above takes the whole I/O privilege level, as do kernels whose map
  // ends at port 0x3FF (they refuse the upper range with EINVAL); a kernel built without the
  // privilege level (ENOSYS) takes the map after all.
  if (base_ == 0 || base_ > kHighestDirectIoBase) return Failure(EINVAL);
  int error = 0;
  if (base_ < kHighRange) {
    error = GrantRanges(base_, 1);
    if (error == 0) grant_ = Grant::kPortRanges;
    if (error == EINVAL) error = RaisePrivilege(3);
    if (error == 0 && grant_ == Grant::kNone) grant_ = Grant::kPrivilegeLevel;
  } else {
    error = RaisePrivilege(3);
    if (error == 0) grant_ = Grant::kPrivilegeLevel;
    if (error == ENOSYS) error = GrantRanges(base_, 1);
    if (error == 0 && grant_ == Grant::kNone) grant_ = Grant::kPortRanges;
  }
  if (grant_ != Grant::kNone) return std::nullopt;
  return Failure(error);
#else
  return Failure(ENOSYS);
#endif
}

std::string DirectIoPort::Failure(int error) const {
  // A kernel without port access at all: no privilege would help, so say what else works.
  if (error == ENOSYS) return texts_.Text(ExtraText::kLptNoDirectIo) + " " + HexAddress(base_);
  std::string message = texts_.Text(ExtraText::kLptNeedsRawIo) + " " + HexAddress(base_);
  if (error != EPERM) message += "\n" + SystemReason(error);
  return message;
}

void DirectIoPort::Close() {
#if ATALAYA_HAS_PORT_IO
  if (grant_ == Grant::kPortRanges) GrantRanges(base_, 0);
  if (grant_ == Grant::kPrivilegeLevel) RaisePrivilege(0);
#endif
  grant_ = Grant::kNone;
}

bool DirectIoPort::Reachable(uint16_t offset) {
  if (grant_ == Grant::kNone) throw PortLost(LptLostMessage(texts_, HexAddress(base_), EPERM));
  return offset < kRangeLength || (offset >= kHighRange && offset < kHighRange + kRangeLength);
}

uint8_t DirectIoPort::In(uint16_t offset) {
  if (!Reachable(offset)) {
    notes_.Add(PortNote::kOtherRegister, ReadName(offset));
    return 0xFF;
  }
#if ATALAYA_HAS_PORT_IO
  return ::inb(static_cast<uint16_t>(base_ + offset));
#else
  return 0xFF;
#endif
}

void DirectIoPort::Out(uint16_t offset, uint8_t value) {
  if (!Reachable(offset)) {
    notes_.Add(PortNote::kOtherRegister, WriteName(offset, value));
    return;
  }
#if ATALAYA_HAS_PORT_IO
  ::outb(value, static_cast<uint16_t>(base_ + offset));
#endif
}

std::string DirectIoPort::Describe() const {
  LptTarget target;
  target.kind = LptTarget::Kind::kDirectIo;
  target.base = base_;
  return DescribeLptTarget(target, texts_);
}

}  // namespace atalaya
