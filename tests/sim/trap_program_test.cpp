// The trap routine of the real atalaya-virtual-decoder program, reached through its socket by the
// PC's own accesses: its stand-in routine file, its state folder kept across a restart, and the
// options that set its flash layout and its faults.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/jtag/trap_mark.h"
#include "core/service/checksum.h"
#include "decoder_process.h"
#include "hand_trap_pc.h"
#include "sim/channel_image.h"
#include "sim/firmware_image.h"
#include "socket_port.h"

namespace atalaya::sim {
namespace {

constexpr uint32_t kTrap = 0x40010000;
constexpr uint32_t kBuffer = kTrap + 0x500;
constexpr uint32_t kFirmware = 0x7FE00000;
constexpr uint32_t kProgram = 0x100;
constexpr uint32_t kEraseChip = 0x400;
constexpr uint32_t kEepromWrite = 0x1000;
// Every bit the PC samples costs the socket a round trip, so these runs keep the samples few,
// as a user may: reads answered one word at a time (every read here is of a word or two), and a
// short "Bits WaitStart", which bounds each drain before a request when nothing is pending.
const std::vector<std::string> kWordReads = {"--jtag-blocks-of", "4"};
constexpr int kWaitStartBits = 64;

std::vector<std::string> Args(std::vector<std::string> args) {
  args.insert(args.end(), kWordReads.begin(), kWordReads.end());
  return args;
}

// `count` bytes from `address` (a multiple of 4), through the PC's word reads.
std::vector<uint8_t> ReadBytes(HandJtagPc& pc, uint32_t address, size_t count) {
  std::vector<uint8_t> bytes;
  for (uint32_t at = address; bytes.size() < count; at += 4) {
    const std::optional<uint32_t> word = pc.ReadWord(at);
    if (!word) break;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(*word >> (8 * i)));
  }
  return bytes;
}

std::vector<uint8_t> Pattern(size_t count, int seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 29 + i / 7);
  return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) text += HexDigits(byte, 2);
  return text;
}

// One serial command and its reply, as the PC's service mode sends it.
std::optional<std::string> Ask(const std::string& device, const std::string& command) {
  const int fd = OpenRawPort(device);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> reply;
  if (WriteAll(fd, AddChecksum(command))) reply = ReadUntil(fd, '\r', kReplyTimeoutMs);
  ::close(fd);
  return reply;
}

// The program started and its three lines read: serial device, socket, stand-in routine.
struct Started {
  DecoderPorts ports;
  std::string trap;
};
std::optional<Started> Start(DecoderProcess& decoder) {
  const std::optional<DecoderPorts> ports = ReadPorts(decoder);
  if (!ports) return std::nullopt;
  const std::optional<std::string> trap = decoder.ReadLine();
  if (!trap || !trap->starts_with("trap:")) return std::nullopt;
  return Started{*ports, trap->substr(5)};
}

// The PC on the program's socket, connected, with the routine loaded and started from the
// program's own stand-in file.
struct Pc {
  explicit Pc(const Started& started)
      : port(started.ports.socket), pc(port, kWaitStartBits), trap(pc) {
    opened = !port.Open().has_value();
    if (!opened) return;
    pc.BeginConnection();
    started_routine = trap.Load(kTrap, FileBytes(started.trap));
  }
  ~Pc() {
    if (!opened) return;
    pc.EndConnection();
    port.Close();
  }

  SocketPort port;
  HandJtagPc pc;
  HandTrapPc trap;
  bool opened = false;
  bool started_routine = false;
};

class TrapProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/atalaya_trap_program_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(TrapProgramTest, WhatTheRoutineAndTheSerialSideChangedIsOnDiskAtOnceAndAfterARestart) {
  const std::filesystem::path state = dir_ / "state";  // made by the program
  const std::vector<uint8_t> flash_data = Pattern(252, 0x09);
  const std::vector<uint8_t> eeprom_data = Pattern(0xA0, 0x5E);
  const std::vector<uint8_t> row = Pattern(16, 0x77);
  {
    DecoderProcess decoder(Args({"--strict", "--state", state.string()}));
    const std::optional<Started> started = Start(decoder);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->trap, (state / "trap.bin").string());
    const std::string routine = FileBytes(started->trap);
    EXPECT_EQ(routine.size(), kTrapRoutineLength);
    EXPECT_TRUE(IsStandInTrap(routine));
    EXPECT_EQ(FileBytes(state / "flash-firmware.bin"), MakeFirmwareImage(2u << 20));
    EXPECT_EQ(FileBytes(state / "flash-list.bin").substr(0, 0x20000),
              MakeFlashImageWithChannels().substr(0, 0x20000));

