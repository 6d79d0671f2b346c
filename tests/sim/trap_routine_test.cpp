// The trap routine from the decoder's side, driven through the TAP by the PC's own accesses: the
// load and start, each command's effect on flash, EEPROM and RAM, the done bit, and the fault
// plan's ways of making it fail.
#include "sim/jtag/trap_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/service/checksum.h"
#include "hand_trap_pc.h"
#include "jtag_rig.h"
#include "sim/jtag/stand_in_trap.h"
#include "sim/jtag/trap_commands.h"
#include "sim/service/service_mode_decoder.h"

namespace atalaya::sim {
namespace {

constexpr uint32_t kTrap = 0x40010000;
constexpr uint32_t kBuffer = kTrap + 0x500;
constexpr uint32_t kFirmware = 0x7FE00000;
constexpr uint32_t kList = 0x60000000;
// The routine answers busy for kBusyReads reads of its command code and shows the done bit on the
// read after, so a served command takes kDoneAfter reads; a code whose done bit is already set
// takes one.
constexpr int kDoneAfter = TrapRoutine::kBusyReads + 1;

// Deterministic bytes that differ by seed: index 21 with seed 0x10 is 0x10 + 21 * 29 + 21 / 7 =
// 628, which is 0x74 as a byte. Seeds one apart give bytes one apart, so every byte's lowest bit
// flips between seeds 0x10 and 0x11.
std::vector<uint8_t> Pattern(size_t count, int seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 29 + i / 7);
  return bytes;
}

// Any bytes do: the emulation never looks at them.
std::string SomeRoutine() {
  // 696 bytes is the full routine length; the "routine cut short" case writes only 504 of them.
  // The trap at kTrap plus 696 (0x2B8) still ends before kBuffer at kTrap + 0x500.
  const std::vector<uint8_t> bytes = Pattern(696, 0x3C);
  return std::string(bytes.begin(), bytes.end());
}

// Caller must keep from + count within bytes.size(); the iterators are built without a bounds
// check.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

using Fields = std::vector<std::pair<uint32_t, uint32_t>>;

// Each pair is a position in the command block and the word written there. Programming always
// takes its source from kBuffer, and the chip is named by its start address at 16.
Fields ProgramFields(uint32_t destination, uint32_t count, uint32_t chip) {
  return {{4, destination}, {8, kBuffer}, {12, count}, {16, chip}};
}
// Mode 48 is the one the firmware chip accepts: the erase test shows 49 is a violation that erases
// nothing.
Fields EraseBlockFields(uint32_t block, uint32_t chip, uint32_t mode = 48) {
  return {{4, block}, {16, chip}, {28, mode}};
}
// 0xA0 at 12 selects the EEPROM; any other device there, such as 0xA2, is a violation. The EEPROM
// offset is at 16, the byte count at 20 and the RAM buffer at 24.
Fields EepromFields(uint32_t offset, uint32_t count) {
  return {{12, 0xA0}, {16, offset}, {20, count}, {24, kBuffer}};
}

// A decoder in use with the PC connected and, unless told otherwise, the routine loaded and
// started at kTrap. Records the parts the routine reports changed.
struct TrapRig {
  // The storage hook is installed before the connection and load, so every change the routine
  // reports lands in changed. Passing load false lets a test call Load with its own trap, handler
  // and byte count.
  explicit TrapRig(const JtagFaultPlan& plan = {}, bool load = true) : rig(plan), trap(rig.pc) {
    rig.tap.unit().trap().on_storage_changed = [this](StoragePart part) {
      changed.push_back(part);
    };
    // Load works through the TAP, so the PC's connection has to be open first.
    rig.pc.BeginConnection();
    if (load) started = trap.Load(kTrap, SomeRoutine());
  }

  DecoderState& state() { return rig.state; }
  // Any start other than kFirmware selects the list chip.
  const std::vector<uint8_t>& Chip(uint32_t start) {
    return start == kFirmware ? rig.state.memory.firmware_chip().bytes()
                              : rig.state.memory.list_chip().bytes();
  }
  // A failed read gives an empty vector, so a comparison with expected bytes fails instead of
  // reading garbage.
  std::vector<uint8_t> Ram(uint32_t address, size_t count) {
    return rig.state.memory.Read(address, count).value_or(std::vector<uint8_t>{});
  }

