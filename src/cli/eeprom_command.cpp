// "atalaya-cli eeprom …" and "atalaya-cli send …": the serial service operations and the
// EEPROM files, on the same engines as the window.
#include "cli/eeprom_command.h"

#include <QCoreApplication>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_serial.h"
#include "cli/command_table.h"
#include "cli/terminal_sinks.h"
#include "core/config/cp1252.h"
#include "core/config/text_keys.h"
#include "core/eeprom/eeprom_fields.h"
#include "core/eeprom/eeprom_files.h"
#include "core/eeprom/eeprom_image.h"
#include "core/service/checksum.h"
#include "core/service/eeprom_transfer.h"
#include "core/service/service_link.h"
#include "core/service/terminal.h"
#include "core/shell/file_limits.h"
#include "core/shell/json_text.h"
#include "platform/files/file_io.h"

namespace atalaya {
namespace {

// Loads an EEPROM file in the format asked for, or the one its content and name show, and
// tells which rows it gave.
std::optional<EepromFileRows> LoadGivenRows(const CliRequest& request, const std::string& path,
                                            EepromImage& image, const TextTable& texts,
                                            Operator& user) {
  const std::optional<std::string> bytes = ReadFileOrSay(path, kEepromFileLimit, texts, user);
  if (!bytes) return std::nullopt;
  const std::optional<EepromFileFormat> format =
      request.from ? request.from : GuessEepromFileFormat(*bytes, path);
  if (!format) {
    user.ShowError(texts.Text(text_key::kBadEepromFile));
    return std::nullopt;
  }
  if (!LoadEepromFile(*format, *bytes, image, texts, user)) return std::nullopt;
  return RowsInEepromFile(*format, *bytes);
}

// Loads an EEPROM file for the rows `wanted`. Only rows the file really gives are taken: a file
// without any of them, or with wanted rows it lacks or holds wrongly, is refused with the rows
// named, unless the request says what to fill missing rows with.
bool LoadImageFile(const CliRequest& request, const std::string& path, const EepromRowSet& wanted,
                   EepromImage& image, const TextTable& texts, Operator& user) {
  const std::optional<EepromFileRows> rows = LoadGivenRows(request, path, image, texts, user);
  if (!rows) return false;
  if (const auto refusal =
          EepromFileRowsRefusal(*rows, wanted, request.fill_missing.has_value(), texts, path)) {
    user.ShowError(*refusal);
    return false;
  }
  const EepromRowSet missing = wanted & ~rows->defined;
  std::array<uint8_t, EepromImage::kColumns> filler;
  filler.fill(*request.fill_missing);
  for (size_t row = 0; row < missing.size(); ++row) {
    if (missing.test(row)) image.LoadBytes(filler.data(), row * filler.size(), filler.size());
  }
  return true;
}

EepromRowSet WantedRows(const CliRequest& request) {
  const EepromRowSpan span = RowsOfRange(request.range, request.row + 1);
  EepromRowSet rows;
  for (int row = span.first; row < span.end; ++row) rows.set(static_cast<size_t>(row));
  return rows;
}

// The format to write: the one asked for, otherwise own text for ".txt" and raw for the rest.
EepromFileFormat OutputFormat(std::optional<EepromFileFormat> format, const std::string& path) {
  if (format) return *format;
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".txt") ? EepromFileFormat::kOwnText : EepromFileFormat::kRaw;
}

bool SaveImageFile(const std::string& path, std::optional<EepromFileFormat> format,
                   const EepromImage& image, const TextTable& texts, Operator& user) {
  return WriteFileOrSay(path, SaveEepromFile(OutputFormat(format, path), image), texts, user);
}

// "eeprom convert" and "eeprom show": files only, no decoder.
int RunOffline(const CliRequest& request, const TextTable& texts, const Settings& settings,
               const CliTexts& cli) {
  CliOperator user(cli);
  EepromImage image;
  if (request.action == CliRequest::Action::kEepromConvert) {
    // The output holds every row, so the input must give every row.
    if (!LoadImageFile(request, request.file, EepromRowSet().set(), image, texts, user)) {
      return kExitFailed;
    }
    return SaveImageFile(request.output, request.to, image, texts, user) ? 0 : kExitFailed;
  }
  // Showing reads what is there; rows the file lacks show as erased.
  if (!LoadGivenRows(request, request.file, image, texts, user)) return kExitFailed;
  const EepromFields fields(image, settings.symbol_rates);
  const std::vector<FieldRow> rows = DescribeFields(fields.Interpret(), texts);
  if (request.json) {
    std::printf("{\n");
    for (size_t i = 0; i < rows.size(); ++i) {
      std::printf("  %s: {\"label\": %s, \"value\": %s, \"hex\": %s}%s\n",
                  JsonString(rows[i].key).c_str(), JsonString(rows[i].label).c_str(),
                  JsonString(rows[i].value).c_str(), JsonString(rows[i].hex).c_str(),
                  i + 1 < rows.size() ? "," : "");
    }
    std::printf("}\n");
  } else {
    for (const FieldRow& row : rows) {
      std::printf("%s: %s%s\n", row.label.c_str(), row.value.c_str(),
                  row.hex.empty() ? "" : (" [" + row.hex + "]").c_str());
    }
  }
  return 0;
}

// Terminal lines of a "send": the first is the command itself, the next one is the reply.
class ReplyCapture : public LogPane {
 public:
  std::function<void(std::string_view)> on_reply;
  bool timed_out = false;

