// The firmware upload from the decoder's side: the announcement and final query on the serial
// line, the bytes through the parallel port, and where they end up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/service/checksum.h"
#include "hand_pc.h"
#include "sim/lpt/parallel_peripheral.h"
#include "sim/lpt/virtual_port_io.h"
#include "sim/service/service_mode_decoder.h"
#include "sim/state/firmware_loader.h"

namespace atalaya::sim {
namespace {

// Firmware chip block size for every Decoder below: 4 KiB, so an upload of 0x1010 bytes starting
// on a block start covers exactly two blocks.
constexpr uint32_t kSmallBlock = 0x1000;

// Built the way the PC builds it: prefix, address, length, 16-bit sum, checksum.
std::string Announcement(const std::string& prefix, uint32_t address, uint32_t length,
                         uint16_t sum) {
  // Address and length take 8 hex digits each and the sum 4, so "%FL=" gives 24 characters before
  // AddChecksum; the framing test below expects 26 in all, so the checksum adds two.
  return AddChecksum(prefix + HexDigits(address, 8) + HexDigits(length, 8) + HexDigits(sum, 4));
}

// Wraps modulo 65536, the same 16-bit sum that goes into the announcement and that the final query
// checks against.
uint16_t SumOf(const std::vector<uint8_t>& bytes) {
  uint16_t sum = 0;
  for (uint8_t byte : bytes) sum = static_cast<uint16_t>(sum + byte);
  return sum;
}

// 13 × 256 is a multiple of 256, so without the i / 256 term every 256-byte run would repeat. With
// it, byte 256 is seed + 1 while byte 0 is seed, so a run written one block off shows up as a
// mismatch.
std::vector<uint8_t> Pattern(size_t count, int seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 256);
  return bytes;
}

// Concatenates every chunk a reply came in, so a FaultPlan chunk_size changes how the reply is
// split but not what the tests compare.
std::string Joined(const std::vector<std::string>& chunks) {
  std::string all;
  for (const std::string& chunk : chunks) all += chunk;
  return all;
}

// One decoder with both sides, its firmware chip in small blocks so a short upload covers
// several; the PC's parallel port is wired straight to it.
struct Decoder {
  // Members are built in declaration order: state first, then serial and peripheral over it, io
  // over peripheral, and pc over io. The firmware chip gets 4 KiB blocks, the second chip 64 KiB
  // blocks, each 2 MiB.
  explicit Decoder(FaultPlan plan = {}, LptFaultPlan lpt_plan = {})
      : state(UniformFlashLayout(2u << 20, kSmallBlock), UniformFlashLayout(2u << 20, 0x10000)),
        serial(state, plan),
        peripheral(state, lpt_plan),
        io(peripheral),
        pc(io) {
    io.Open();
  }

  // Returns an empty string while the decoder has not yet framed a whole command, which the
  // framing test relies on byte by byte.
  std::string Say(const std::string& command) { return Joined(serial.Receive(command)); }
  // A failed Read becomes an empty vector, so a comparison with expected bytes fails instead of
  // dereferencing an empty optional.
  std::vector<uint8_t> Memory(uint32_t address, size_t count) const {
    return state.memory.Read(address, count).value_or(std::vector<uint8_t>{});
  }

