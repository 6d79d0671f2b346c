// Every JTAG operation runs as the window runs it: on a worker thread, reporting and asking
// through the task bridge to the owner's thread. Runs under ThreadSanitizer in `make test`.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/jtag/flash_operations.h"
#include "core/shell/task_bridge.h"
#include "jtag/trap_rig.h"
#include "support/owner_loop.h"

namespace atalaya {
namespace {

// What the owner's thread saw of an operation run on a worker.
struct Shown {
  RecordingStatus status;
  RecordingLog log;
};

// Runs `work` on a worker thread with the bridge's context while this thread plays the window:
// it answers questions and shows what the buffer holds at each look.
Shown RunOnWorker(TrapRig& rig, const std::function<void(const JtagContext&)>& work) {
  OwnerLoop loop;
  ReportBuffer buffer;
  QuestionBridge bridge(rig.user, [&loop](std::function<void()> call) { loop.Post(call); });
  Shown shown;
  std::atomic<bool> finished = false;
  std::thread worker([&] {
    const JtagContext context{buffer, buffer, bridge, rig.texts, rig.clock};
    work(context);
    finished = true;
  });
  loop.RunUntil([&] { return finished.load(); }, [&] { buffer.FlushTo(shown.status, shown.log); });
  worker.join();
  loop.Drain();
  buffer.FlushTo(shown.status, shown.log);
  return shown;
}

TEST(JtagWorkerTest, EveryOperationReportsAndAsksThroughTheBridge) {
  const std::vector<uint8_t> ram_bytes = Pattern(0x300, 0x41);
  const std::vector<uint8_t> flash_bytes = Pattern(0x20000, 3);
  // The window's whole EEPROM image, of which one row goes.
  std::vector<uint8_t> eeprom = Pattern(kEepromBytes, 0xC0);
  struct Case {
    const char* name;
    sim::JtagFaultPlan plan;
    std::deque<FailureChoice> answers;
    std::function<void(TrapRig&, const JtagContext&)> work;
    std::string message;  // the operation's closing message
    std::function<void(TrapRig&)> check;
    bool long_receive = false;  // shows its progress while it goes
  };
  const Case cases[] = {
      {"the CPU's code",
       {},
       {},
       [](TrapRig& rig, const JtagContext& c) { EXPECT_TRUE(IdentifyCpu(rig.io, c)); },
       "",
       nullptr},
      {"a capture",
       {},
       {},
       [](TrapRig& rig, const JtagContext& c) {
         const auto image =
             ReceiveMemory(rig.io, JtagSource::kCapture, 0xC00D0000, 0x98000, rig.settings, c);
         ASSERT_TRUE(image);
         EXPECT_EQ(std::vector<uint8_t>(image->data(), image->data() + image->size()),
                   rig.Memory(0xC00D0000, image->size()));
       },
       "¡ Firmware leído con éxito !",
       nullptr,
       true},
      {"the RAM table",
       {},
       {},
       [](TrapRig& rig, const JtagContext& c) {
         const auto image =
             ReceiveMemory(rig.io, JtagSource::kRamTable, 0x401289A0, 0x7600, rig.settings, c);
         ASSERT_TRUE(image);
         EXPECT_EQ(std::vector<uint8_t>(image->data(), image->data() + image->size()),
                   rig.Memory(0x401289A0, image->size()));
       },
       "¡ Firmware leído con éxito !",
       nullptr},
      {"a send to RAM",
       {},
       {},
       [&](TrapRig& rig, const JtagContext& c) {
         MemoryImage image = MemoryImage::ForSend(ram_bytes.size());
         std::copy(ram_bytes.begin(), ram_bytes.end(), image.data());
         EXPECT_TRUE(SendMemoryToRam(rig.io, image, 0x40100000, c));
       },
       "¡ Datos enviados con éxito !",
       [&](TrapRig& rig) { EXPECT_EQ(rig.Memory(0x40100000, ram_bytes.size()), ram_bytes); }},
      // The failed block's question goes to the owner's thread and its answer comes back.
      {"flash, a block retried",
       {.trap_bad_block = kListChip + 0x10000, .trap_bad_block_once = true},
       {FailureChoice::kRetry},
       [&](TrapRig& rig, const JtagContext& c) {
         EXPECT_TRUE(SendToFlash(rig.io, flash_bytes, kListChip, FlashCaller::kFile, rig.settings,
                                 rig.trap, c));
       },
       "¡ Datos enviados con éxito !",
       [&](TrapRig& rig) {
         EXPECT_EQ(rig.user.questions, std::vector<std::string>{"Error en la verificación."});
         EXPECT_EQ(rig.Chip(0, flash_bytes.size()), flash_bytes);
       }},
      {"the EEPROM written",
       {},
       {},
       [&](TrapRig& rig, const JtagContext& c) {
         EXPECT_TRUE(SendEeprom(rig.io, eeprom, 0x100, 0x10, rig.trap, c));
       },
       "¡ Eeprom escrita con éxito !",
       [&](TrapRig& rig) {
         EXPECT_EQ(std::vector<uint8_t>(rig.state.eeprom.begin() + 0x100,
                                        rig.state.eeprom.begin() + 0x110),
                   std::vector<uint8_t>(eeprom.begin() + 0x100, eeprom.begin() + 0x110));
       }},
      {"the EEPROM read",
       {},
       {},
       [](TrapRig& rig, const JtagContext& c) {
         const std::optional<std::string> read = ReceiveEeprom(rig.io, 0, 0x800, rig.trap, c);
         ASSERT_TRUE(read);
         EXPECT_EQ(*read, std::string(rig.state.eeprom.begin(), rig.state.eeprom.end()));
       },
       "¡ Eeprom leída con éxito !",
       nullptr},
      {"a chip erased",
       {},
       {},
       [](TrapRig& rig, const JtagContext& c) {
         EXPECT_TRUE(EraseFlashChip(rig.io, kListChip, false, rig.settings, rig.trap, c));
       },
       "",
       [](TrapRig& rig) {
         EXPECT_EQ(rig.Chip(0, 0x200000), std::vector<uint8_t>(0x200000, 0xFF));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig rig(c.plan);
    rig.user.failure_answers = c.answers;
    const Shown shown = RunOnWorker(rig, [&](const JtagContext& context) { c.work(rig, context); });
    if (!c.message.empty()) {
      EXPECT_EQ(rig.user.information, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(rig.user.errors, std::vector<std::string>{});
    ASSERT_FALSE(shown.log.lines.empty());
    EXPECT_EQ(shown.log.lines.back(), "Cerrando LPT1");
    // Each operation ends by clearing the bar and the values it showed.
    EXPECT_EQ(shown.status.values, (std::array<std::string, 5>{}));
    if (c.long_receive) {
      // The buffer hands over the latest value at each look: how near the end the owner saw it
      // depends on when it looked, never past it.
      EXPECT_GT(shown.status.highest_progress, 0);
      EXPECT_LE(shown.status.highest_progress, 0x98000);
    }
    if (c.check) c.check(rig);
    EXPECT_TRUE(rig.state.violations.empty());
  }
}

}  // namespace
}  // namespace atalaya