  void Append(std::string_view line) override {
    if (++lines_ == 1 || timed_out) return;
    if (on_reply) on_reply(line);
  }

 private:
  int lines_ = 0;
};

class CliSession {
 public:
  CliSession(const CliRequest& request, const TextTable& texts, const CliTexts& cli)
      : request_(request),
        texts_(texts),
        serial_(texts, cli, log_, capture_),
        user_(serial_.user),
        image_(serial_.image),
        link_(serial_.session.link()),
        transfer_(serial_.session.eeprom()) {
    link_.set_reply_interval_ms(request.timeout_ms);
    serial_.timer.on_timeout = [this] {
      capture_.timed_out = true;
      link_.OnReplyTimeout();
      // A typed command's time-out only reaches the terminal pane; here it must be said.
      if (request_.action == CliRequest::Action::kSend) {
        user_.ShowError(texts_.Text(text_key::kNoReply));
        QCoreApplication::exit(kExitFailed);
      }
    };
  }

  // Opens the port and starts the request; returns an exit status when it ends at once.
  std::optional<int> Start() {
    // The file is checked before the port is opened: nothing reaches the decoder from a file
    // that is refused.
    const bool sends_file = request_.action == CliRequest::Action::kEepromWrite ||
                            request_.action == CliRequest::Action::kEepromVerify;
    if (sends_file &&
        !LoadImageFile(request_, request_.file, WantedRows(request_), image_, texts_, user_)) {
      return kExitFailed;
    }
    SerialLine line = request_.line;
    line.device = request_.port;
    if (!serial_.Open(line)) return kExitFailed;
    switch (request_.action) {
      case CliRequest::Action::kSend:
        capture_.on_reply = [](std::string_view line) {
          std::printf("%s\n", std::string(line).c_str());
          QCoreApplication::exit(0);
        };
        SendTypedLine(link_, Utf8ToCp1252(request_.command), request_.checksum);
        return std::nullopt;
      case CliRequest::Action::kEepromRead:
        return StartTransfer(TransferKind::kRead);
      case CliRequest::Action::kEepromWrite:
        return StartTransfer(TransferKind::kWrite);
      case CliRequest::Action::kEepromVerify:
        return StartTransfer(TransferKind::kVerify);
      case CliRequest::Action::kEepromConvert:
      case CliRequest::Action::kEepromShow:
      case CliRequest::Action::kHelp:
        break;
    }
    return kExitUsage;
  }

