/*
 * Converts between the --lpt text and LptTarget, and words targets for people. ParseLptTarget
 * splits at the first colon into a scheme and the rest, then passes the rest to a parser for that
 * scheme. Each parser returns nothing on any malformed part rather than a partial target.
 * LptTargetText writes the same forms back so that they parse again, and DescribeLptTarget gives
 * the wording shown to users; both use TcpAddress for TCP hosts and HexAddress for direct-I/O
 * bases.
 */
#include "platform/lpt/lpt_target.h"

#include <charconv>

#include "core/config/text_table.h"

namespace atalaya {
namespace {

// Whole text as an unsigned number in `radix`, at most `highest`; no sign, no spaces.
std::optional<uint32_t> WholeNumber(std::string_view text, int radix, uint32_t highest) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  // from_chars takes no sign or leading spaces and reports overflow past uint32_t as an error. The
  // end check refuses trailing text, so "378h" in radix 16 fails.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
  if (error != std::errc() || end != text.data() + text.size() || value > highest) {
    return std::nullopt;
  }
  return value;
}

std::optional<LptTarget> ParseDirectIo(std::string_view text) {
  // Only prefixed hexadecimal is accepted: "0x378" gives base 0x378, while "378" is refused, and
  // so is "0x", because its empty digits fail WholeNumber.
  if (!text.starts_with("0x") && !text.starts_with("0X")) return std::nullopt;
  const std::optional<uint32_t> base = WholeNumber(text.substr(2), 16, kHighestDirectIoBase);
  // Base 0 is refused; the upper bound keeps base + 0x402 inside 16 bits.
  if (!base || *base == 0) return std::nullopt;
  LptTarget target;
  target.kind = LptTarget::Kind::kDirectIo;
  target.base = static_cast<uint16_t>(*base);
  return target;
}

std::optional<LptTarget> ParseTcp(std::string_view text) {
  std::string_view host;
  std::string_view port;
  if (text.starts_with("[")) {
    // A bracketed host needs "]:" right after it: "[::1]:5000" gives host "::1" and port "5000",
    // while "[::1]" alone is refused.
    const size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    // Without brackets the first colon splits, so "::1:5000" gives an empty host and is refused
    // below.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  const std::optional<uint32_t> number = WholeNumber(port, 10, 0xFFFF);
  // An empty host, port 0 and ports above 65535 are all refused.
  if (host.empty() || !number || *number == 0) return std::nullopt;
  LptTarget target;
  target.kind = LptTarget::Kind::kTcpSocket;
  target.host = std::string(host);
  target.tcp_port = static_cast<uint16_t>(*number);
  return target;
}

std::optional<LptTarget> WithPath(LptTarget::Kind kind, std::string_view path) {
  if (path.empty()) return std::nullopt;
  LptTarget target;
  target.kind = kind;
  target.path = std::string(path);
  return target;
}

std::string TcpAddress(const LptTarget& target) {
  // Brackets go back on exactly when the host holds a colon, which is what ParseTcp needs to read
  // it again.
  const bool bracketed = target.host.find(':') != std::string::npos;
  return (bracketed ? "[" + target.host + "]" : target.host) + ":" +
         std::to_string(target.tcp_port);
}

}  // namespace

std::optional<LptTarget> ParseLptTarget(std::string_view text) {
  // The scheme ends at the first colon. The rest may hold more colons (TCP) or be empty; every
  // parser refuses an empty rest.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = text.substr(0, colon);
  const std::string_view rest = text.substr(colon + 1);
  if (scheme == "ppdev") return WithPath(LptTarget::Kind::kPpdev, rest);
  if (scheme == "io") return ParseDirectIo(rest);
  if (scheme == "unix") return WithPath(LptTarget::Kind::kUnixSocket, rest);
  if (scheme == "tcp") return ParseTcp(rest);
  return std::nullopt;
}

std::string BadLptTargetMessage(const TextTable& texts, std::string_view text) {
  return texts.Text(ExtraText::kLptBadTarget) + " " + std::string(text);
}

std::string LptTargetText(const LptTarget& target) {
  switch (target.kind) {
    case LptTarget::Kind::kPpdev:
      return "ppdev:" + target.path;
    case LptTarget::Kind::kDirectIo:
      return "io:" + HexAddress(target.base);
    case LptTarget::Kind::kUnixSocket:
      return "unix:" + target.path;
    case LptTarget::Kind::kTcpSocket:
      return "tcp:" + TcpAddress(target);
  }
  // Reached only for a kind value outside the enumerators.
  return {};
}

std::string DescribeLptTarget(const LptTarget& target, const TextTable& texts) {
  switch (target.kind) {
    case LptTarget::Kind::kPpdev:
      return "ppdev " + target.path;
    case LptTarget::Kind::kDirectIo:
      return texts.Text(ExtraText::kLptDirectIo) + " " + HexAddress(target.base);
    case LptTarget::Kind::kUnixSocket:
      return "unix " + target.path;
    case LptTarget::Kind::kTcpSocket:
      return "tcp " + TcpAddress(target);
  }
  return {};
}

std::string HexAddress(uint16_t address) {
  char digits[8];
  // to_chars writes lowercase hex with no prefix or padding; a uint16_t needs at most four of the
  // eight chars.
  const char* end = std::to_chars(digits, digits + sizeof digits, address, 16).ptr;
  std::string text = "0x";
  for (const char* c = digits; c != end; ++c) {
    // Letters are raised to capitals: 0xa068 comes out as "0xA068", and 0 as "0x0".
    text += static_cast<char>(*c >= 'a' ? *c - 'a' + 'A' : *c);
  }
  return text;
}

}  // namespace atalaya
