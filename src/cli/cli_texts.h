#pragma once

// The texts atalaya-cli writes of its own: help, usage, option descriptions and the messages it
// builds itself. The messages the window shows too come from the TextTable instead. Spanish is
// the built-in language, as in the window; English follows a settings file that chooses it.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace atalaya {

struct Settings;

enum class CliLanguage { kSpanish, kEnglish };

// Short texts: words of the help, option descriptions and messages. "{}" marks where a value
// goes, in the order given to CliTexts::Format.
enum class CliText {
  // The words CLI11 writes in every help.
  kLabelUsage,
  kLabelOptions,
  kLabelOptionsUpper,
  kLabelPositionals,
  kLabelSubcommands,
  kLabelSubcommandUpper,
  kLabelSubcommandsUpper,
  kLabelRequired,
  kLabelNeeds,
  kLabelExcludes,
  kLabelEnv,
  kLabelText,
  kHelpFlag,
  kExitStatuses,
  // How a command line is refused, in every area.
  kMissingValue,
  kMalformedOption,
  kIncompleteCommand,
  kUnknownOption,
  kMissingSubcommand,
  kUnknownSubcommand,
  kLeftOver,
  kBadParallelPort,
  kBadFormat,
  kOutputNotPicture,
  // Names of values and arguments, as the help shows them.
  kDeviceName,
  kFolderName,
  kFormatName,
  kFileName,
  kInputName,
  kOutputName,
  kCommandName,
  kImageName,
  kCaptureName,
  kAddressName,
  kLengthName,
  kOffsetName,
  kPortName,
  kTsvFileName,
  kSizeName,
  // Options shared by several areas.
  kDataDirOption,
  kSerialPortOption,
  kLptOption,
  kWrittenFile,
  kWrittenPicture,
  // eeprom and send.
  kServiceDescription,
  kEepromDescription,
  kReadDescription,
  kWriteDescription,
  kVerifyDescription,
  kConvertDescription,
  kShowDescription,
  kSendDescription,
  kEepromFile,
  kReadFile,
  kServiceLine,
  kBaudOption,
  kDataBitsOption,
  kParityOption,
  kStopBitsOption,
  kFlowOption,
  kTimeoutOption,
  kRangeOption,
  kFillMissingOption,
  kFromOption,
  kToOption,
  kFormatOption,
  kJsonOption,
  kNoChecksumOption,
  kUnknownRange,
  kUnknownEepromFormat,
  kBadFillByte,
  kBadTimeout,
  kBadBaud,
  kBadDataBits,
  kUnknownParity,
  kBadStopBits,
  kUnknownFlow,
  kUnknownEepromCommand,
  kMissingPortDevice,
  // channels.
  kChannelsDescription,
  kDumpDescription,
  kRebuildDescription,
  kDumpImage,
  kRebuildImage,
  kTcsSectionOption,
  kTptSectionOption,
  kRamOption,
  kOutputFormatOption,
  kJsonDumpOption,
  kTableOption,
  kDumpDecimalOption,
  kRebuildDecimalOption,
  kChannelsFileOption,
  kTranspondersFileOption,
  kChannelsSubcommands,
  kBadSection,
  kBadTable,
  kBadDecimal,
  kJsonWithOtherFormat,
  kDumpNeedsImage,
  kRamHasNoSections,
  kRebuildNeedsFiles,
  kRebuildOptionsOnly,
  kNoTableInSection,
  kTableInSections,
  kSameSection,
  kSectionOutsideImage,
  // checksum.
  kChecksumDescription,
  kFirmwareName,
  kFirmwareImage,
  kMissingFirmware,
  kFirmwareTooShort,
  // frame.
  kFrameDescription,
  kFrameConvertDescription,
  kCaptureFile,
  kSizeOption,
  kPictureFormatOption,
  kQualityOption,
  kBadSize,
  kBadQuality,
  kFrameNeedsFiles,
  // jtag.
  kJtagDescription,
  kIdDescription,
  kIdJsonOption,
  kJtagReadDescription,
  kJtagWriteDescription,
  kCaptureDescription,
  kJtagChannelsDescription,
  kFlashListDescription,
  kEraseChipDescription,
  kEepromReadDescription,
  kEepromWriteDescription,
  kHexAddress,
  kHexLength,
  kRamAddress,
  kSentBytes,
  kChannelsImage,
  kRamTableOption,
  kFlashTableOption,
  kAddressOption,
  kLengthOption,
  kListImage,
  kChipAddressOption,
  kChipStart,
  kByBlocksOption,
  kOneCommandOption,
  kYesOption,
  kEepromInput,
  kOffsetOption,
  kEepromLengthOption,
  kTrapOption,
  kTrapAddressOption,
  kVerifyOption,
  kNoVerifyOption,
  kForceAllBlocksOption,
  kOnErrorOption,
  kBackupOption,
  kAddChecksumOption,
  kJtagSubcommands,
  kAddressField,
  kLengthField,
  kBadHexField,
  kFieldBelowMinimum,
  kFieldRounded,
  kVerifyOrNot,
  kJtagReadNeeds,
  kJtagWriteNeeds,
  kFlashListNeeds,
  kEraseChipNeeds,
  kByBlocksOrOneCommand,
  kEepromReadNeeds,
  kEepromWriteNeeds,
  kCaptureNeeds,
  kJtagChannelsNeeds,
  kRamOrFlash,
  kBadTrapAddress,
  kBadOnError,
  // firmware and lpt.
  kFirmwareDescription,
  kUploadDescription,
  kUploadFile,
  kUploadAddressOption,
  kAnnounceOption,
  kPhasesOption,
  kNoPhasesOption,
  kNoProgressOption,
  kLptDescription,
  kCheckDescription,
  kMissingPort,
  kUploadNeedsFile,
  kPhasesAndNoPhases,
  kBadUploadAddress,
  kBadAnnounce,
  // Questions on the terminal and the progress line.
  kAnswerYes,
  kAnswerNo,
  kContinuePrompt,
  kNoTerminal,
  kAbortAnswer,
  kRetryAnswer,
  kIgnoreAnswer,
  kFailurePrompt,
  kSectionCopies,
  kSectionPrompt,
  kProgressErrors,
  kCount
};