  DecoderState state;
  ServiceModeDecoder serial;
  ParallelPeripheral peripheral;
  VirtualPortIo io;
  HandPc pc;
};

// Each prefix is taken only at its own presets: SL at 0x7FE00000, PL at 0xFFF82000, FL at
// 0x7FF60000 or 0xFFF90000. Every other pairing gets the refusal.
TEST(FirmwareUploadTest, TakesOnlyThePairsOfThePcsAddressPresets) {
  struct Case {
    std::string prefix;
    uint32_t address;
    bool taken;
  };
  const Case cases[] = {
      {"%SL=", 0x7FE00000, true},  {"%FL=", 0x7FF60000, true},  {"%FL=", 0xFFF90000, true},
      {"%PL=", 0xFFF82000, true},  {"%SL=", 0x7FF60000, false}, {"%SL=", 0xFFF82000, false},
      {"%FL=", 0x7FE00000, false}, {"%FL=", 0xFFF82000, false}, {"%PL=", 0xFFF90000, false},
      {"%PL=", 0x7FE00000, false}, {"%SL=", 0x40000000, false}, {"%FL=", 0x60000000, false},
  };
  for (const Case& c : cases) {
    Decoder decoder;
    const std::string reply = decoder.Say(Announcement(c.prefix, c.address, 16, 0));
    // "%SL=" gives "SL", so an accepted reply reads "$.SL\r".
    const std::string name = c.prefix.substr(1, 2);
    EXPECT_EQ(reply, c.taken ? "$." + name + "\r" : "$?C0\r") << c.prefix << c.address;
    EXPECT_EQ(decoder.state.upload.has_value(), c.taken) << c.prefix << c.address;
    // A refused pair is the decoder's answer to a user's choice, not a broken PC.
    EXPECT_TRUE(decoder.serial.violations().empty()) << c.prefix << c.address;
  }
}

// Each preset has a longest length that still fits its area. For example, 0x7FE00000 + 0x200000
// and 0x7FF60000 + 0xA0000 both end at 0x80000000, and 0xFFF82000 + 0x7E000 ends at the top of the
// address space. One byte more is refused.
TEST(FirmwareUploadTest, RefusesARangeThatDoesNotFitAndKeepsTheEarlierTransfer) {
  struct Case {
    std::string prefix;
    uint32_t address;
    uint32_t length;
    bool taken;
  };
  const Case cases[] = {
      {"%SL=", 0x7FE00000, 0x200000, true},    {"%SL=", 0x7FE00000, 0x200001, false},
      {"%SL=", 0x7FE00000, 0xFFFFFFFF, false}, {"%FL=", 0x7FF60000, 0xA0000, true},
      {"%FL=", 0x7FF60000, 0xA0001, false},    {"%PL=", 0xFFF82000, 0x7E000, true},
      {"%PL=", 0xFFF82000, 0x7E001, false},    {"%FL=", 0xFFF90000, 0x70000, true},
      {"%FL=", 0xFFF90000, 0x70001, false},
  };
  for (const Case& c : cases) {
    Decoder decoder;
    // A valid PL upload of length 3 comes first, so a refused announcement must be seen to leave
    // it in place.
    ASSERT_EQ(decoder.Say(Announcement("%PL=", 0xFFF82000, 3, 7)), "$.PL\r");
    EXPECT_EQ(decoder.Say(Announcement(c.prefix, c.address, c.length, 0)),
              c.taken ? "$." + c.prefix.substr(1, 2) + "\r" : "$?C0\r")
        << c.prefix << c.length;
    // After a refusal the surviving upload is still the earlier one of length 3.
    EXPECT_EQ(decoder.state.upload->length, c.taken ? c.length : 3u) << c.prefix << c.length;
    EXPECT_TRUE(decoder.serial.violations().empty());
  }
}

// Unlike the refused address pairs, each of these counts exactly one violation against the PC.
TEST(FirmwareUploadTest, MalformedAnnouncementsAreRefusedAsViolations) {
  std::string bad_checksum = Announcement("%SL=", 0x7FE00000, 16, 0x1A2B);
  // Changing the last checksum character keeps the length the same, so only the checksum check can
  // refuse it.
  bad_checksum.back() = bad_checksum.back() == '0' ? '1' : '0';
  const std::string cases[] = {
      bad_checksum,
      AddChecksum("%SL=7fe00000000000101A2B"),  // lower-case address
      AddChecksum("%PL=FFF82000000000G01A2B"),  // a length that is not hex
      AddChecksum("%FL=7FF6000000000010 1A2"),  // a sum that is not hex
      AddChecksum("%DL="),                      // the query's name as an announcement
      AddChecksum("%SL?"),                      // the announcement's name as a query
  };
  for (const std::string& command : cases) {
    Decoder decoder;
    EXPECT_EQ(decoder.Say(command), "$?C0\r") << command;
    EXPECT_FALSE(decoder.state.upload.has_value()) << command;
    EXPECT_EQ(decoder.serial.violations().size(), 1u) << command;
  }
}

TEST(FirmwareUploadTest, AnnouncementAndQueryAreFramedByTheirLength) {
  const std::string announcement = Announcement("%FL=", 0x7FF60000, 0, 0);
  const std::string query = AddChecksum("%FL?");
  ASSERT_EQ(announcement.size(), 26u);
  ASSERT_EQ(query.size(), 6u);
  Decoder decoder;
  const std::string both = announcement + query;
  // The first 25 characters of the announcement, one at a time, draw no reply.
  for (size_t i = 0; i + 1 < announcement.size(); ++i) {
    EXPECT_EQ(decoder.Say(both.substr(i, 1)), "") << i;
  }
  // Character 25 completes the 26-character announcement, and the five characters after it begin
  // the query. Only the announcement is answered, so the decoder splits commands by count, not by
  // any terminator.
  EXPECT_EQ(decoder.Say(both.substr(25, 6)), "$.FL\r");
  // The final query character completes the 6-character query.
  EXPECT_EQ(decoder.Say(both.substr(31)), "$.FL\r");
}

TEST(FirmwareUploadTest, TheBytesLandInTheFirmwareChipAfterTheCoveredBlocksAreErased) {
  struct Case {
    std::string prefix;
    uint32_t address;
  };
  for (const Case& c : {Case{"%SL=", 0x7FE00000}, Case{"%FL=", 0x7FF60000}}) {
    Decoder decoder;
    // A chip full of old data: programmed to zero, nothing of it FF.
    decoder.state.memory.firmware_chip().Load(std::string(2u << 20, '\0'));
    // From a block start over one whole block and into the next one.
    const std::vector<uint8_t> bytes = Pattern(kSmallBlock + 0x10, 5);
    ASSERT_EQ(decoder.Say(Announcement(c.prefix, c.address, static_cast<uint32_t>(bytes.size()),
                                       SumOf(bytes))),
              "$." + c.prefix.substr(1, 2) + "\r");
    // Erased at once: both blocks FF to their ends, the next one and the one before untouched.
    EXPECT_EQ(decoder.Memory(c.address, 2 * kSmallBlock),
              std::vector<uint8_t>(2 * kSmallBlock, 0xFF));
    EXPECT_EQ(decoder.Memory(c.address + 2 * kSmallBlock, 4), std::vector<uint8_t>(4, 0));
    // Skipped when the range starts at the chip's first byte, where there is no block before it.
    if (c.address > kFirmwareChipStart) {
      EXPECT_EQ(decoder.Memory(c.address - 4, 4), std::vector<uint8_t>(4, 0));
    }

    const HandPc::TransferResult result = decoder.pc.Transfer(bytes);
    EXPECT_EQ(result.sent, bytes.size());
    EXPECT_EQ(decoder.Memory(c.address, bytes.size()), bytes) << c.prefix;
    // The rest of the second block stays erased past the last byte written.
    EXPECT_EQ(decoder.Memory(c.address + static_cast<uint32_t>(bytes.size()), 4),
              std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(decoder.Memory(c.address + 2 * kSmallBlock, 4), std::vector<uint8_t>(4, 0));
    // The streamed front() is evaluated only when the expectation fails, that is, only when the
    // list is non-empty.
    EXPECT_TRUE(decoder.state.violations.empty()) << decoder.state.violations.front();
  }
}

TEST(FirmwareUploadTest, TheBootAddressesOfOtherModelsLandInTheBootLoaderArea) {
  struct Case {
    std::string prefix;
    uint32_t address;
  };
  for (const Case& c : {Case{"%PL=", 0xFFF82000}, Case{"%FL=", 0xFFF90000}}) {
    Decoder decoder;
    const std::vector<uint8_t> bytes = Pattern(700, 9);
    ASSERT_EQ(decoder.Say(Announcement(c.prefix, c.address, 700, SumOf(bytes))),
              "$." + c.prefix.substr(1, 2) + "\r");
    decoder.pc.Transfer(bytes);
    EXPECT_EQ(decoder.Memory(c.address, bytes.size()), bytes) << c.prefix;
    // Nothing outside the range changed.
    const std::vector<uint8_t>& area = decoder.state.memory.boot_area();
    // Index into the boot area of the upload's first byte.
    const auto start = area.begin() + (c.address - kBootAreaStart);
    const auto erased = [](uint8_t byte) { return byte == 0xFF; };
    EXPECT_TRUE(std::all_of(area.begin(), start, erased)) << c.prefix;
    EXPECT_TRUE(std::all_of(start + 700, area.end(), erased)) << c.prefix;
    // The query is the announcement's first three characters plus "?", for example "%PL?".
    EXPECT_EQ(Joined(decoder.serial.Receive(AddChecksum(c.prefix.substr(0, 3) + "?"))),
              "$." + c.prefix.substr(1, 2) + "\r");
  }
}

TEST(FirmwareUploadTest, AnSlTransferEndsWithTheDecodersOwnLine) {
  struct Case {
    const char* why;
    std::string prefix;
    uint32_t address;
    FaultPlan plan;
    std::string own_line;
  };
  const Case cases[] = {
      {"SL", "%SL=", 0x7FE00000, {}, "$.SL\r"},
      {"SL with CR LF", "%SL=", 0x7FE00000, {.crlf = true}, "$.SL\r\n"},
      {"SL in chunks", "%SL=", 0x7FE00000, {.chunk_size = 3}, "$.SL\r"},
      {"PL has no second phase", "%PL=", 0xFFF82000, {}, ""},
      {"FL has no second phase", "%FL=", 0x7FF60000, {}, ""},
  };
  for (const Case& c : cases) {
    Decoder decoder(c.plan);
    const std::vector<uint8_t> bytes = Pattern(5, 1);
    decoder.Say(Announcement(c.prefix, c.address, 5, SumOf(bytes)));
    for (size_t i = 0; i < bytes.size(); ++i) {
      // The own line must not appear before the last byte, even after four of five bytes.
      EXPECT_TRUE(decoder.serial.TakeOwnLines().empty()) << c.why << " before byte " << i;
      ASSERT_EQ(decoder.pc.SendByte(bytes[i]), 0);
    }
    EXPECT_EQ(Joined(decoder.serial.TakeOwnLines()), c.own_line) << c.why;
    // A second take finds nothing, so the line is produced only once.
    EXPECT_TRUE(decoder.serial.TakeOwnLines().empty()) << c.why << ": said once";
  }

  // A silent decoder says nothing, of its own accord either.
  Decoder silent({.silent = true});
  // Started directly on the state with length 1, so the single byte below is the whole transfer.
  StartUpload(silent.state, UploadCommand::kSL, 0x7FE00000, 1, 0);
  ASSERT_EQ(silent.pc.SendByte(0), 0);
  EXPECT_TRUE(silent.serial.TakeOwnLines().empty());
  EXPECT_TRUE(silent.state.own_lines.empty());
}

// A zero-length SL is complete at announcement time: the own line comes with the reply, and with
// no block covered, nothing is erased.
TEST(FirmwareUploadTest, AnSlTransferOfNoBytesIsWholeAtOnce) {
  Decoder decoder;
  decoder.state.memory.firmware_chip().Load(std::string(2u << 20, '\0'));
  EXPECT_EQ(decoder.Say(Announcement("%SL=", 0x7FE00000, 0, 0)), "$.SL\r");
  EXPECT_EQ(Joined(decoder.serial.TakeOwnLines()), "$.SL\r");
  const HandPc::TransferResult result = decoder.pc.Transfer({});
  EXPECT_EQ(result.sent, 0u);
  EXPECT_EQ(decoder.Say(AddChecksum("%DL?")), "$.DL\r");
  EXPECT_EQ(decoder.Memory(0x7FE00000, 4), std::vector<uint8_t>(4, 0));  // nothing erased
  EXPECT_TRUE(decoder.state.violations.empty()) << decoder.state.violations.front();
}

TEST(FirmwareUploadTest, TheFinalQueryChecksEveryByteAndTheSum) {
  const std::vector<uint8_t> bytes = Pattern(40, 3);
  const uint16_t sum = SumOf(bytes);
  struct Case {
    const char* why;
    std::string announce;  // empty: none
    size_t bytes_sent;
    std::string query;
    std::string reply;
    FaultPlan plan;
  };
  const Case cases[] = {
      {"all in, sum right", "%SL=", 40, "%DL?", "$.DL\r", {}},
      {"PL, all in", "%PL=", 40, "%PL?", "$.PL\r", {}},
      {"FL, all in", "%FL=", 40, "%FL?", "$.FL\r", {}},
      {"one byte missing", "%SL=", 39, "%DL?", "$?DL\r", {}},
      {"nothing sent", "%FL=", 0, "%FL?", "$?FL\r", {}},
      {"another command's query", "%SL=", 40, "%PL?", "$?PL\r", {}},
      {"no announcement", "", 0, "%DL?", "$?DL\r", {}},
      {"planned wrong answer", "%SL=", 40, "%DL?", "$?DL\r", {.wrong_final_answer = true}},
  };
  for (const Case& c : cases) {
    Decoder decoder(c.plan);
    if (!c.announce.empty()) {
      // Each announcement gets its own preset address, since any other pairing would be refused.
      const uint32_t address = c.announce == "%SL="   ? 0x7FE00000
                               : c.announce == "%PL=" ? 0xFFF82000
                                                      : 0x7FF60000;
      // Only the accepted form "$." is checked here, whatever the name.
      ASSERT_EQ(decoder.Say(Announcement(c.announce, address, 40, sum)).substr(0, 2), "$.");
    }
    // Sends only the first bytes_sent bytes, so 39 leaves the last one missing.
    for (size_t i = 0; i < c.bytes_sent; ++i) ASSERT_EQ(decoder.pc.SendByte(bytes[i]), 0);
    EXPECT_EQ(decoder.Say(AddChecksum(c.query)), c.reply) << c.why;
    // Asked again, the same answer: the query changes nothing.
    EXPECT_EQ(decoder.Say(AddChecksum(c.query)), c.reply) << c.why;
    EXPECT_TRUE(decoder.state.violations.empty()) << c.why;
  }

  // A wrong announced sum: every byte in, yet the check fails.
  Decoder decoder;
  decoder.Say(Announcement("%SL=", 0x7FE00000, 40, static_cast<uint16_t>(sum + 1)));
  for (uint8_t byte : bytes) ASSERT_EQ(decoder.pc.SendByte(byte), 0);
  EXPECT_EQ(decoder.Say(AddChecksum("%DL?")), "$?DL\r");
}

TEST(FirmwareUploadTest, APlannedRefusalIsNotCountedAgainstThePc) {
  // refuse_upload makes the decoder refuse a valid announcement. That refusal is counted in
  // refusals_sent, not as a violation.
  Decoder decoder({.refuse_upload = true});
  EXPECT_EQ(decoder.Say(Announcement("%SL=", 0x7FE00000, 16, 0)), "$?C0\r");
  EXPECT_FALSE(decoder.state.upload.has_value());
  EXPECT_EQ(decoder.serial.refusals_sent(), 1);
  EXPECT_TRUE(decoder.state.violations.empty());
}

// The whole upload as the PC makes it: announcement, transfer with the PC's recovery, the
// decoder's own line, the final query; with a byte refused once on the way, the final
// negotiation and termination run with nInit left low by the recovery, and still work.
TEST(FirmwareUploadTest, AWholeUploadAsThePcMakesIt) {
  // The second plan refuses byte 100 once, so the transfer must report exactly one error and
  // recover.
  for (const LptFaultPlan& lpt_plan : {LptFaultPlan{}, LptFaultPlan{.nack_byte = 100}}) {
    Decoder decoder({}, lpt_plan);
    const std::vector<uint8_t> bytes = Pattern(3000, 7);
    ASSERT_EQ(decoder.Say(Announcement("%SL=", 0x7FE00000, 3000, SumOf(bytes))), "$.SL\r");
    const HandPc::TransferResult result = decoder.pc.Transfer(bytes);
    EXPECT_EQ(result.errors, lpt_plan.nack_byte >= 0 ? 1 : 0);
    EXPECT_FALSE(result.recovery_failed);
    EXPECT_TRUE(result.first_termination);
    EXPECT_TRUE(result.last_termination);
    EXPECT_TRUE(decoder.pc.messages.empty());
    // Only the SL upload ends with the decoder's own line, and it is taken here before the final
    // query.
    EXPECT_EQ(Joined(decoder.serial.TakeOwnLines()), "$.SL\r");
    EXPECT_EQ(decoder.Say(AddChecksum("%DL?")), "$.DL\r");
    EXPECT_EQ(decoder.Memory(0x7FE00000, bytes.size()), bytes);
    EXPECT_TRUE(decoder.state.violations.empty()) << decoder.state.violations.front();
  }
}

}  // namespace
}  // namespace atalaya::sim
