// The decoder's side of the parallel port, driven by the PC's own register sequences.
#include "sim/lpt/parallel_peripheral.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hand_pc.h"
#include "sim/lpt/virtual_port_io.h"
#include "sim/state/firmware_loader.h"

namespace atalaya::sim {
namespace {

using Phase = ParallelPeripheral::Phase;

// Status bytes as the PC reads them.
constexpr uint8_t kIdle = 0xD8;         // not busy, nAck high, Select, nFault high
// kIdle plus bit 0x20; RecoverAfterError polls until this bit clears again.
constexpr uint8_t kResetting = 0xF8;    // idle with PError high
// This is exactly what Negotiate's first poll waits for: 0x40 clear with 0x08, 0x10 and 0x20 set.
constexpr uint8_t kPhase2 = 0xB8;       // nAck low, PError, Select, nFault high
// Negotiate's second poll wants 0x40 set. With 0x10 clear and 0x08 set it then returns 0, nibble
// mode without reverse data.
constexpr uint8_t kPhase6 = 0xE8;       // nAck high, PError high, Select low, nFault high
// Terminate's first poll waits for 0x40 to go low, which this gives.
constexpr uint8_t kTerminating = 0x98;  // nAck low
// Bit 0x80 clear is Busy. SendByte checks only 0x40 after its strobe, so a byte answered with this
// status counts as taken.
constexpr uint8_t kBusyByte = 0x58;     // Busy, nAck high

// A decoder waiting for `length` bytes in the boot loader area, so every byte has a place.
struct Rig {
  // Received reads boot area offset 0x2000, where a PL upload to 0xFFF82000 puts its bytes.
  explicit Rig(LptFaultPlan plan = {}, uint32_t length = 64)
      : peripheral(state, plan), io(peripheral) {
    EXPECT_TRUE(StartUpload(state, UploadCommand::kPL, 0xFFF82000, length, 0));
    // The port is opened before any access; an access without opening is recorded as a violation.
    io.Open();
  }
  uint8_t Received(size_t i) const { return state.memory.boot_area()[0x2000 + i]; }

