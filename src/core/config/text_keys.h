#pragma once

// The numbered texts the code shows, by name. The number is the text's key in the language
// files ("traduc43"), so it never changes; the name says what the text is for.
namespace atalaya::text_key {

// Tasks and their outcomes.
inline constexpr int kTaskReceive = 4;  // "Recibe"
inline constexpr int kTaskSend = 5;     // "Envía"
inline constexpr int kTaskVerify = 6;   // "Verifica"
inline constexpr int kRetryLimitReached = 19;
inline constexpr int kContactAuthor = 20;
inline constexpr int kEepromRead = 21;
inline constexpr int kEepromWritten = 22;
inline constexpr int kRowDiffers = 23;
inline constexpr int kRowVerified = 24;
inline constexpr int kVerifyRetryLimitReached = 25;
inline constexpr int kVerifyComplete = 26;
inline constexpr int kResultsInLog = 27;
inline constexpr int kNoReply = 43;
inline constexpr int kCheckServiceMode = 44;

// Files.
inline constexpr int kEepromFileFilter = 7;
inline constexpr int kBadEepromFile = 8;
inline constexpr int kTextFileFilter = 113;
inline constexpr int kRamFileFilter = 226;
inline constexpr int kBadCellStart = 192;  // "¡ La dirección " … address …
inline constexpr int kBadCellEnd = 193;    // " contiene un dato erroneo !"

// Pages and sheets.
inline constexpr int kJtagTab = 18;
inline constexpr int kEepromTab = 47;
inline constexpr int kFirmwareTab = 48;
inline constexpr int kAboutTab = 49;
inline constexpr int kConfigurationTab = 50;
inline constexpr int kTerminalTab = 51;
inline constexpr int kTuningTab = 128;
inline constexpr int kChannelTableTab = 206;
inline constexpr int kTransponderTableTab = 207;
inline constexpr int kPictureTab = 228;
inline constexpr int kHexEditorTab = 281;
inline constexpr int kInterpretedTab = 282;

// Buttons and menus.
inline constexpr int kReceive = 52;
inline constexpr int kReadFile = 53;
inline constexpr int kClear = 54;
inline constexpr int kVerify = 55;
inline constexpr int kSend = 58;
inline constexpr int kSaveAs = 59;
inline constexpr int kLogSaveAs = 110;
inline constexpr int kLogClear = 111;
inline constexpr int kLogCopy = 112;

// The status groups: each page has its own keys for the same rows.
inline constexpr int kStatusGroup = 70;
inline constexpr int kFirmwareStatusGroup = 73;
inline constexpr int kStatusTask = 76;
inline constexpr int kJtagStatusAddress = 79;
inline constexpr int kStatusAddress = 81;
inline constexpr int kFirmwareStatusTask = 82;
inline constexpr int kFirmwareStatusAddress = 83;
inline constexpr int kStatusErrors = 84;
inline constexpr int kEepromStatusErrors = 89;
inline constexpr int kStatusSpeed = 230;
inline constexpr int kStatusRemaining = 231;
inline constexpr int kBytesPerSecond = 236;  // "b/s"
inline constexpr int kSeconds = 237;         // "seg"

// The EEPROM page's range.
inline constexpr int kRangeGroup = 245;
inline constexpr int kRangeAll = 246;
inline constexpr int kRangeLow = 247;
inline constexpr int kRangeRow = 248;

// The about page.
inline constexpr int kCreditsHeading = 85;
inline constexpr int kForumInvitation = 86;
inline constexpr int kAboutLastLine = 105;

// The channel list.
inline constexpr int kChooseSection = 172;
inline constexpr int kSectionColumn = 182;
inline constexpr int kContentColumn = 183;
inline constexpr int kRamListHasNoTransponders = 194;
inline constexpr int kNoListLoaded = 195;

// Lists of the interpreted fields: the item for a value no other item has.
inline constexpr int kOther = 304;

}  // namespace atalaya::text_key
