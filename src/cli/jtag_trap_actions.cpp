#include "cli/jtag_trap_actions.h"

#include <map>

#include "cli/command_table.h"
#include "core/channels/channel_list.h"
#include "core/eeprom/eeprom_files.h"
#include "core/eeprom/eeprom_image.h"
#include "core/eeprom/hex_value.h"
#include "core/jtag/firmware_checksum.h"
#include "core/jtag/flash_operations.h"
#include "core/lpt/upload_source.h"
#include "core/service/checksum.h"
#include "core/shell/file_limits.h"
#include "platform/files/file_io.h"
#include "platform/lpt/trap_file.h"
#include "platform/machine.h"

namespace atalaya {
namespace {

// What --on-error says to do after a block failed; nothing: ask on the terminal, or abort
// without one.
struct FailurePolicy {
  FailureChoice choice = FailureChoice::kAbort;
  int retries = 0;  // for kRetry: how many more tries a block gets, then abort
};

std::optional<FailurePolicy> ParsePolicy(const std::string& text) {
  if (text == "abort") return FailurePolicy{FailureChoice::kAbort, 0};
  if (text == "ignore") return FailurePolicy{FailureChoice::kIgnore, 0};
  if (text.starts_with("retry:") && text.size() > 6 && text.size() <= 9) {
    int retries = 0;
    for (char c : text.substr(6)) {
      if (c < '0' || c > '9') return std::nullopt;
      retries = retries * 10 + (c - '0');
    }
    return FailurePolicy{FailureChoice::kRetry, retries};
  }
  return std::nullopt;
}

// The answer to each failed block, from the policy; a block's retries are counted apart.
decltype(FlashSend::ask) AnswerFrom(const std::string& on_error) {
  const std::optional<FailurePolicy> policy = ParsePolicy(on_error);
  if (!policy) return {};
  auto tries = std::make_shared<std::map<uint32_t, int>>();
  return [policy = *policy, tries](uint32_t block, const std::string&) {
    if (policy.choice != FailureChoice::kRetry) return policy.choice;
    return (*tries)[block]++ < policy.retries ? FailureChoice::kRetry : FailureChoice::kAbort;
  };
}

TrapSetup TrapFor(TrapState& state, const TrapOptions& options, const Settings& settings,
                  const JtagShell& shell) {
  return TrapSetupForRun(state, settings, TrapFilePath(options.trap_file, ProgramFolder()),
                         shell.lpt);
}

// Reads the blocks a send will touch into `path` before anything is erased.
bool Backup(const std::string& path, uint32_t address, uint32_t total, const Settings& settings,
            JtagShell& shell) {
  const std::optional<FlashRange> range = TouchedBlocks(address, total, settings);
  if (!range) return false;
  const std::optional<MemoryImage> image = ReceiveMemory(
      *shell.port, JtagSource::kFile, range->start, range->length, settings, shell.context);
  return image && WriteFileOrSay(path, ReceivedBytes(JtagSource::kFile, *image, range->length),
                                 shell.context.texts, shell.user);
}

int FlashExit(const std::optional<FlashOutcome>& outcome, size_t total) {
  return outcome && outcome->done >= total && outcome->ignored_blocks.empty() ? 0 : kExitFailed;
}

int ProgramImage(std::vector<uint8_t> image, uint32_t address, FlashCaller caller,
                 const TrapOptions& options, const Settings& settings, JtagShell& shell) {
  if (!options.backup.empty() &&
      !Backup(options.backup, address, static_cast<uint32_t>(image.size()), settings, shell)) {
    return kExitFailed;
  }
  TrapState state;
  TrapSetup trap = TrapFor(state, options, settings, shell);
  const std::optional<FlashOutcome> outcome =
      SendToFlash(*shell.port, image, address, caller, settings, trap, shell.context,
                  AnswerFrom(options.on_error));
  return FlashExit(outcome, image.size());
}

}  // namespace

std::optional<std::string> ApplyTrapOptions(const TrapOptions& options, Settings& settings,
                                            const CliTexts& cli) {
  if (options.trap_address) {
    const std::string& text = *options.trap_address;
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty() || upper.size() > 8 || HexValue(upper) < 0) {
      return cli.Format(CliText::kBadTrapAddress, {text});
    }
    settings.trap_address = HexDigits(static_cast<uint32_t>(HexValue(upper)) & ~uint32_t{3}, 8);
  }
  if (options.verify) settings.verificar_jtag = *options.verify;
  if (options.force) settings.forzar_jtag = true;
  if (options.add_checksum) settings.add_firmware_crc = true;
  if (!options.on_error.empty() && !ParsePolicy(options.on_error)) {
    return cli.Format(CliText::kBadOnError, {options.on_error});
  }
  return std::nullopt;
}