  DecoderState state;
  ParallelPeripheral peripheral;
  VirtualPortIo io;
  // The member is declared after io because HandPc keeps a reference to it.
  HandPc pc{io};
};

TEST(ParallelPeripheralTest, StatusAtEachStepOfTheHandshakes) {
  Rig rig;
  ParallelPeripheral& p = rig.peripheral;
  struct Step {
    const char* what;
    uint16_t offset;                // a write to this register, or none for a plain status read
    int value;                      // -1: no write
    std::vector<uint8_t> statuses;  // the status reads after it, in order
    Phase phase;
  };
  const Step steps[] = {
      {"power on", 0, -1, {kIdle}, Phase::kCompatibility},
      {"nInit low", kControlRegister, 0x08, {kIdle}, Phase::kCompatibility},
      {"nInit high: PError for three reads",
       kControlRegister,
       0x0C,
       {kResetting, kResetting, kResetting, kIdle, kIdle},
       Phase::kCompatibility},
      {"request: nSelectIn high, nAutoFd low",
       kControlRegister,
       0x06,
       {kPhase2, kPhase2},
       Phase::kNegotiationAnswered},
      {"strobe low", kControlRegister, 0x07, {kPhase2}, Phase::kExtensibilityTaken},
      {"strobe and nAutoFd high", kControlRegister, 0x04, {kPhase6}, Phase::kNibbleIdle},
      {"host ready: nAutoFd low", kControlRegister, 0x16, {kPhase6}, Phase::kNibbleIdle},
      {"interrupt off", kControlRegister, 0x06, {kPhase6}, Phase::kNibbleIdle},
      {"terminate: nSelectIn low, nAutoFd high",
       kControlRegister,
       0x0C,
       {kTerminating, kTerminating},
       Phase::kTerminating},
      {"nAutoFd low", kControlRegister, 0x0E, {kIdle}, Phase::kCompatibility},
      {"nAutoFd high", kControlRegister, 0x0C, {kIdle}, Phase::kCompatibility},
      {"data", kDataRegister, 0x42, {kIdle}, Phase::kCompatibility},
      {"strobe low: Busy", kControlRegister, 0x0D, {kBusyByte, kBusyByte}, Phase::kCompatibility},
      {"strobe high: Busy for one more read",
       kControlRegister,
       0x0C,
       {kBusyByte, kIdle},
       Phase::kCompatibility},
  };
  // The peripheral's answers move with the number of status reads, so each step's read count is
  // part of what is tested.
  for (const Step& step : steps) {
    // A value of -1 means the step is a status read only.
    if (step.value >= 0) p.Write(step.offset, static_cast<uint8_t>(step.value));
    for (size_t i = 0; i < step.statuses.size(); ++i) {
      EXPECT_EQ(p.Read(kStatusRegister), step.statuses[i]) << step.what << ", read " << i;
    }
    EXPECT_EQ(p.phase(), step.phase) << step.what;
  }
  // The extensibility byte is the data 0x00 present at the request. The one byte taken is the 0x42
  // strobed near the end.
  EXPECT_EQ(p.extensibility_byte(), 0x00);
  EXPECT_EQ(p.bytes_taken(), 1);
  EXPECT_EQ(rig.Received(0), 0x42);
  // Gtest evaluates the streamed message only on failure, so front() is called only when
  // violations is non-empty.
  EXPECT_TRUE(rig.state.violations.empty()) << rig.state.violations.front();
}

TEST(ParallelPeripheralTest, RegistersReadBackWhatWasWritten) {
  Rig rig;
  for (uint16_t offset : {kDataRegister, kExtendedControlRegister}) {
    for (int value : {0x00, 0x5A, 0xA5, 0xFF}) {
      rig.peripheral.Write(offset, static_cast<uint8_t>(value));
      EXPECT_EQ(rig.peripheral.Read(offset), value) << offset;
    }
  }
  // Control values that change no line the loader acts on.
  for (int value : {0x0C, 0x1C, 0x2C, 0xCC}) {
    // 0x2C sets the direction bit, but with no strobe it breaks no rule.
    rig.peripheral.Write(kControlRegister, static_cast<uint8_t>(value));
    EXPECT_EQ(rig.peripheral.Read(kControlRegister), value);
  }
  EXPECT_TRUE(rig.state.violations.empty());
}

TEST(ParallelPeripheralTest, ThePcsSequencesNegotiateAndTerminate) {
  Rig rig;
  // Control trace: 0x08 then 0x0C during opening, then Negotiate writes 0x06, 0x07 and 0x04, and
  // DNA adds 0x10 and 0x02 to give 0x16.
  EXPECT_EQ(rig.pc.OpenAndNegotiate(), "DNA");
  // The PC's last steps: interrupt on, nAutoFd low; nInit high, nSelectIn high.
  EXPECT_EQ(rig.io.In(kControlRegister), 0x16);
  EXPECT_EQ(rig.peripheral.phase(), Phase::kNibbleIdle);
  EXPECT_TRUE(rig.pc.Terminate());
  EXPECT_EQ(rig.peripheral.phase(), Phase::kCompatibility);
  EXPECT_EQ(rig.pc.SendByte(0x99), 0);
  EXPECT_EQ(rig.Received(0), 0x99);

  // Once more from compatibility mode, as after the bytes.
  EXPECT_EQ(rig.pc.Negotiate(), 0);
  // link_state is still "CPT" from the last Terminate, because Negotiate does not set it. This
  // Terminate therefore skips its interrupt-off step.
  EXPECT_TRUE(rig.pc.Terminate());
  // From compatibility mode there is nothing to terminate: nAck never goes low.
  EXPECT_FALSE(rig.pc.Terminate());
  EXPECT_EQ(rig.peripheral.phase(), Phase::kCompatibility);
  EXPECT_TRUE(rig.pc.messages.empty());
  EXPECT_TRUE(rig.state.violations.empty()) << rig.state.violations.front();
}

// Failures end in ForceCompatibility, which sets 0x08 and clears 0x17. From 0x06 or 0x04 both give
// 0x08. With reverse data, Negotiate sees 0x08 low and returns 1; no step follows the last write
// of 0x04.
TEST(ParallelPeripheralTest, NegotiationFaultsShowWhatThePcTests) {
  struct Case {
    const char* why;
    LptFaultPlan plan;
    std::string link_state;
    std::vector<std::string> messages;
    uint8_t control;  // after OpenAndNegotiate
  };
  const Case cases[] = {
      {"healthy", {}, "DNA", {}, 0x16},
      {"no answer", {.no_negotiation = true}, "ERROR", {"traduc1"}, 0x08},
      {"Select high", {.select_high = true}, "ERROR", {"traduc3"}, 0x08},
      {"nAck stuck low", {.ack_stuck_low = true}, "ERROR", {"traduc2"}, 0x08},
      {"reverse data", {.reverse_data = true}, "DA", {}, 0x04},
  };
  for (const Case& c : cases) {
    Rig rig(c.plan);
    EXPECT_EQ(rig.pc.OpenAndNegotiate(), c.link_state) << c.why;
    EXPECT_EQ(rig.pc.messages, c.messages) << c.why;
    EXPECT_EQ(rig.io.In(kControlRegister), c.control) << c.why;
    // Whatever went wrong, the PC's forced compatibility mode (or its termination) lets the
    // bytes through.
    if (c.link_state != "ERROR") {
      EXPECT_TRUE(rig.pc.Terminate()) << c.why;
    }
    EXPECT_EQ(rig.peripheral.phase(), Phase::kCompatibility) << c.why;
    EXPECT_EQ(rig.pc.SendByte(0x77), 0) << c.why;
    EXPECT_EQ(rig.Received(0), 0x77) << c.why;
    EXPECT_TRUE(rig.state.violations.empty()) << c.why << ": " << rig.state.violations.front();
  }
}

// The status read right after each strobe is the one Busy read. The next SendByte's first poll
// then finds the port idle again.
TEST(ParallelPeripheralTest, EachByteIsBusyUntilThePcHasLookedOnce) {
  Rig rig({}, 300);
  rig.pc.OpenAndNegotiate();
  ASSERT_TRUE(rig.pc.Terminate());
  for (int i = 0; i < 300; ++i) {
    const uint8_t byte = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_EQ(rig.pc.SendByte(byte), 0) << i;
    EXPECT_EQ(rig.pc.after_strobe, kBusyByte) << i;  // still busy, nAck high: a good byte
    EXPECT_EQ(rig.Received(static_cast<size_t>(i)), byte) << i;
  }
  EXPECT_EQ(rig.pc.Status(), kIdle);
  EXPECT_EQ(rig.state.upload->received, 300u);
  EXPECT_TRUE(rig.state.violations.empty()) << rig.state.violations.front();
}

// A refused byte is retried because pos does not advance. A stuck PError ends the loop after one
// failed recovery. A permanent Busy makes every SendByte return 1 until kMaxErrors.
TEST(ParallelPeripheralTest, ARefusedByteIsSentAgainAfterTheRecovery) {
  const std::vector<uint8_t> bytes = {10, 11, 12, 13, 14, 15, 16, 17};
  struct Case {
    const char* why;
    LptFaultPlan plan;
    int errors;
    size_t taken;
    bool recovery_failed;
  };
  const Case cases[] = {
      {"healthy", {}, 0, 8, false},
      {"byte 3 once", {.nack_byte = 3}, 1, 8, false},
      {"byte 0 once", {.nack_byte = 0}, 1, 8, false},
      {"byte 7 always", {.nack_byte = 7, .nack_always = true}, HandPc::kMaxErrors, 7, false},
      {"PError stuck", {.nack_byte = 2, .perror_stuck = true}, 1, 2, true},
      {"Busy from byte 5 on", {.busy_after_bytes = 5}, HandPc::kMaxErrors, 5, false},
      {"Busy from the start", {.busy_after_bytes = 0}, HandPc::kMaxErrors, 0, false},
  };
  for (const Case& c : cases) {
    // The upload length equals the byte count, so every byte has a place and none is extra.
    Rig rig(c.plan, static_cast<uint32_t>(bytes.size()));
    const HandPc::TransferResult result = rig.pc.Transfer(bytes);
    EXPECT_EQ(result.errors, c.errors) << c.why;
    EXPECT_EQ(result.sent, c.taken) << c.why;
    EXPECT_EQ(result.recovery_failed, c.recovery_failed) << c.why;
    // Both terminations work even when the bytes went with nInit left low by the recovery.
    EXPECT_TRUE(result.first_termination) << c.why;
    EXPECT_TRUE(result.last_termination) << c.why;
    // ASSERT because the loop below reads Received for every taken byte.
    ASSERT_EQ(rig.state.upload->received, c.taken) << c.why;
    for (size_t i = 0; i < c.taken; ++i) EXPECT_EQ(rig.Received(i), bytes[i]) << c.why << " " << i;
    // Neither of the transfer's two negotiations may fail.
    EXPECT_EQ(rig.pc.messages, std::vector<std::string>{}) << c.why;
    EXPECT_TRUE(rig.state.violations.empty()) << c.why << ": " << rig.state.violations.front();
  }
}

TEST(ParallelPeripheralTest, TheNInitPulseClearsARefusedByteAndRaisesPErrorForAFewReads) {
  Rig rig({.nack_byte = 0});
  // Byte 0 is refused: SendByte returns 2.
  ASSERT_EQ(rig.pc.SendByte(1), 2);
  // 0x58 without 0x40 is 0x18.
  EXPECT_EQ(rig.pc.after_strobe, kBusyByte & ~0x40);  // Busy, nAck low
  EXPECT_EQ(rig.pc.Status() & 0x40, 0);               // low until the reset
  const uint8_t c = rig.io.In(kControlRegister);
  // This is the same nInit pulse as RecoverAfterError, but without its poll and
  // ForceCompatibility, so each PError read can be counted.
  rig.io.Out(kControlRegister, static_cast<uint8_t>(c & ~0x04));
  rig.io.Out(kControlRegister, static_cast<uint8_t>(c | 0x04));
  for (int i = 0; i < ParallelPeripheral::kResetStatusReads; ++i) {
    EXPECT_EQ(rig.pc.Status(), kResetting) << i;
  }
  EXPECT_EQ(rig.pc.Status(), kIdle);
  EXPECT_EQ(rig.pc.SendByte(1), 0);
  // Only the resent byte counts; the refused one was not taken.
  EXPECT_EQ(rig.peripheral.bytes_taken(), 1);
}

TEST(ParallelPeripheralTest, WhatAHealthyPcNeverDoesIsAViolation) {
  struct Access {
    bool write;
    uint16_t offset;
    uint8_t value;
  };
  // The first strobe pair takes a byte. Repeating it with no status read in between strobes while
  // that byte's Busy read is still pending.
  constexpr Access kStrobe[] = {{true, kControlRegister, 0x0D}, {true, kControlRegister, 0x0C}};
  constexpr Access kRequest = {true, kControlRegister, 0x06};
  struct Case {
    const char* why;
    std::vector<Access> accesses;
    std::string violation;  // a part of the one violation expected
    int bytes_taken;
  };
  const Case cases[] = {
      {"strobe while Busy", {kStrobe[0], kStrobe[1], kStrobe[0], kStrobe[1]}, "Busy activo", 1},
      {"strobe with the data lines as inputs",
       {{true, kControlRegister, 0x2C}, {true, kControlRegister, 0x2D}},
       "entradas",
       0},
      {"data changed during the negotiation",
       {kRequest, {true, kDataRegister, 0x12}},
       "fuera del modo compatible",
       0},
      {"extensibility byte other than 0",
       {{true, kDataRegister, 0x10}, kRequest, {true, kControlRegister, 0x07}},
       "extensibilidad 0x10",
       0},
      {"nAutoFd released before the strobe",
       {kRequest, {true, kControlRegister, 0x04}},
       "antes del strobe",
       0},
      {"strobe in nibble mode",
       {kRequest,
        {true, kControlRegister, 0x07},
        {true, kControlRegister, 0x04},
        {true, kControlRegister, 0x05}},
       "modo nibble",
       0},
      {"read of a register the port has not", {{false, 3, 0}}, "lectura", 0},
      {"write to a register the port has not", {{true, 0x400, 1}}, "escritura", 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh rig, so exactly one violation can be checked.
    Rig rig;
    for (const Access& a : c.accesses) {
      if (a.write) {
        rig.io.Out(a.offset, a.value);
      } else {
        rig.io.In(a.offset);
      }
    }
    // ASSERT guards the index into violations.
    ASSERT_EQ(rig.state.violations.size(), 1u) << c.why;
    EXPECT_NE(rig.state.violations[0].find(c.violation), std::string::npos)
        << c.why << ": " << rig.state.violations[0];
    EXPECT_EQ(rig.peripheral.bytes_taken(), c.bytes_taken) << c.why;
  }

  // A byte that no announced transfer waits for.
  DecoderState state;
  ParallelPeripheral peripheral(state);
  VirtualPortIo io(peripheral);
  HandPc pc(io);
  io.Open();
  // The handshake itself still completes, so SendByte reports the byte as taken; only the
  // violation shows it had nowhere to go.
  EXPECT_EQ(pc.SendByte(5), 0);
  ASSERT_EQ(state.violations.size(), 1u);
  EXPECT_NE(state.violations[0].find("sin transferencia"), std::string::npos);
}

TEST(VirtualPortIoTest, OpensDescribesItselfAndIsLostAfterThePlannedAccesses) {
  DecoderState state;
  // Three accesses are allowed per connection: the Out and two Ins below. The fourth throws
  // PortLost.
  ParallelPeripheral peripheral(state, {.close_after_accesses = 3});
  VirtualPortIo io(peripheral);
  EXPECT_EQ(io.Describe(), "decodificador virtual");
  ASSERT_EQ(io.Open(), std::nullopt);
  io.Out(kDataRegister, 0x31);
  EXPECT_EQ(io.In(kDataRegister), 0x31);
  EXPECT_EQ(io.In(kStatusRegister), kIdle);
  EXPECT_THROW(io.In(kStatusRegister), PortLost);
  EXPECT_THROW(io.Out(kDataRegister, 0), PortLost);
  io.Close();
  // Each opening is a new connection with the same limit.
  ASSERT_EQ(io.Open(), std::nullopt);
  EXPECT_EQ(io.In(kDataRegister), 0x31);
  EXPECT_TRUE(state.violations.empty());
  io.Close();

  // Access without opening is the PC's mistake.
  peripheral.set_fault_plan({});
  io.In(kStatusRegister);
  ASSERT_EQ(state.violations.size(), 1u);
  EXPECT_NE(state.violations[0].find("sin abrir"), std::string::npos);
}

}  // namespace
}  // namespace atalaya::sim