 private:
  std::optional<int> StartTransfer(TransferKind kind) {
    transfer_.on_row_verified = [this](int row, bool equal) {
      ++compared_rows_;
      if (equal) return;
      differing_.push_back(RowAddressText(row));
      if (request_.json) return;
      std::printf("%s: %s\n", differing_.back().c_str(),
                  texts_.Text(text_key::kRowDiffers).c_str());
    };
    transfer_.on_finished = [this, kind](TransferOutcome outcome) {
      QCoreApplication::exit(Finish(kind, outcome));
    };
    if (!transfer_.Start(kind, request_.range, request_.row + 1)) return kExitFailed;
    return std::nullopt;
  }

  int Finish(TransferKind kind, TransferOutcome outcome) {
    if (outcome != TransferOutcome::kSuccess) return kExitFailed;
    if (kind == TransferKind::kVerify) {
      if (request_.json) PrintVerifyJson();
      return differing_.empty() ? 0 : kExitFailed;
    }
    if (kind != TransferKind::kRead) return 0;
    const auto bytes = image_.Bytes();
    if (!bytes) {
      // The decoder sent something that is not a byte; the message names the first place.
      image_.CheckCells(texts_, user_);
      return kExitFailed;
    }
    return SaveImageFile(request_.file, request_.to, image_, texts_, user_) ? 0 : kExitFailed;
  }

  // {"equal": false, "rows_compared": 128, "differing_rows": ["070", "7F0"]}
  void PrintVerifyJson() const {
    std::string rows;
    for (const std::string& row : differing_) {
      rows += (rows.empty() ? "" : ", ") + JsonString(row);
    }
    std::printf("{\"equal\": %s, \"rows_compared\": %d, \"differing_rows\": [%s]}\n",
                differing_.empty() ? "true" : "false", compared_rows_, rows.c_str());
  }

  const CliRequest& request_;
  const TextTable& texts_;
  DiscardedLog log_;
  ReplyCapture capture_;
  CliSerial serial_;
  CliOperator& user_;
  EepromImage& image_;
  ServiceLink& link_;
  EepromTransfer& transfer_;
  int compared_rows_ = 0;
  std::vector<std::string> differing_;  // the rows' addresses, as the EEPROM page names them
};

// Runs a whole "eeprom …" or "send …" command line.
int RunServiceLine(const std::vector<std::string>& line, const TextTable& texts,
                   const Settings& settings) {
  const CliTexts cli(CliLanguageOf(settings));
  const CliParse parse = ParseCommandLine(line, cli);
  if (!parse.request) {
    std::fprintf(stderr, "atalaya-cli: %s\n\n%s", parse.error.c_str(),
                 cli.Usage(CliUsage::kService).c_str());
    return kExitUsage;
  }
  const CliRequest& request = *parse.request;
  if (request.action == CliRequest::Action::kHelp) {
    std::fputs(parse.help.empty() ? cli.Usage(CliUsage::kService).c_str() : parse.help.c_str(),
               stdout);
    return 0;
  }
  if (request.action == CliRequest::Action::kEepromConvert ||
      request.action == CliRequest::Action::kEepromShow) {
    return RunOffline(request, texts, settings, cli);
  }
  CliSession session(request, texts, cli);
  if (const auto status = session.Start()) return *status;
  return QCoreApplication::exec();
}

std::vector<std::string> WithArea(const char* area, const std::vector<std::string>& arguments) {
  std::vector<std::string> line = {area};
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

}  // namespace

int RunEepromCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                     const Settings& settings) {
  return RunServiceLine(WithArea("eeprom", arguments), texts, settings);
}

int RunSendCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                   const Settings& settings) {
  return RunServiceLine(WithArea("send", arguments), texts, settings);
}

}  // namespace atalaya