  JtagRig rig;
  HandTrapPc trap;
  bool started = false;
  std::vector<StoragePart> changed;
};

TEST(TrapRoutineTest, StartsOnlyWhenTheTrapLeadsToTheWholeLoadedRoutine) {
  JtagFaultPlan no_start;
  no_start.trap_no_start = true;
  struct Case {
    const char* name;
    uint32_t trap;
    std::optional<uint32_t> handler;  // the PC's own load: the trap address
    size_t written;
    JtagFaultPlan plan;
    bool starts;
  };
  // Cases that start: a trap in RAM or video memory with the whole 696 bytes written. Cases that
  // do not: a handler into the firmware (0x7FE04A10), a handler four bytes into the routine
  // itself, only 504 of 696 bytes written, or the fault plan's no-start flag.
  const Case cases[] = {
      {"RAM", 0x40010000, {}, 696, {}, true},
      {"video memory", 0xC0302900, {}, 696, {}, true},
      {"firmware's own handler", 0x40010000, 0x7FE04A10, 696, {}, false},
      {"handler inside the routine", 0x40010000, 0x40010004, 696, {}, false},
      {"routine cut short", 0x40030000, {}, 504, {}, false},
      {"--trap-no-start", 0x40010000, {}, 696, no_start, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig t(c.plan, false);
    EXPECT_EQ(t.trap.Load(c.trap, SomeRoutine(), c.handler, c.written), c.starts);
    // Load leaves the command block at kStartingTrapBlock whether or not the routine started.
    EXPECT_EQ(t.trap.block, kStartingTrapBlock);
    EXPECT_EQ(t.rig.tap.unit().trap().running(), c.starts);
    if (!c.starts) {
      // The control word reads back what was written; the last write was the PC's 0.
      ASSERT_TRUE(t.rig.pc.WriteWord(0x3004, TrapRoutine::kTakeTrap));
      EXPECT_EQ(t.rig.pc.ReadWord(0x3004), TrapRoutine::kTakeTrap);
    }
    // A command is served only by a running routine; otherwise the code is plain memory.
    const std::optional<int> reads = t.trap.Command(kTrapEepromReadCode, EepromFields(0, 0xA0), 20);
    // With no routine the code never gains its done bit, and Command, given 20 as its third
    // argument, returns nullopt instead of a read count.
    EXPECT_EQ(reads, c.starts ? std::optional<int>(kDoneAfter) : std::nullopt);
    // The done bit is bit 0: a served command reads back as code | 1, an unserved one as the bare
    // code.
    EXPECT_EQ(t.rig.pc.ReadWord(t.trap.block), kTrapEepromReadCode | (c.starts ? 1 : 0));
    // An erased EEPROM is all FF, so FF in the buffer shows the read was carried out; unserved,
    // the buffer keeps what RAM held.
    EXPECT_EQ(t.Ram(kBuffer, 4) == std::vector<uint8_t>(4, 0xFF), c.starts)
        << "an erased EEPROM reads FF";
    EXPECT_TRUE(t.state().violations.empty());
  }
}

TEST(TrapRoutineTest, TheStandInStartsAndTheRoutineOutlivesTheConnectionButNotAnotherTrap) {
  TrapRig t({}, false);
  ASSERT_TRUE(t.trap.Load(0xC0010000, MakeStandInTrap()));
  // The PC loads once and comes back on a new connection, which resets the debug unit.
  t.rig.pc.EndConnection();
  t.rig.pc.BeginConnection();
  // A new connection resets the debug unit, so the control word reads 0, yet the routine already
  // running still serves commands.
  EXPECT_EQ(t.rig.pc.ReadWord(0x3004), 0u);
  EXPECT_EQ(t.trap.Command(kTrapEepromReadCode, EepromFields(0, 0xA0)), kDoneAfter);

  // A trap into the firmware's handler leaves the routine: its commands go unserved.
  EXPECT_FALSE(t.trap.Load(0xC0010000, MakeStandInTrap(), 0x7FE04A10));
  EXPECT_EQ(t.trap.Command(kTrapEepromReadCode, EepromFields(0, 0xA0), 20), std::nullopt);
  EXPECT_TRUE(t.state().violations.empty());
}

TEST(TrapRoutineTest, ProgramsOnlyClearingBitsAndSaysDoneAfterAFewReads) {
  struct Case {
    const char* name;
    uint32_t chip;
    uint32_t destination;
    uint8_t old_byte;  // put there before; FF is erased
  };
  const Case cases[] = {
      {"erased firmware chip", kFirmware, 0x7FE10100, 0xFF},
      {"over unerased data", kFirmware, 0x7FE05FF0, 0x5A},
      {"list chip's last bytes", kList, 0x601FFE08, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig t;
    ASSERT_TRUE(t.started);
    FlashChip& chip =
        c.chip == kFirmware ? t.state().memory.firmware_chip() : t.state().memory.list_chip();
    const uint32_t offset = c.destination - c.chip;
    chip.EraseChip();
    // Eight more bytes than the data, starting four bytes early, leave four old bytes on either
    // side of the programmed range. For the list case, 0x1FFE08 + 504 = 0x200000, so the data ends
    // exactly at the 2 MB chip's end.
    const std::vector<uint8_t> old(504 + 8, c.old_byte);
    chip.Program(offset - 4, old.data(), old.size());
    const std::vector<uint8_t> before = t.Chip(c.chip);

    const std::vector<uint8_t> data = Pattern(504, 0x11);
    ASSERT_TRUE(t.trap.Send(kBuffer, data));
    EXPECT_EQ(t.trap.Command(kTrapProgramCode, ProgramFields(c.destination, 504, c.chip)),
              kDoneAfter);

    std::vector<uint8_t> expected = before;
    // Programming only clears bits: each byte becomes old & new, so over FF it equals the data and
    // over 0x5A it does not.
    for (size_t i = 0; i < data.size(); ++i) expected[offset + i] &= data[i];
    EXPECT_EQ(t.Chip(c.chip), expected);
    // What the PC's check of the block reads back: the data only where the chip was erased.
    const std::optional<std::vector<uint8_t>> read = t.rig.pc.ReadBlock(c.destination);
    ASSERT_TRUE(read.has_value());
    // The read-back equals the data only when the old bytes were erased FF.
    EXPECT_EQ(*read == Slice(data, 0, read->size()), c.old_byte == 0xFF);
    // A program command reports exactly one change, for the chip it wrote.
    EXPECT_EQ(t.changed, std::vector<StoragePart>{c.chip == kFirmware ? StoragePart::kFirmwareChip
                                                                      : StoragePart::kListChip});
    EXPECT_TRUE(t.state().violations.empty());
  }
}

TEST(TrapRoutineTest, ErasesExactlyTheLayoutsBlockWithTheChipsEraseMode) {
  JtagFaultPlan erase_fails;
  erase_fails.trap_erase_fails = true;
  struct Case {
    const char* name;
    uint32_t block;
    uint32_t mode;
    JtagFaultPlan plan;
    uint32_t erased_from;  // offsets of the bytes that end erased; equal: none
    uint32_t erased_to;
    bool violation;
  };
  // Layout of the firmware chip as tested: a 16K boot block at 0, an 8K block at 0x6000, a 32K
  // block at 0x8000 and a 64K block at 0x10000. 0x7FE07000 falls inside the 8K block but is not
  // its start.
  const Case cases[] = {
      {"16K boot block", 0x7FE00000, 48, {}, 0x0000, 0x4000, false},
      {"8K block", 0x7FE06000, 48, {}, 0x6000, 0x8000, false},
      {"32K block", 0x7FE08000, 48, {}, 0x8000, 0x10000, false},
      {"64K block", 0x7FE10000, 48, {}, 0x10000, 0x20000, false},
      {"not a block's start", 0x7FE07000, 48, {}, 0, 0, true},
      {"wrong erase mode", 0x7FE06000, 49, {}, 0, 0, true},
      {"--trap-erase-fails", 0x7FE06000, 48, erase_fails, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig t(c.plan);
    ASSERT_TRUE(t.started);
    // Zeroing the first 0x30000 bytes makes any erased byte show as FF against a known background.
    const std::vector<uint8_t> zeros(0x30000, 0);
    t.state().memory.firmware_chip().Program(0, zeros.data(), zeros.size());

    EXPECT_EQ(t.trap.Command(kTrapEraseBlockCode, EraseBlockFields(c.block, kFirmware, c.mode)),
              kDoneAfter);
    const std::vector<uint8_t>& chip = t.Chip(kFirmware);
    for (uint32_t offset = 0; offset < 0x30000; ++offset) {
      const bool erased = offset >= c.erased_from && offset < c.erased_to;
      ASSERT_EQ(chip[offset], erased ? 0xFF : 0x00) << std::hex << offset;
    }
    // A failed erase from the fault plan changes nothing but is not a violation.
    EXPECT_EQ(t.state().violations.size(), c.violation ? 1u : 0u);
    // A change is reported only when bytes were actually erased.
    EXPECT_EQ(t.changed.size(), c.erased_to > c.erased_from ? 1u : 0u);
  }
}

TEST(TrapRoutineTest, ErasesTheWholeChipAtTheChipStart) {
  TrapRig t;
  ASSERT_TRUE(t.started);
  const std::vector<uint8_t> firmware_before = t.Chip(kFirmware);
  // 2u << 20 is the list chip's 2 MB; it must hold data beforehand for the erase to show.
  ASSERT_NE(t.Chip(kList), std::vector<uint8_t>(2u << 20, 0xFF)) << "holds the channel list";
  // Chip erase needs only the chip start at 16.
  EXPECT_EQ(t.trap.Command(kTrapEraseChipCode, {{16, kList}}), kDoneAfter);
  EXPECT_EQ(t.Chip(kList), std::vector<uint8_t>(2u << 20, 0xFF));
  EXPECT_EQ(t.Chip(kFirmware), firmware_before);
  EXPECT_EQ(t.changed, std::vector<StoragePart>{StoragePart::kListChip});
  EXPECT_TRUE(t.state().violations.empty());
}

TEST(TrapRoutineTest, ReadsAndWritesTheEepromTheServiceModeServes) {
  TrapRig t;
  ASSERT_TRUE(t.started);
  ServiceModeDecoder serial(t.state());
  const std::vector<uint8_t> row = Pattern(16, 0x70);
  std::string row_hex;
  for (uint8_t byte : row) row_hex += HexDigits(byte, 2);
  // In the serial command, "050" is EEPROM address 0x50 (row 5) and "10" is 16 bytes, followed by
  // the row's hex.
  ASSERT_EQ(serial.Receive(AddChecksum("%EE=050"
                                       "10" +
                                       row_hex)),
            std::vector<std::string>{"$.EE\r"});

  // Read: 0xA0 bytes from 0x40, row 5 among them, into the buffer.
  EXPECT_EQ(t.trap.Command(kTrapEepromReadCode, EepromFields(0x40, 0xA0)), kDoneAfter);
  const std::optional<std::vector<uint8_t>> buffer = t.rig.pc.ReadBlock(kBuffer);
  ASSERT_TRUE(buffer.has_value());
  std::vector<uint8_t> expected(0xA0, 0xFF);
  // Reading 0xA0 bytes from 0x40 puts row 5, at EEPROM 0x50, 0x10 bytes into the buffer; the rest
  // stays erased FF.
  std::copy(row.begin(), row.end(), expected.begin() + 0x10);
  EXPECT_EQ(Slice(*buffer, 0, 0xA0), expected);
  EXPECT_TRUE(t.changed.empty()) << "a read changes nothing to keep";

  // Write: the buffer into the EEPROM from 0x100, which the serial side then reads.
  const std::vector<uint8_t> data = Pattern(0xA0, 0x21);
  ASSERT_TRUE(t.trap.Send(kBuffer, data));
  EXPECT_EQ(t.trap.Command(kTrapEepromWriteCode, EepromFields(0x100, 0xA0)), kDoneAfter);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), t.state().eeprom.begin() + 0x100));
  std::string written_hex;
  // The serial read "%EE?110" "10" asks for 16 bytes at 0x110, which are data[0x10] to data[0x1F]
  // of the write made at 0x100.
  for (size_t i = 0x10; i < 0x20; ++i) written_hex += HexDigits(data[i], 2);
  EXPECT_EQ(serial.Receive(AddChecksum("%EE?110"
                                       "10")),
            std::vector<std::string>{"$.EE" + written_hex + "\r"});
  EXPECT_EQ(t.changed, std::vector<StoragePart>{StoragePart::kEeprom});
  EXPECT_TRUE(t.state().violations.empty());
}

TEST(TrapRoutineTest, AHungRoutineNeverFinishesNorCarriesOutTheCommand) {
  JtagFaultPlan hang;
  hang.trap_hang = true;
  TrapRig t(hang);
  ASSERT_TRUE(t.started);
  // EEPROM bytes of 0x42 would show in the buffer if the hung routine carried out the read anyway.
  t.state().eeprom.fill(0x42);
  // Even after 40 reads the done bit never appears.
  EXPECT_EQ(t.trap.Command(kTrapEepromReadCode, EepromFields(0, 0xA0), 40), std::nullopt);
  EXPECT_EQ(t.rig.pc.ReadWord(t.trap.block), kTrapEepromReadCode);
  EXPECT_EQ(t.Ram(kBuffer, 0xA0), std::vector<uint8_t>(0xA0, 0));
}

TEST(TrapRoutineTest, ACodeWithItsDoneBitSetIsPlainMemory) {
  TrapRig t;
  ASSERT_TRUE(t.started);
  t.state().eeprom.fill(0x42);
  // The done bit is already there on the first read, so Command counts 1, and the routine does not
  // run the command: the buffer keeps its zeros.
  EXPECT_EQ(t.trap.Command(kTrapEepromReadCode | 1, EepromFields(0, 0xA0)), 1);
  // However often it is read after.
  for (int i = 0; i < 2 * kDoneAfter; ++i) {
    EXPECT_EQ(t.rig.pc.ReadWord(t.trap.block), kTrapEepromReadCode | 1);
  }
  EXPECT_EQ(t.Ram(kBuffer, 0xA0), std::vector<uint8_t>(0xA0, 0));
  EXPECT_TRUE(t.state().violations.empty());
}

TEST(TrapRoutineTest, ABadBlockReadsBackWrongAlwaysOrOnlyTheFirstTime) {
  constexpr uint32_t kBlock = 0x7FE20000;
  // The bad byte sits 0x15 into the block.
  constexpr uint32_t kBad = kBlock + 0x15;
  for (bool once : {false, true}) {
    SCOPED_TRACE(once ? "--trap-bad-block-once" : "--trap-bad-block");
    JtagFaultPlan plan;
    plan.trap_bad_block = kBad;
    plan.trap_bad_block_once = once;
    TrapRig t(plan);
    ASSERT_TRUE(t.started);
    // Data whose bad byte has its lowest bit 0, then 1.
    for (uint8_t seed : {0x10, 0x11}) {
      const std::vector<uint8_t> data = Pattern(256, seed);
      for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(t.trap.Command(kTrapEraseBlockCode, EraseBlockFields(kBlock, kFirmware)),
                  kDoneAfter);
        ASSERT_TRUE(t.trap.Send(kBuffer, data));
        ASSERT_EQ(t.trap.Command(kTrapProgramCode, ProgramFields(kBlock, 256, kFirmware)),
                  kDoneAfter);
        std::vector<uint8_t> expected = data;
        // The persistent fault spoils every read-back. The once fault spoils only the first
        // program, attempt 1 with seed 0x10, whose bad byte 0x74 reads back as 0x75. Later
        // programs, including seed 0x11's, read back intact.
        const bool spoiled = !once || (attempt == 1 && seed == 0x10);
        if (spoiled) expected[kBad - kBlock] ^= 0x01;
        EXPECT_EQ(t.rig.pc.ReadBlock(kBlock), expected);
      }
    }
    // An erased block elsewhere is never touched by the fault.
    const std::vector<uint8_t> data = Pattern(256, 0x33);
    ASSERT_TRUE(t.trap.Send(kBuffer, data));
    // 0x7FF30000 is programmed without an erase, relying on it still being erased FF.
    ASSERT_EQ(t.trap.Command(kTrapProgramCode, ProgramFields(0x7FF30000, 256, kFirmware)),
              kDoneAfter);
    EXPECT_EQ(t.rig.pc.ReadBlock(0x7FF30000), data);
    EXPECT_TRUE(t.state().violations.empty());
  }
}

