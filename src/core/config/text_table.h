#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/ini_file.h"

namespace atalaya {

// Number of texts addressed as `traduc0` … `traduc349`; keys 57, 326 and 327 do not exist.
inline constexpr int kTextKeyCount = 347;
inline constexpr int kLastTextKey = 349;

struct TextDefault {
  int key;
  std::string_view text;
};
extern const std::array<TextDefault, kTextKeyCount> kTextDefaults;

// Messages this program shows beyond the numbered table. They live in the language files under
// their own names, so translators can replace them too.
enum class ExtraText {
  kSettingsNotSaved,
  kSettingsNotRead,
  kFileNotSaved,
  kSerialPermission,
  kFileNotRead,
  kFlashTypeRefused,
  kNotAnInteger,
  kNotANumber,
  kFileTooLarge,
  kFileSizeLimit,
  kFileHasNoRows,
  kFileLacksRows,
  kFileRowsNotHex,
  kFillMissingHint,
  kPortInUse,
  kPortHeldBy,
  kPortLockFile,
  kPortNoSuchDevice,
  kPortNotOpened,
  kPortLost,
  kPortNotWritten,
  kPortJoinGroup,
  kPortAskAdministrator,
  kCaptureShort,
  kCaptureShortNeeds,
  kCaptureShortEnd,
  kTaskFailed,
  kRowsDiffered,
  kLptNoSuchDevice,
  kLptPermission,
  kLptInUse,
  kLptNeedsRawIo,
  kLptNoListener,
  kLptLost,
  kLptBadTarget,
  kLptInUseNow,
  kLptCannotDo,
  kUploadStopped,
  kUploadStoppedOf,
  kLptNoDirectIo,
  kTrapStandInRefused,
  kEraseChipAddress,
  kEraseChipAddressOr,
  kBlocksIgnored,
  kPasteLosesChannels,
  kPasteLosesTransponders,
  kPasteAnyway,
  kLptRoute,
  kLptRouteForRun,
  kLptRouteDirect,
  kPictureFileFilter,
  // The lines of the about page's scrolling credits.
  kCreditsDesign,
  kCreditsTeam,
  kCreditsVirtualDecoder,
  kCreditsTranslation,
  kCreditsTesting,
  kCreditsTesters,
  kCreditsThanks,
  kCreditsThanksEnd,
  // A parallel port reached by direct I/O, as the log and the configuration page name it.
  kLptDirectIo,
};
inline constexpr int kExtraTextCount = 60;

bool IsTextKey(int key);

class TextTable;
// "No se ha podido guardar el archivo : PATH" and, on the next line, the system's reason when
// there is one: the one message every save of the program gives when it fails.
std::string FileNotSavedMessage(const TextTable& texts, std::string_view path,
                                std::string_view reason);

// The language code ("es", "en", …) of a language file's name, for the toolkit's own words
// (the file dialogs, the buttons of the message boxes); Spanish, built in, without a file. Empty
// for a name this program does not know: the toolkit then keeps its own English.
std::string_view LanguageCode(std::string_view language_name);
// The language-file key of a numbered text: "traduc" and the number in decimal.
std::string TextKeyName(int key);
std::string_view ExtraTextKeyName(ExtraText text);

// Every user-visible text by key, Spanish until a language file replaces it.
class TextTable {
 public:
  TextTable();

  // The current text of `key`; empty for a number that is not a key.
  const std::string& Text(int key) const;
  const std::string& Text(ExtraText text) const;

  // Takes every text from `section` of the language file, keeping the Spanish default for each
  // key the file lacks or leaves empty. Texts replaced by an earlier file return to Spanish first.
  void LoadTexts(const IniFile& language_file, std::string_view section);

 private:
  std::array<std::string, kLastTextKey + 1> texts_;
  std::array<std::string, kExtraTextCount> extra_texts_;
};

}  // namespace atalaya