// The usage printed by "atalaya-cli --help", one part per area, and after a refused line.
enum class CliUsage { kService, kFirmware, kJtag, kFrame, kChannels, kChecksum, kCount };

class CliTexts {
 public:
  CliTexts() = default;  // Spanish
  explicit CliTexts(CliLanguage language) : language_(language) {}

  CliLanguage language() const { return language_; }
  std::string Text(CliText key) const;
  std::string Usage(CliUsage part) const;
  // The text of `key` with each "{}" replaced by the next of `values`.
  std::string Format(CliText key, std::initializer_list<std::string_view> values) const;

 private:
  CliLanguage language_ = CliLanguage::kSpanish;
};

// English where the settings choose a language whose code is "en"; Spanish for any other, as
// the window keeps its Spanish texts where a language file has none.
CliLanguage CliLanguageOf(const Settings& settings);

// How many "{}" a text holds: both languages of a text must take the same values.
constexpr size_t PlaceholderCount(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) {
    ++count;
  }
  return count;
}

// One text of a table: its key, then Spanish and English.
template <typename Key>
struct BilingualText {
  Key key;
  std::string_view spanish;
  std::string_view english;
};

// A table is complete when it lists every key once, in order, each with both languages and the
// same values in each.
template <typename Key, size_t N>
constexpr bool CompleteTable(const BilingualText<Key> (&table)[N]) {
  if (N != static_cast<size_t>(Key::kCount)) return false;
  for (size_t i = 0; i < N; ++i) {
    const BilingualText<Key>& text = table[i];
    if (static_cast<size_t>(text.key) != i || text.spanish.empty() || text.english.empty() ||
        PlaceholderCount(text.spanish) != PlaceholderCount(text.english)) {
      return false;
    }
  }
  return true;
}

}  // namespace atalaya