    {
      Pc pc(*started);
      ASSERT_TRUE(pc.started_routine);
      ASSERT_TRUE(pc.trap.Send(kBuffer, flash_data));
      EXPECT_EQ(
          pc.trap.Command(kProgram, {{4, 0x7FF10000}, {8, kBuffer}, {12, 252}, {16, kFirmware}}),
          4);
      // On disk by the time the PC sees the command done.
      EXPECT_EQ(FileBytes(state / "flash-firmware.bin").substr(0x110000, 252), Text(flash_data));
      ASSERT_TRUE(pc.trap.Send(kBuffer, eeprom_data));
      EXPECT_EQ(pc.trap.Command(kEepromWrite, {{12, 0xA0}, {16, 0x200}, {20, 0xA0}, {24, kBuffer}}),
                4);
      EXPECT_EQ(FileBytes(state / "eeprom.bin").substr(0x200, 0xA0), Text(eeprom_data));
    }
    EXPECT_EQ(Ask(started->ports.serial, "%EE=30010" + HexOf(row)), "$.EE\r");
    EXPECT_EQ(FileBytes(state / "eeprom.bin").substr(0x300, 16), Text(row));
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0);
  }

  DecoderProcess decoder(Args({"--strict", "--state", state.string()}));
  const std::optional<Started> started = Start(decoder);
  ASSERT_TRUE(started.has_value());
  {
    SocketPort port(started->ports.socket);
    ASSERT_EQ(port.Open(), std::nullopt);
    HandJtagPc pc(port, kWaitStartBits);
    pc.BeginConnection();
    EXPECT_EQ(ReadBytes(pc, 0x7FF10000 + 244, 8),
              std::vector<uint8_t>(flash_data.begin() + 244, flash_data.end()));
    pc.EndConnection();
  }
  std::vector<uint8_t> eeprom_row(eeprom_data.begin() + 0x10, eeprom_data.begin() + 0x20);
  EXPECT_EQ(Ask(started->ports.serial, "%EE?21010"), "$.EE" + HexOf(eeprom_row) + "\r");
  EXPECT_EQ(Ask(started->ports.serial, "%EE?30010"), "$.EE" + HexOf(row) + "\r");
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
}

TEST_F(TrapProgramTest, WithoutAStateFolderTheStandInLivesInATemporaryFolderAndLeavesWithIt) {
  const std::filesystem::path socket = dir_ / "lpt.sock";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--lpt-socket", socket.string()}}) {
    SCOPED_TRACE(args.empty() ? "socket in a folder of its own" : "socket where asked");
    DecoderProcess decoder(args);
    const std::optional<Started> started = Start(decoder);
    ASSERT_TRUE(started.has_value());
    const std::filesystem::path trap = started->trap;
    EXPECT_EQ(trap.filename(), "trap.bin");
    EXPECT_NE(trap.parent_path(), dir_) << "never beside something the user named";
    if (args.empty()) {
      EXPECT_EQ(trap.parent_path(), std::filesystem::path(started->ports.socket).parent_path());
    }
    const std::string routine = FileBytes(trap);
    EXPECT_EQ(routine.size(), kTrapRoutineLength);
    EXPECT_TRUE(IsStandInTrap(routine));
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(trap.parent_path())) << trap;
  }
}

