#pragma once

// The virtual decoder's state folder as the fault tests read it, before an operation and after
// the decoder has stopped, and what an operation may have changed in it: the window's and the
// command line's fault tests both check their operations against these.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <string>

namespace atalaya::faults {

// The files the decoder keeps in its --state folder.
inline const std::array<QString, 4> kStateFiles = {"eeprom.bin", "flash-firmware.bin",
                                                   "flash-list.bin", "boot-area.bin"};

struct DecoderFiles {
  QByteArray eeprom;
  QByteArray firmware_chip;
  QByteArray list_chip;
  QByteArray boot_area;

  static DecoderFiles Read(const QString& folder) {
    const auto read = [&](const QString& name) {
      QFile file(folder + "/" + name);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    return {read(kStateFiles[0]), read(kStateFiles[1]), read(kStateFiles[2]), read(kStateFiles[3])};
  }
  bool complete() const {
    return eeprom.size() == 2048 && firmware_chip.size() == 2 << 20 &&
           list_chip.size() == 2 << 20 && boot_area.size() == 512 << 10;
  }
};

// Short pauses on the parallel port and a short wait for each of the decoder's JTAG bytes: the
// steps are the same, the cases quicker. The chips are those the virtual decoder has.
inline const QByteArray kFaultSettings =
    "[TForm1]\r\nFlashIC0=AM29LV160DB\r\nWStartBits=64\r\nVerificarJtag=1\r\n"
    "RetardoComienzo=200\r\nRetardoVerificacion=200\r\nRetardoApertura1=50\r\n"
    "RetardoApertura2=50\r\nRetardoBusy=50\r\n";

// Where two images first differ and how many bytes do, or "" when they are equal: a failure
// names the spot instead of printing megabytes.
inline std::string Difference(const QByteArray& expected, const QByteArray& actual) {
  if (expected == actual) return {};
  if (expected.size() != actual.size()) {
    return "size " + std::to_string(actual.size()) + " instead of " +
           std::to_string(expected.size());
  }
  qsizetype first = -1;
  int count = 0;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (first < 0) first = i;
    ++count;
  }
  return std::to_string(count) + " bytes differ, the first at offset 0x" +
         QByteArray::number(static_cast<qlonglong>(first), 16).toUpper().toStdString();
}

// Every file against what it should hold, each named when it does not.
inline std::string Differences(const DecoderFiles& expected, const DecoderFiles& actual) {
  std::string text;
  const auto check = [&](const char* name, const QByteArray& e, const QByteArray& a) {
    const std::string difference = Difference(e, a);
    if (!difference.empty()) text += std::string(name) + ": " + difference + "; ";
  };
  check("eeprom.bin", expected.eeprom, actual.eeprom);
  check("flash-firmware.bin", expected.firmware_chip, actual.firmware_chip);
  check("flash-list.bin", expected.list_chip, actual.list_chip);
  check("boot-area.bin", expected.boot_area, actual.boot_area);
  return text;
}

// A firmware of `size` bytes in which no byte is 0xFF or 0x00, so a byte that was not
// programmed, or programmed over one not erased, shows.
inline QByteArray UploadFile(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (i * 13 + (i >> 8)) % 254);
  return bytes;
}

// The first block of the firmware chip (AM29LV160DB: 16 KiB), the only one that an upload of a
// few KB to 7FE00000 touches.
inline constexpr int kFirstFirmwareBlock = 0x4000;

// The firmware chip after an upload to 7FE00000 whose announcement was taken: the loader
// erases the block the file lies in at once, then programs the bytes as they arrive, `taken`
// of them. −1: the announcement was refused and nothing was touched.
inline QByteArray ChipAfterUpload(QByteArray chip, const QByteArray& file, int taken) {
  if (taken < 0) return chip;
  chip.replace(0, kFirstFirmwareBlock, QByteArray(kFirstFirmwareBlock, '\xFF'));
  chip.replace(0, taken, file.left(taken));
  return chip;
}

// How many of the file's bytes the chip holds from its start: the bytes an upload cut short
// left, when the test cannot know where it was cut.
inline int BytesLanded(const QByteArray& chip, const QByteArray& file) {
  int landed = 0;
  while (landed < file.size() && landed < chip.size() && chip[landed] == file[landed]) ++landed;
  return landed;
}

// The flash send of the trap cases: 16 bytes to 60005FF8, over the end of the list chip's
// block 1 (4000…5FFF) into block 2 (6000…7FFF), so that a failure in one block can be told
// from damage to the other.
inline constexpr uint32_t kFlashSendAddress = 0x60005FF8;
inline constexpr int kFlashSendOffset = 0x5FF8;
inline constexpr int kSecondBlockOffset = 0x6000;
inline const QByteArray kFlashSendFile = "0123456789ABCDEF";
// The address the bad-block plans spoil: inside block 2, the send's byte 12.
inline constexpr int kBadByteOffset = 0x6004;

// What a flash send left in the list chip.
enum class FlashResult {
  kUntouched,       // nothing erased or programmed
  kLanded,          // both blocks hold the file
  kProgrammedOver,  // block 1 programmed without an erase (then the send stopped): its
                    // bytes hold what was there AND the file's
  kSpoiled,         // both blocks hold the file but for the bad byte
};

inline QByteArray ListChipAfterSend(QByteArray chip, FlashResult result) {
  switch (result) {
    case FlashResult::kUntouched:
      break;
    case FlashResult::kLanded:
    case FlashResult::kSpoiled:
      chip.replace(kFlashSendOffset, kFlashSendFile.size(), kFlashSendFile);
      break;
    case FlashResult::kProgrammedOver:
      for (int i = 0; i < kSecondBlockOffset - kFlashSendOffset; ++i) {
        chip[kFlashSendOffset + i] =
            static_cast<char>(chip[kFlashSendOffset + i] & kFlashSendFile[i]);
      }
      break;
  }
  return chip;
}

// The list chip against what a send should have left: for a spoiled send, every byte but the
// bad one, which must not hold what was sent.
inline std::string ListChipDifference(const QByteArray& before, const QByteArray& after,
                                      FlashResult result) {
  QByteArray expected = ListChipAfterSend(before, result);
  if (result == FlashResult::kSpoiled) {
    if (after.size() != expected.size()) return Difference(expected, after);
    if (after[kBadByteOffset] == expected[kBadByteOffset])
      return "the bad byte holds what was sent";
    expected[kBadByteOffset] = after[kBadByteOffset];
  }
  return Difference(expected, after);
}

// The 16 EEPROM bytes the trap cases write at offset 0x100.
inline constexpr int kEepromWriteOffset = 0x100;
inline QByteArray EepromRow() {
  QByteArray row(16, '\0');
  for (int i = 0; i < row.size(); ++i) row[i] = static_cast<char>(0xC0 + i);
  return row;
}

// What a trap operation may leave changed, given the files before it: the EEPROM row when it
// was written, the list chip as a send should have left it; everything else as it was. Empty
// when the files after it agree.
inline std::string TrapOperationDifferences(const DecoderFiles& before, const DecoderFiles& after,
                                            bool eeprom_written, FlashResult flash) {
  const std::string list_chip = ListChipDifference(before.list_chip, after.list_chip, flash);
  if (!list_chip.empty()) return "flash-list.bin: " + list_chip;
  DecoderFiles expected = before;
  if (eeprom_written) expected.eeprom.replace(kEepromWriteOffset, 16, EepromRow());
  expected.list_chip = after.list_chip;  // checked just above
  return Differences(expected, after);
}

}  // namespace atalaya::faults
