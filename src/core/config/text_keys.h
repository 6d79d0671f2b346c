/*
 * Names the numbered user-visible texts, so callers ask a TextTable for a text by a constant
 * rather than by a bare number. Each value N is the number in the language-file key "traduc"N that
 * TextKeyName builds and TextTable::Text looks up. The constants are grouped by the page, dialog
 * or task that shows them, not by number, so values jump within a group. Some names share one
 * number where one text serves two places (212, 213, 128, 79, 47). Changing a value moves every
 * user of that name to a different text in every language file.
 */
#pragma once

// The numbered texts the code shows, by name. The number is the text's key in the language
// files ("traduc43"), so it never changes; the name says what the text is for.
namespace atalaya::text_key {

// Tasks and their outcomes.
inline constexpr int kTaskReceive = 4;  // "Recibe"
inline constexpr int kTaskSend = 5;     // "Envía"
inline constexpr int kTaskVerify = 6;   // "Verifica"
// The outcome messages run 19 to 27 in key order. They sit between the JTAG tab caption (18) and
// the EEPROM tab caption (47) in the numbering.
inline constexpr int kRetryLimitReached = 19;
inline constexpr int kContactAuthor = 20;
inline constexpr int kEepromRead = 21;
inline constexpr int kEepromWritten = 22;
inline constexpr int kRowDiffers = 23;
inline constexpr int kRowVerified = 24;
inline constexpr int kVerifyRetryLimitReached = 25;
inline constexpr int kVerifyComplete = 26;
inline constexpr int kResultsInLog = 27;
// 43 and 44 follow the firmware upload messages (38 to 42) in the numbering, although they are
// listed here with the task outcomes.
inline constexpr int kNoReply = 43;
inline constexpr int kCheckServiceMode = 44;

// Files.
inline constexpr int kEepromFileFilter = 7;
inline constexpr int kBadEepromFile = 8;
inline constexpr int kTextFileFilter = 113;
inline constexpr int kRamFileFilter = 226;
// This key and the next are the two halves of one message, with the address placed between them.
// LoadTexts copies the Spanish text's edge spaces onto a translation that lacks them, so the
// joined message keeps its spacing in every language.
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
// The log's own menu items take the consecutive keys 110 to 112, well apart from the page buttons.
inline constexpr int kLogSaveAs = 110;
inline constexpr int kLogClear = 111;
inline constexpr int kLogCopy = 112;

// The status groups: each page has its own keys for the same rows.
inline constexpr int kStatusGroup = 70;
inline constexpr int kFirmwareStatusGroup = 73;
inline constexpr int kStatusTask = 76;
// 79 is also kAddressLabel in the parallel-port group, so both names reach one text.
inline constexpr int kJtagStatusAddress = 79;
inline constexpr int kStatusAddress = 81;
inline constexpr int kFirmwareStatusTask = 82;
inline constexpr int kFirmwareStatusAddress = 83;
inline constexpr int kStatusErrors = 84;
inline constexpr int kEepromStatusErrors = 89;
inline constexpr int kStatusSpeed = 230;
inline constexpr int kStatusRemaining = 231;
// Units for the speed and remaining-time rows. The firmware page's unit, kKbPerSecond, is 238 in
// the parallel-port group.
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

// The tuning page ("Sintonización") and its windows.
inline constexpr int kMoveTo = 129;
inline constexpr int kEdit = 130;
inline constexpr int kActiveSectionsGroup = 131;
inline constexpr int kListFileFilter = 133;  // flash or RAM list
inline constexpr int kChannelSectionLabel = 134;
inline constexpr int kTransponderSectionLabel = 135;
inline constexpr int kSectionsWindow = 171;
inline constexpr int kFind = 201;
inline constexpr int kNoChannelWithName = 202;
inline constexpr int kSearchWindow = 203;
inline constexpr int kSearchNameLabel = 204;
inline constexpr int kSearch = 205;
// 212 and 213 are also kFrequencyLabel and kPolarityLabel among the interpreted fields, so one
// translation serves both the transponder box and the EEPROM fields.
inline constexpr int kBoxFrequency = 212;
inline constexpr int kBoxPolarity = 213;
inline constexpr int kBoxFec = 214;
inline constexpr int kBoxSymbolRate = 215;
inline constexpr int kBoxChannels = 216;
inline constexpr int kBoxNumber = 218;
inline constexpr int kTransponderBoxGroup = 219;
inline constexpr int kCopy = 239;
inline constexpr int kPaste = 240;
inline constexpr int kAddFileFilter = 243;
inline constexpr int kAddFile = 244;
inline constexpr int kCut = 270;
// This key is low compared with the rest of the tuning page's keys. Only the number decides which
// text it reads, not where it is listed here.
inline constexpr int kListSaveFilter = 15;

// The channel table's column titles, then the transponder table's.
inline constexpr int kChannelName = 173;
inline constexpr int kChannelTransponder = 174;
inline constexpr int kChannelSid = 175;
inline constexpr int kChannelVideoPid = 176;
inline constexpr int kChannelAudioPid = 177;
inline constexpr int kChannelVideoEcm = 178;
inline constexpr int kChannelAudioEcm = 179;
inline constexpr int kChannelPcr = 180;
inline constexpr int kChannelStatus = 181;
inline constexpr int kTransponderFrequency = 184;
inline constexpr int kTransponderNumber = 185;
inline constexpr int kTransponderNetwork = 186;
inline constexpr int kTransponderFec = 187;
inline constexpr int kTransponderPolarity = 188;
inline constexpr int kTransponderSymbolRate = 189;
// DescribeFields uses this key as the 22 kHz row label of each satellite. It passes through Label,
// which strips edge spaces and colons.
inline constexpr int kTransponderTone = 190;  // also the tone row of a satellite
inline constexpr int kTransponderChannels = 191;
inline constexpr int kSatelliteColumn = 209;
inline constexpr int kBandColumn = 210;

// The channel dialog "Información del canal".
inline constexpr int kChannelDialogTitle = 159;
inline constexpr int kNameLabel = 141;
inline constexpr int kChannelTransponderLabel = 142;
inline constexpr int kVideoPidLabel = 143;
inline constexpr int kServiceIdLabel = 144;
inline constexpr int kVideoEcmLabel = 145;
inline constexpr int kAudioPidLabel = 146;
inline constexpr int kPcrPidLabel = 147;
inline constexpr int kAudioEcmLabel = 148;
// This text carries spaces and a colon at its ends. When a translation comes back trimmed by the
// file format, LoadTexts restores the Spanish edge spaces to it.
inline constexpr int kStatusFlagsGroup = 149;  // " Status : "
inline constexpr int kActiveFlag = 150;
inline constexpr int kParentalLockFlag = 151;
inline constexpr int kFavouriteFlag = 152;
// 278 to 280 were added to this dialog well after its other keys, so they are not contiguous with
// 141 to 158.
inline constexpr int kUnknownFlag = 278;
inline constexpr int kEncryptionLabel = 279;
inline constexpr int kEncryptionUnchanged = 280;  // entry 0 of the encryption list
inline constexpr int kChannelsOnTransponder = 153;
inline constexpr int kTransponderInfoGroup = 156;
inline constexpr int kTransponderInfoFrequency = 154;
inline constexpr int kTransponderInfoPolarisation = 155;
inline constexpr int kSatelliteLabel = 211;  // also a caption of the transponder dialog
inline constexpr int kDialogOk = 157;
inline constexpr int kDialogCancel = 158;

// The transponder dialog "Información de los Transpondedores"; its FEC, symbol rate and band
// captions are the interpreted fields' (165, 168, 217).
inline constexpr int kTransponderDialogTitle = 160;
inline constexpr int kTransponderFrequencyLabel = 161;
inline constexpr int kTunerFrequencyLabel = 162;
inline constexpr int kNetworkIdLabel = 163;
inline constexpr int kTransponderIdLabel = 164;
inline constexpr int kPolarityChoiceLabel = 166;
inline constexpr int kToneLabel = 167;
inline constexpr int kChannelCountLabel = 169;
inline constexpr int kTransponderChannelsLabel = 170;

// The interpreted fields' labels.
inline constexpr int kFecLabel = 165;
inline constexpr int kSymbolRateLabel = 168;
inline constexpr int kFrequencyLabel = 212;
inline constexpr int kPolarityLabel = 213;
inline constexpr int kBandLabel = 217;
// DescribeFields puts the text of 283 or 284, followed by ": ", before each label in that
// satellite's rows.
inline constexpr int kSatellite1 = 283;
inline constexpr int kSatellite2 = 284;
inline constexpr int kSatelliteNameLabel = 285;
inline constexpr int kAntennaLabel = 286;
inline constexpr int kLnbFrequencyLabel = 287;
inline constexpr int kCountryLabel = 288;
inline constexpr int kProviderLabel = 289;
inline constexpr int kSoftwareVersionLabel = 290;
inline constexpr int kSortingProviderLabel = 291;
inline constexpr int kPrimaryAudioLabel = 292;
inline constexpr int kSecondaryAudioLabel = 293;
inline constexpr int kSubtitlesLabel = 294;
inline constexpr int kLastChannelLabel = 295;
inline constexpr int kActiveSectionsLabel = 296;
inline constexpr int kBrightnessLabel = 297;
inline constexpr int kColourSystemLabel = 298;
inline constexpr int kStartModeLabel = 299;
inline constexpr int kDiseqcLabel = 300;
inline constexpr int kCountryCodeLabel = 301;
inline constexpr int kSerialNumberLabel = 302;
inline constexpr int kEpgLabel = 303;

// Lists of the interpreted fields: the item for a value no other item has, then the items.
inline constexpr int kOther = 304;
// In ListFields, 305 to 307 and 347 to 349 name the same three byte patterns. Reading a stored
// pattern back therefore always selects one of 305 to 307.
inline constexpr int kSections01Bct14 = 305;
inline constexpr int kSections02Bct14 = 306;
inline constexpr int kSections12Bct14 = 307;
// ListFields maps these four texts to the stored bytes 80, 81, 82 and 83, in this order.
inline constexpr int kBrightnessLow = 308;
inline constexpr int kBrightnessMediumLow = 309;
inline constexpr int kBrightnessMediumHigh = 310;
inline constexpr int kBrightnessHigh = 311;
// ListFields stores these two as 00 and FF.
inline constexpr int kStartStandBy = 312;
inline constexpr int kStartOn = 313;
// The eight EPG texts, in the order ListFields lists their 8-byte patterns. All eight are
// recognised when reading back.
inline constexpr int kEpgSpanish = 314;
inline constexpr int kEpgFrench = 315;
inline constexpr int kEpgDutch = 316;
inline constexpr int kEpgItalian = 317;
inline constexpr int kEpgPolish = 318;
inline constexpr int kEpgAll = 319;
inline constexpr int kEpgMinimum = 320;
inline constexpr int kEpgNone = 321;
// 347 to 349 are the highest keys; 349 is kLastTextKey.
inline constexpr int kSections12Bct15 = 347;
inline constexpr int kSections13Bct15 = 348;
inline constexpr int kSections23Bct15 = 349;

// Messages about EEPROM files.
inline constexpr int kLineLength = 9;  // … line number …
inline constexpr int kLineLengthEnd = 10;
inline constexpr int kBadCommand = 11;  // … line number …
inline constexpr int kBadCommandEnd = 12;
inline constexpr int kBadHexValue = 13;  // … line number
inline constexpr int kBadFileLength = 14;

// The parallel port and the firmware upload.
inline constexpr int kNegotiationPhase2TimedOut = 1;
inline constexpr int kNegotiationPhase6AckLow = 2;
inline constexpr int kNegotiationPhase6SelectHigh = 3;
inline constexpr int kTaskSending = 16;  // "Enviando"
inline constexpr int kShowProgress = 17;
inline constexpr int kStateAfterOpening = 28;
inline constexpr int kOpeningLpt = 29;
inline constexpr int kTermination1Failed = 30;
inline constexpr int kCurrentState = 31;
inline constexpr int kSendingFile = 32;
// A start and an end text around an inserted byte position.
inline constexpr int kErrorAtPosition = 33;  // … position …
inline constexpr int kErrorAtPositionEnd = 34;
inline constexpr int kRecoveryFailed = 35;
inline constexpr int kClosingLpt = 36;
inline constexpr int kTermination2Failed = 37;
inline constexpr int kAwaitingDecoder = 38;
inline constexpr int kLptNotOpened = 39;
inline constexpr int kUploadRefused = 40;
inline constexpr int kUploadComplete = 41;
inline constexpr int kUploadFailed = 42;
inline constexpr int kNoPhase1Reply = 45;
inline constexpr int kNoPhase2Reply = 46;
inline constexpr int kPhases1And2 = 61;
inline constexpr int kCommandGroup = 72;
// The three command choices take the consecutive keys 107 to 109.
inline constexpr int kCommandSl = 107;
inline constexpr int kCommandPl = 108;
inline constexpr int kCommandFl = 109;
inline constexpr int kFirmwareFileFilter = 227;
inline constexpr int kKbPerSecond = 238;  // "Kb/seg"
inline constexpr int kCheckLpt = 254;
// Same key as kJtagStatusAddress.
inline constexpr int kAddressLabel = 79;  // "Dirección : "
inline constexpr int kSourceGroup = 132;  // " Usar "
inline constexpr int kSourceFlashTable = 125;
inline constexpr int kSourceFile = 126;
inline constexpr int kSendFirmware = 60;

// JTAG.
inline constexpr int kCpuCode = 115;  // "Código de la CPU", the button and its log line
inline constexpr int kDcuResetOn = 116;
inline constexpr int kDcuRunTestIdle = 117;
inline constexpr int kJtagErrorAtAddress = 119;
inline constexpr int kDcuResetOff = 121;
inline constexpr int kCpuType = 122;
inline constexpr int kCpuCodeWrong = 123;
inline constexpr int kCpuCodeUnknown = 124;
inline constexpr int kDcuStatusUnreadable = 345;
inline constexpr int kReceivingData = 118;
inline constexpr int kFirmwareRead = 120;
inline constexpr int kDataSent = 199;
inline constexpr int kFileInUse = 200;
inline constexpr int kJtagFileFilter = 208;
inline constexpr int kBadAddressOrLength = 341;
inline constexpr int kBadAddress = 342;
inline constexpr int kLengthLabel = 114;  // "Longitud : "
inline constexpr int kSourceRamTable = 127;
inline constexpr int kSourceCapture = 229;
// Reuses the EEPROM tab's key 47 rather than having a text of its own.
inline constexpr int kSourceEeprom = 47;  // the "Eeprom" page's own caption

// The trap routine: flash and the EEPROM over JTAG.
inline constexpr int kCheckingAddress = 255;
inline constexpr int kFlashIdentical = 256;
inline constexpr int kVerifyingAddress = 257;
inline constexpr int kVerifyFailed = 258;
inline constexpr int kJtagSendFailed = 259;
inline constexpr int kJtagCheckCable = 260;
inline constexpr int kJtagCheckAddresses = 261;
inline constexpr int kNotInFlashChip = 262;
inline constexpr int kErasingBlock = 267;
inline constexpr int kSendingDataTo = 268;
inline constexpr int kTrapFileMissing = 275;
inline constexpr int kTrapInitFailed = 276;
// 328 to 330 come after the erase method choices (322 to 325) in the numbering.
inline constexpr int kErasingChip = 328;
inline constexpr int kReadingEeprom = 329;
inline constexpr int kWritingEeprom = 330;
// The erase warning is made of four texts, 331 to 334.
inline constexpr int kEraseWarningTitle = 331;
inline constexpr int kEraseWarningDanger = 332;
inline constexpr int kEraseWarningNotNeeded = 333;
inline constexpr int kEraseWarningCancel = 334;
inline constexpr int kEraseBlockFailed = 335;
inline constexpr int kEraseChipFailed = 336;
inline constexpr int kEepromWriteFailed = 338;
inline constexpr int kEepromReadFailed = 340;
inline constexpr int kAwaitingEepromWrite = 343;
inline constexpr int kVerifiedOk = 346;
// The erase button and its method group with two choices take the consecutive keys 322 to 325.
inline constexpr int kEraseChip = 322;  // "Borrar Chip"
inline constexpr int kEraseMethodGroup = 323;
inline constexpr int kEraseByBlocks = 324;
inline constexpr int kEraseOneCommand = 325;

// The configuration page ("Configuración").
inline constexpr int kRestoreDefaults = 56;
inline constexpr int kTerminalChecksum = 62;
inline constexpr int kFlowNone = 63;
// Only the first of the five parity texts has a name here; the four after it have none.
inline constexpr int kParityNone = 64;  // then 65 even, 66 odd, 67 mark, 68 space
inline constexpr int kSerialGroup = 69;
inline constexpr int kParallelGroup = 71;
inline constexpr int kLanguageGroup = 74;
inline constexpr int kTerminalGroup = 75;
inline constexpr int kBaudLabel = 77;
inline constexpr int kDataBitsLabel = 78;
inline constexpr int kFlowLabel = 87;
inline constexpr int kStopBitsLabel = 88;
inline constexpr int kLanguageLabel = 90;
inline constexpr int kIoRangeLabel = 91;
inline constexpr int kParityLabel = 93;
inline constexpr int kPortLabel = 106;
// Same key as kTuningTab, so the group and the tab read the same text.
inline constexpr int kTuningGroup = 128;  // the tab's caption, shown as it is
inline constexpr int kTcsPositionLabel = 136;
inline constexpr int kTptPositionLabel = 137;
inline constexpr int kLnbLowLabel = 138;
inline constexpr int kLnbHighLabel = 139;
inline constexpr int kSatelliteALabel = 220;
inline constexpr int kSatelliteBLabel = 221;
inline constexpr int kJtagGroup = 222;
// Units shown beside JTAG timing values.
inline constexpr int kCyclesUnit = 224;
inline constexpr int kMillisecondsUnit = 225;
inline constexpr int kCaptureSizeLabel = 233;
inline constexpr int kPictureFormatLabel = 234;
inline constexpr int kKeepFormat = 235;
inline constexpr int kChannelCountChoiceLabel = 241;
inline constexpr int kTransponderCountChoiceLabel = 242;
// The trap and flash settings take the consecutive keys 249 to 253.
inline constexpr int kTrapAddressLabel = 249;
inline constexpr int kFlashStartLabel = 250;
inline constexpr int kFlashTypeLabel = 251;
inline constexpr int kVerifyFlash = 252;
inline constexpr int kForceAllBlocks = 253;
// The model and chip keys run 269 to 274, with 270 taken by kCut.
inline constexpr int kCustomModel = 269;
inline constexpr int kModelLabel = 271;
inline constexpr int kFirmwareChipGroup = 272;
inline constexpr int kListChipGroup = 273;
// IsTextKey rejects 326 and 327, so no name here may use either of them.
inline constexpr int kAddFirmwareChecksum = 274;

}  // namespace atalaya::text_key