TEST_F(TrapProgramTest, AStateFileOfTheWrongSizeStopsTheStartAndIsLeftAlone) {
  const std::string wrong(1000, '\x33');
  std::ofstream(dir_ / "flash-list.bin", std::ios::binary) << wrong;
  DecoderProcess decoder({"--state", dir_.string()});
  ASSERT_TRUE(decoder.started());
  EXPECT_EQ(decoder.WaitForExit(), 1);
  EXPECT_EQ(decoder.RemainingOutput(), "");
  EXPECT_EQ(FileBytes(dir_ / "flash-list.bin"), wrong);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(TrapProgramTest, AFlashTypeGivesBothChipsItsLayout) {
  DecoderProcess decoder(
      {"--state", dir_.string(), "--flash-type", ATALAYA_SOURCE_DIR "/data/INIs/AM29LV800BB.ini"});
  ASSERT_TRUE(Start(decoder).has_value());
  EXPECT_EQ(FileBytes(dir_ / "flash-firmware.bin").size(), 1u << 20);
  EXPECT_EQ(FileBytes(dir_ / "flash-list.bin").size(), 1u << 20);
  decoder.Signal(SIGTERM);
  EXPECT_EQ(decoder.WaitForExit(), 0);
}

TEST_F(TrapProgramTest, TheTrapOptionsSetItsFaults) {
  // Data whose byte 4 has its lowest bit clear: a spoiled copy of it is programmed 1 there, and
  // programming it again over that clears the bit to what it should be.
  const std::vector<uint8_t> data = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  std::vector<uint8_t> spoiled = data;
  spoiled[4] ^= 0x01;
  const auto program = [&data](Pc& pc) {
    EXPECT_TRUE(pc.trap.Send(kBuffer, data));
    EXPECT_EQ(pc.trap.Command(kProgram, {{4, 0x7FF10000}, {8, kBuffer}, {12, 8}, {16, kFirmware}}),
              4);
    return ReadBytes(pc.pc, 0x7FF10000, 8);
  };
  struct Case {
    std::vector<std::string> args;
    bool starts;
    std::function<void(Pc&)> check;
  };
  const Case cases[] = {
      {{"--trap-no-start"}, false, nullptr},
      {{"--trap-hang"},
       true,
       [](Pc& pc) {
         EXPECT_EQ(pc.trap.Command(kEraseChip, {{16, kFirmware}}, 10), std::nullopt);
       }},
      {{"--trap-bad-block", "7FF10004"},
       true,
       [&](Pc& pc) {
         EXPECT_EQ(program(pc), spoiled);
         EXPECT_EQ(program(pc), spoiled);
       }},
      {{"--trap-bad-block-once", "0x7ff10004", "--trap-erase-fails"},
       true,
       [&](Pc& pc) {
         EXPECT_EQ(program(pc), spoiled);
         EXPECT_EQ(program(pc), data);
         EXPECT_EQ(pc.trap.Command(kEraseChip, {{16, kFirmware}}), 4);
         EXPECT_EQ(ReadBytes(pc.pc, 0x7FF10000, 8), data);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--strict"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    DecoderProcess decoder(Args(args));
    const std::optional<Started> started = Start(decoder);
    ASSERT_TRUE(started.has_value());
    {
      Pc pc(*started);
      ASSERT_TRUE(pc.opened);
      EXPECT_EQ(pc.started_routine, c.starts);
      if (c.check) c.check(pc);
    }
    decoder.Signal(SIGTERM);
    EXPECT_EQ(decoder.WaitForExit(), 0) << "a fault the plan asks for is no violation";
  }
}

TEST_F(TrapProgramTest, HelpNamesTheNewOptionsAndBadValuesAreRefused) {
  {
    DecoderProcess decoder({"--help"});
    ASSERT_TRUE(decoder.started());
    EXPECT_EQ(decoder.WaitForExit(), 0);
    const std::string help = decoder.RemainingOutput();
    for (const char* option :
         {"trap:RUTA", "--state", "--flash-type", "eeprom.bin", "flash-firmware.bin",
          "flash-list.bin", "boot-area.bin", "--trap-no-start", "--trap-hang", "--trap-bad-block",
          "--trap-bad-block-once", "--trap-erase-fails"}) {
      EXPECT_NE(help.find(option), std::string::npos) << option;
    }
  }
  const std::vector<std::vector<std::string>> bad = {
      {"--state"},
      {"--state", ""},
      {"--flash-type"},
      {"--flash-type", (std::filesystem::temp_directory_path() / "no-such-type.ini").string()},
      {"--flash-type", ATALAYA_SOURCE_DIR "/data/INIs/Atalaya.ini"},
      {"--trap-bad-block"},
      {"--trap-bad-block", "7FG10000"},
      {"--trap-bad-block", "17FE10000"},
      {"--trap-bad-block-once", "0x"},
  };
  for (const std::vector<std::string>& args : bad) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    DecoderProcess decoder(args);
    ASSERT_TRUE(decoder.started());
    EXPECT_EQ(decoder.WaitForExit(), 2);
    EXPECT_EQ(decoder.RemainingOutput(), "");
  }
}

}  // namespace
}  // namespace atalaya::sim