int WriteFileToFlash(uint32_t address, const std::string& file, const TrapOptions& options,
                     const Settings& settings, JtagShell& shell) {
  std::optional<std::string> bytes =
      ReadFileOrSay(file, kMemoryImageLimit, shell.context.texts, shell.user);
  if (!bytes) return kExitFailed;
  // The checksum goes into the bytes sent, never into the file.
  if (ChecksumApplies(address, bytes->size(), settings)) AddFirmwareChecksum(*bytes, shell.log);
  return ProgramImage(std::vector<uint8_t>(bytes->begin(), bytes->end()), address,
                      FlashCaller::kFile, options, settings, shell);
}

int SendFlashList(uint32_t address, const std::string& image_file, const TrapOptions& options,
                  const Settings& settings, JtagShell& shell) {
  const TextTable& texts = shell.context.texts;
  std::optional<std::string> image =
      ReadFileOrSay(image_file, kMemoryImageLimit, texts, shell.user);
  if (!image) return kExitFailed;
  Settings list_settings = settings;
  TableCheckOperator checker(shell.cli);
  ChannelList list(list_settings, texts, checker, shell.context.decimal_separator);
  const LoadResult loaded = list.LoadFlashList(*image, false);
  if (loaded != LoadResult::kLoaded) {
    if (const std::optional<int> key = LoadFailureTextKey(loaded))
      shell.user.ShowError(texts.Text(*key));
    return kExitFailed;
  }
  int refusal = -1;
  std::optional<std::vector<uint8_t>> table = FlashTableData(list, *image, refusal);
  if (!table) {
    if (refusal >= 0) shell.user.ShowError(texts.Text(refusal));
    return kExitFailed;
  }
  return ProgramImage(std::move(*table), address, FlashCaller::kFlashTable, options, settings,
                      shell);
}

int EraseChip(uint32_t address, const TrapOptions& options, const Settings& settings,
              JtagShell& shell) {
  if (!shell.user.AskOkCancel(EraseChipWarning(shell.context.texts), true)) return kExitFailed;
  TrapState state;
  TrapSetup trap = TrapFor(state, options, settings, shell);
  return EraseFlashChip(*shell.port, address, !options.one_command, settings, trap, shell.context)
             ? 0
             : kExitFailed;
}

int ReadEepromToFile(uint32_t offset, uint32_t count, const std::string& file,
                     const TrapOptions& options, const Settings& settings, JtagShell& shell) {
  TrapState state;
  TrapSetup trap = TrapFor(state, options, settings, shell);
  const std::optional<std::string> bytes =
      ReceiveEeprom(*shell.port, offset, count, trap, shell.context);
  if (!bytes) return kExitFailed;
  // The bytes asked for, not the whole blocks the receive rounded up to.
  return WriteFileOrSay(file, bytes->substr(0, count), shell.context.texts, shell.user)
             ? 0
             : kExitFailed;
}

int WriteEepromFromFile(uint32_t offset, uint32_t count, const std::string& file,
                        const TrapOptions& options, const Settings& settings, JtagShell& shell) {
  const TextTable& texts = shell.context.texts;
  const std::optional<std::string> bytes = ReadFileOrSay(file, kEepromFileLimit, texts, shell.user);
  if (!bytes) return kExitFailed;
  const std::optional<EepromFileFormat> format = GuessEepromFileFormat(*bytes, file);
  EepromImage image;
  image.FillFF();
  if (!format) {
    shell.user.ShowError(texts.Text(text_key::kBadEepromFile));
    return kExitFailed;
  }
  if (!LoadEepromFile(*format, *bytes, image, texts, shell.user) ||
      !image.CheckCells(texts, shell.user)) {
    return kExitFailed;
  }
  TrapState state;
  TrapSetup trap = TrapFor(state, options, settings, shell);
  return SendEeprom(*shell.port, *image.Bytes(), offset, count, trap, shell.context) ? 0
                                                                                     : kExitFailed;
}

}  // namespace atalaya
