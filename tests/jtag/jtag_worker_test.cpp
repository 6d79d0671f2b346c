// JTAG receives run as the window runs them: on a worker thread, reporting and asking through
// the task bridge to the owner's thread. Runs under ThreadSanitizer in `make test`.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/shell/task_bridge.h"
#include "jtag/jtag_link_rig.h"
#include "support/owner_loop.h"

namespace atalaya {
namespace {

TEST(JtagWorkerTest, ACaptureAndATableReceiveReportThroughTheBridge) {
  struct Case {
    JtagSource source;
    uint32_t address;
    uint32_t count;
  };
  for (const Case& c : {Case{JtagSource::kCapture, 0xC00D0000, 0x98000},
                        Case{JtagSource::kRamTable, 0x401289A0, 0x7600}}) {
    JtagLinkRig rig;
    rig.io.recording = false;
    OwnerLoop loop;
    ReportBuffer buffer;
    QuestionBridge bridge(rig.user, [&loop](std::function<void()> call) { loop.Post(call); });
    RecordingStatus shown_status;
    RecordingLog shown_log;
    const Settings settings;
    std::atomic<bool> finished = false;
    std::optional<MemoryImage> image;

    std::thread worker([&] {
      JtagContext context{buffer, buffer, bridge, rig.texts, rig.clock};
      image = ReceiveMemory(rig.io, c.source, c.address, c.count, settings, context);
      finished = true;
    });
    loop.RunUntil([&] { return finished.load(); },
                  [&] { buffer.FlushTo(shown_status, shown_log); });
    worker.join();
    loop.Drain();
    buffer.FlushTo(shown_status, shown_log);

    ASSERT_TRUE(image);
    EXPECT_EQ(std::vector<uint8_t>(image->data(), image->data() + image->size()),
              rig.Memory(c.address, image->size()));
    EXPECT_EQ(rig.user.information, std::vector<std::string>{"¡ Firmware leído con éxito !"});
    EXPECT_EQ(shown_log.lines.back(), "Cerrando LPT1");
    // The buffer hands over the latest value at each look, and the receive ends by clearing
    // the bar: how near the end the owner saw it depends on when it looked, never past it.
    EXPECT_GT(shown_status.highest_progress, 0);
    EXPECT_LE(shown_status.highest_progress, static_cast<int64_t>(image->size()));
    EXPECT_EQ(shown_status.values, (std::array<std::string, 5>{}));
  }
}

}  // namespace
}  // namespace atalaya