TEST(TrapRoutineTest, HostileFieldsAreViolationsThatChangeNothingButStillFinish) {
  struct Case {
    const char* name;
    uint32_t code;
    Fields fields;
  };
  // The firmware chip spans 0x7FE00000 to 0x80000000, so 0x7FFFFFF0 plus 32 runs past it. An
  // EEPROM offset of 0xFFFFFFF0 plus 0x20 wraps to 0x10 in 32 bits. 0x300 matches no command code.
  const Case cases[] = {
      {"program: no chip there", kTrapProgramCode, ProgramFields(0x7FE10000, 16, 0x7FE10000)},
      {"program: outside its chip", kTrapProgramCode, ProgramFields(0x60000000, 16, kFirmware)},
      {"program: past the chip's end", kTrapProgramCode, ProgramFields(0x7FFFFFF0, 32, kFirmware)},
      {"program: a count beyond all", kTrapProgramCode, ProgramFields(0x7FE00000, ~0u, kFirmware)},
      {"program: no source memory",
       kTrapProgramCode,
       {{4, 0x7FE10000}, {8, 0x50000000}, {12, 16}, {16, kFirmware}}},
      {"program: source past RAM's end",
       kTrapProgramCode,
       {{4, 0x7FE10000}, {8, 0x401FFFF8}, {12, 16}, {16, kFirmware}}},
      {"erase block: no chip there", kTrapEraseBlockCode, EraseBlockFields(0x7FE10000, 0x7FE10000)},
      {"erase block: outside its chip", kTrapEraseBlockCode, EraseBlockFields(kList, kFirmware)},
      {"erase chip: no chip there", kTrapEraseChipCode, {{16, 0x7FE00004}}},
      {"EEPROM: another device",
       kTrapEepromReadCode,
       {{12, 0xA2}, {16, 0}, {20, 16}, {24, kBuffer}}},
      {"EEPROM read: past its end", kTrapEepromReadCode, EepromFields(0x7F0, 0x20)},
      {"EEPROM write: past its end", kTrapEepromWriteCode, EepromFields(0x7F0, 0x20)},
      {"EEPROM: an offset that wraps", kTrapEepromWriteCode, EepromFields(0xFFFFFFF0, 0x20)},
      {"EEPROM read: buffer in flash",
       kTrapEepromReadCode,
       {{12, 0xA0}, {16, 0}, {20, 16}, {24, kFirmware}}},
      {"EEPROM write: no buffer memory",
       kTrapEepromWriteCode,
       {{12, 0xA0}, {16, 0}, {20, 16}, {24, 0x50000000}}},
      {"unknown code", 0x300, ProgramFields(0x7FE10000, 16, kFirmware)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig t;
    ASSERT_TRUE(t.started);
    // Known EEPROM and buffer contents make any stray copy, in either direction, visible.
    t.state().eeprom.fill(0x42);
    ASSERT_TRUE(t.trap.Send(kBuffer, Pattern(64, 0x05)));
    const std::vector<uint8_t> firmware = t.Chip(kFirmware);
    const std::vector<uint8_t> list = t.Chip(kList);
    const std::vector<uint8_t> ram = t.state().memory.ram();

    // A violation still completes with the done bit after kDoneAfter reads, so the PC is not left
    // waiting.
    EXPECT_EQ(t.trap.Command(c.code, c.fields), kDoneAfter);
    ASSERT_EQ(t.state().violations.size(), 1u);
    // Every rejection is recorded as exactly one violation carrying this prefix.
    EXPECT_TRUE(t.state().violations[0].starts_with("jtag: rutina trap: "))
        << t.state().violations[0];
    EXPECT_EQ(t.Chip(kFirmware), firmware);
    EXPECT_EQ(t.Chip(kList), list);
    EXPECT_EQ(t.state().memory.ram(), ram);
    // Builds the expected EEPROM: still all 0x42.
    EXPECT_EQ(t.state().eeprom, [] {
      Eeprom e;
      e.fill(0x42);
      return e;
    }());
    EXPECT_TRUE(t.changed.empty());
  }
}

}  // namespace
}  // namespace atalaya::sim
