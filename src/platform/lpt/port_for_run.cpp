/*
 * Decides the parallel port for one run from the --lpt text and the settings, and words the same
 * decision for the configuration page. An empty text means the default lookup at the settings'
 * base. A text that parses becomes that target. Any other text becomes an UnusablePort whose Open
 * returns the bad-target message.
 */
#include "platform/lpt/port_for_run.h"

#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_choice.h"

namespace atalaya {
namespace {

// Stands for a --lpt text that names no port: opening it says so, like any other port that
// cannot be opened, and nothing is ever read or written.
class UnusablePort : public PortIo {
 public:
  explicit UnusablePort(std::string message) : message_(std::move(message)) {}
  std::optional<std::string> Open() override { return message_; }
  void Close() override {}
  // In and Out never reach hardware; they throw PortLost with the same message.
  uint8_t In(uint16_t) override { throw PortLost(message_); }
  void Out(uint16_t, uint8_t) override { throw PortLost(message_); }
  std::string Describe() const override { return {}; }

 private:
  std::string message_;
};

}  // namespace

std::unique_ptr<PortIo> ParallelPortForRun(const std::string& lpt, const Settings& settings,
                                           const TextTable& texts) {
  // No lookup paths are passed, so the default lookup reads the real /proc and /dev.
  if (lpt.empty()) return MakePortIo(DefaultLptTarget(settings.parallel_base), texts);
  if (const std::optional<LptTarget> target = ParseLptTarget(lpt))
    return MakePortIo(*target, texts);
  return std::make_unique<UnusablePort>(BadLptTargetMessage(texts, lpt));
}

std::string ParallelPortRoute(const std::string& lpt, uint16_t base, const TextTable& texts,
                              const LptLookupPaths& paths) {
  if (!lpt.empty()) {
    const std::optional<LptTarget> target = ParseLptTarget(lpt);
    if (!target) return BadLptTargetMessage(texts, lpt);
    return texts.Text(ExtraText::kLptRouteForRun) + " " + DescribeLptTarget(*target, texts);
  }
  const LptTarget target = DefaultLptTarget(base, paths);
  std::string route = texts.Text(ExtraText::kLptRoute) + " " + DescribeLptTarget(target, texts);
  // Only the direct-I/O fallback gets the extra text telling what direct access needs.
  if (target.kind == LptTarget::Kind::kDirectIo) {
    route += " " + texts.Text(ExtraText::kLptRouteDirect);
  }
  return route;
}

}  // namespace atalaya
