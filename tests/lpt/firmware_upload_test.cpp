// The firmware upload end to end in this program: the announcement and the final query on the
// serial link to the virtual decoder, the bytes over its parallel port, and every way it ends.
#include "core/lpt/firmware_upload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/eeprom/hex_value.h"
#include "core/service/checksum.h"
#include "core/shell/task_bridge.h"
#include "lpt/lpt_rig.h"
#include "service/in_memory_rig.h"
#include "support/owner_loop.h"

namespace atalaya {
namespace {

// One text serves two cases: the upload's announcement getting no answer, and the port check
// meeting a silent decoder.
const char kNoReply[] =
    "¡ No hay respuesta del decodificador en ese puerto serie !\r\nComprueba que está en Modo "
    "de Servicio y que el puerto es el adecuado.";
const char kComplete[] = "¡ Actualización completada con éxito !";

// The high byte of the index is XORed in, so the pattern does not repeat every 256 bytes. Byte 0
// is 7, while byte 256 is (7943 & 0xFF) ^ 1 = 6. A transfer that slipped by a multiple of 256
// would therefore fail the memory comparison.
std::vector<uint8_t> Firmware(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31 + 7) ^ (i >> 8));
  return bytes;
}

// The service session to the in-memory decoder with the upload enabled, its parallel port the
// same decoder's peripheral.
struct UploadRig : LinkFixture {
  // The peripheral shares the in-memory decoder's state, so bytes sent over the parallel side land
  // in the same memory the serial side checks. The member order matters: upload is declared after
  // status and log, which its sinks take. Each transfer opens a fresh RecordingPortIo over the one
  // virtual port, with the delays a fresh settings file gives.
  explicit UploadRig(sim::LptFaultPlan plan = {})
      : peripheral(decoder.state(), plan),
        port(peripheral),
        upload(session.EnableUpload(
            FirmwareUploadSinks{status, log, terminal, pages, user, texts, memory.stepping_clock},
            ParallelSide{[this] { return std::make_unique<RecordingPortIo>(port); },
                         [] { return TestDelays(); }})) {
    // Every outcome is collected, not just the last. The tests compare the whole vector, so a
    // second report for one upload would show up.
    upload.on_finished = [this](UploadOutcome outcome) { upload_outcomes.push_back(outcome); };
  }

  // Everything that ends an upload happens inside this call: replies, timeouts and the final
  // query. The line keeps pumping until the upload says it is no longer running.
  void Run() {
    line->RunUntil([this] { return !upload.running(); });
  }
  // A line must match in full, unlike TrapRig's Logged, which counts lines by prefix.
  bool Logged(const std::string& text) const {
    return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
  }
  // A failed read gives an empty vector, so a bad address makes the comparison fail instead of
  // throwing.
  std::vector<uint8_t> Memory(uint32_t address, size_t size) {
    return decoder.state().memory.Read(address, size).value_or(std::vector<uint8_t>{});
  }

  sim::ParallelPeripheral peripheral;
  sim::VirtualPortIo port;
  RecordingStatus status;
  RecordingLog log;
  // The upload is a reference: EnableUpload hands out an object the session keeps.
  FirmwareUpload& upload;
  std::vector<UploadOutcome> upload_outcomes;
};

// The address index picks both the address string and its preset, so command and phases always
// match the address.
UploadOptions OptionsFor(int address_index) {
  UploadOptions options;
  options.address = kFirmwareAddresses[static_cast<size_t>(address_index)];
  const AddressPreset preset = PresetForAddress(address_index);
  options.command = preset.command;
  options.phases = preset.phases;
  return options;
}

TEST(FirmwareUploadTest, EachAddressPresetLandsTheBytesAndIsConfirmed) {
  struct Case {
    int address_index;
    const char* announce;
    const char* query;
  };
  // Only preset 0 queries with a command other than its announcement's: it announces with %SL and
  // asks with %DL?.
  const Case cases[] = {{0, "%SL=7FE00000", "%DL?"},
                        {1, "%FL=7FF60000", "%FL?"},
                        {2, "%FL=FFF90000", "%FL?"},
                        {3, "%PL=FFF82000", "%PL?"}};
  for (const Case& c : cases) {
    UploadRig rig;
    // 5000 bytes is 0x1388, which is why the expected announcement carries the length digits
    // 00001388.
    const std::vector<uint8_t> data = Firmware(5000);
    const UploadOptions options = OptionsFor(c.address_index);
    ASSERT_TRUE(rig.upload.Start(data, options)) << c.announce;
    // Pages stay locked while the upload runs and are unlocked only when it ends, as checked after
    // Run.
    EXPECT_TRUE(rig.pages.locked);
    EXPECT_EQ(rig.status.values[0], "Enviando");
    EXPECT_EQ(rig.status.progress_max, 5000);
    rig.Run();
    EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{UploadOutcome::kSuccess})
        << c.announce;
    EXPECT_EQ(rig.user.information, std::vector<std::string>{kComplete}) << c.announce;
    EXPECT_TRUE(rig.user.errors.empty()) << c.announce;
    EXPECT_FALSE(rig.pages.locked);
    // The decoder's memory is read at the announced address parsed back from its hex text. This
    // proves the parallel bytes arrived where the serial announcement said they would.
    EXPECT_EQ(rig.Memory(static_cast<uint32_t>(HexValue(options.address)), data.size()), data)
        << c.announce;
    // The announcement: command, address, length in 8 digits, the byte sum in 4, checksum.
    const std::string announcement =
        c.announce + std::string("00001388") + HexDigits(ByteSum(data.data(), data.size()), 4);
    // The serial line carries exactly two writes, announcement and final query. The file's bytes
    // never go over it.
    ASSERT_EQ(rig.channel.written.size(), 2u) << c.announce;
    EXPECT_EQ(rig.channel.written[0], AddChecksum(announcement));
    EXPECT_EQ(rig.channel.written[1], AddChecksum(c.query));
    // The log tells the parallel side's steps, with the port in use.
    for (const char* line : {"Abriendo LPT1", "Puerto paralelo en uso : decodificador virtual",
                             "Estado tras apertura y negociación: DNA", "Estado actual: CPT",
                             "Enviando archivo...", "Cerrando LPT1"}) {
      EXPECT_TRUE(rig.Logged(line)) << line;
    }
    EXPECT_EQ(rig.Logged("Esperando respuesta del decodificador. Puede tardar algo más de un "
                         "minuto..."),
              options.phases);
    // On success the status fields and progress are cleared back to empty and zero.
    EXPECT_EQ(rig.status.values, (std::array<std::string, 5>{}));
    EXPECT_EQ(rig.status.progress, 0);
  }
}

TEST(FirmwareUploadTest, TheDecodersOwnLineWaitsSeventyFiveSecondsAndAnyContentWillDo) {
  UploadRig rig;
  ASSERT_TRUE(rig.upload.Start(Firmware(100), OptionsFor(0)));
  rig.DeliverOne();  // the announcement's answer: the bytes go at once
  // The whole file goes out inside DeliverOne, before the decoder's own line is awaited.
  EXPECT_EQ(rig.peripheral.bytes_taken(), 100);
  EXPECT_TRUE(rig.timer.armed);
  // The wait for the decoder's own line is 75000 ms, not the ordinary reply timeout.
  EXPECT_EQ(rig.timer.interval, 75000);
  rig.decoder.TakeOwnLines();  // another line stands in for the decoder's own
  // Any text ending in a carriage return counts as the decoder's own line. It triggers the final
  // query.
  rig.link.OnRxChar("cualquier cosa\r");
  EXPECT_EQ(rig.channel.written.back(), AddChecksum("%DL?"));
  rig.Run();
  EXPECT_EQ(rig.user.information, std::vector<std::string>{kComplete});
}

TEST(FirmwareUploadTest, EachSilenceHasItsMessage) {
  struct Case {
    const char* name;
    int address_index;
    int answers_before_silence;  // reply lines delivered before the decoder falls silent
    const char* message;
  };
  // The number of lines answered before silence picks which wait times out. With preset 1, silence
  // after the first answer is reported at the final query, not at the own line.
  const Case cases[] = {
      {"announcement", 0, 0, kNoReply},
      {"own line", 0, 1,
       "¡ No hay respuesta del decodificador a la segunda fase del envio del Firmware !"},
      {"final query", 1, 1,
       "¡ No hay respuesta del decodificador a la verificación del envio del Firmware !"},
  };
  for (const Case& c : cases) {
    UploadRig rig;
    ASSERT_TRUE(rig.upload.Start(Firmware(64), OptionsFor(c.address_index)));
    for (int i = 0; i < c.answers_before_silence; ++i) rig.DeliverOne();
    // Replies already queued are dropped, so nothing sent before the fault plan can still arrive
    // and move the upload on.
    rig.channel.pending.clear();
    rig.decoder.set_fault_plan({.silent = true});
    rig.Run();
    EXPECT_EQ(rig.user.errors, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{UploadOutcome::kTimedOut}) << c.name;
    EXPECT_FALSE(rig.pages.locked) << c.name;
    EXPECT_EQ(rig.status.values, (std::array<std::string, 5>{})) << c.name;
    EXPECT_EQ(rig.status.progress, 0) << c.name;
  }
}

TEST(FirmwareUploadTest, ARefusedAnnouncementSendsNoByte) {
  UploadRig rig;
  // The decoder refuses, so the upload must stop before opening the parallel port. That shows as
  // zero port accesses and a single serial write.
  rig.decoder.set_fault_plan({.refuse_upload = true});
  ASSERT_TRUE(rig.upload.Start(Firmware(64), OptionsFor(0)));
  rig.Run();
  EXPECT_EQ(
      rig.user.errors,
      std::vector<std::string>{"El decodificador no permite enviar ese archivo a esa dirección."});
  EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{UploadOutcome::kRefused});
  EXPECT_EQ(rig.port.accesses(), 0);
  EXPECT_EQ(rig.channel.written.size(), 1u);
  EXPECT_FALSE(rig.pages.locked);
}

TEST(FirmwareUploadTest, ByteErrorsAreCountedRecoveredAndTheStopIsSaid) {
  struct Case {
    const char* name;
    sim::LptFaultPlan plan;
    UploadOutcome outcome;
    int64_t errors;
    std::string stopped;  // the message when the transfer could not be completed
  };
  // A storm nacks every byte at position 0 until the error count reaches 100, and then the
  // transfer stops. A stuck PError makes the recovery after byte 5 fail, which stops the transfer
  // at the first error.
  const Case cases[] = {
      {"one bad byte at 0", {.nack_byte = 0}, UploadOutcome::kSuccess, 1, ""},
      {"a storm",
       {.nack_byte = 0, .nack_always = true},
       UploadOutcome::kNotCompleted,
       100,
       "El envío se ha detenido sin completarse; el decodificador ha recibido los bytes hasta "
       "la posición 0 de 300."},
      {"a failed recovery",
       {.nack_byte = 5, .perror_stuck = true},
       UploadOutcome::kNotCompleted,
       1,
       "El envío se ha detenido sin completarse; el decodificador ha recibido los bytes hasta "
       "la posición 5 de 300."},
  };
  for (const Case& c : cases) {
    UploadRig rig(c.plan);
    ASSERT_TRUE(rig.upload.Start(Firmware(300), OptionsFor(0)));
    rig.DeliverOne();  // the transfer runs here
    EXPECT_EQ(rig.status.errors_shown.back(), c.errors) << c.name;
    // A negative nack_byte means the plan sets no particular byte, so 0 is used as the first error
    // position.
    const int first_error = c.plan.nack_byte >= 0 ? c.plan.nack_byte : 0;
    EXPECT_TRUE(rig.Logged("Error en la posición " + std::to_string(first_error) +
                           ". Continuo la transmisión corrigiendo el error..."))
        << c.name;
    // An error shows the address of the byte it concerns: at byte 0, the start address.
    ASSERT_GE(rig.status.addresses_shown.size(), 2u);
    // Entry 1 is the address shown for the first error. For a nack at byte 5 that is 7FE00005.
    EXPECT_EQ(rig.status.addresses_shown[1],
              HexDigits(0x7FE00000u + static_cast<uint32_t>(first_error), 8))
        << c.name;
    // Dirección ends on the last byte sent: the file's last, or none for a storm at byte 0.
    if (first_error == 0) {
      // After a single error the whole file went, so the last byte is 0x7FE00000 + 299 = 7FE0012B.
      // A storm at byte 0 sent nothing, so the start minus one, 7FDFFFFF, is shown.
      EXPECT_EQ(rig.status.values[1], std::string(c.errors == 1 ? "7FE0012B" : "7FDFFFFF"));
    }
    EXPECT_EQ(rig.Logged("Error en la recuperación de un error anterior."), c.plan.perror_stuck)
        << c.name;
    // The port is closed even when the transfer stopped early.
    EXPECT_TRUE(rig.Logged("Cerrando LPT1")) << c.name;
    rig.Run();
    EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{c.outcome}) << c.name;
    if (c.stopped.empty()) {
      EXPECT_EQ(rig.user.information, std::vector<std::string>{kComplete}) << c.name;
    } else {
      EXPECT_EQ(rig.user.errors, std::vector<std::string>{c.stopped}) << c.name;
      EXPECT_EQ(rig.channel.written.size(), 1u) << c.name;  // no final query
    }
    EXPECT_FALSE(rig.pages.locked) << c.name;
  }
}

// The bytes go as the window sends them: on a worker thread whose reports reach the link's
// thread through the task bridge, which keeps running meanwhile. Runs under ThreadSanitizer in
// `make test`.
TEST(FirmwareUploadWorkerTest, TheBytesGoOnAWorkerAndTheirErrorsReachTheOwner) {
  UploadRig rig({.nack_byte = 5});
  OwnerLoop loop;
  ReportBuffer buffer;
  // Questions to the user raised on the worker are posted to the owner loop, so they run on the
  // owner's thread.
  QuestionBridge bridge(rig.user, [&loop](std::function<void()> call) { loop.Post(call); });
  // The order here matters. The owner loop flushes buffered reports while the worker runs, then
  // the worker is joined. Only after that are calls still posted drained and the last reports
  // flushed, before then() resumes the upload. Draining before the join could miss posts made at
  // the worker's end.
  rig.upload.set_transfer_runner([&](FirmwareUpload::Work work, std::function<void()> then) {
    // The flag is atomic because the worker writes it while the owner loop reads it.
    std::atomic<bool> finished = false;
    std::thread worker([&] {
      work(buffer, buffer, bridge);
      finished = true;
    });
    loop.RunUntil([&] { return finished.load(); }, [&] { buffer.FlushTo(rig.status, rig.log); });
    worker.join();
    loop.Drain();
    buffer.FlushTo(rig.status, rig.log);
    then();
  });
  const std::vector<uint8_t> firmware = Firmware(300);
  ASSERT_TRUE(rig.upload.Start(firmware, OptionsFor(0)));
  rig.DeliverOne();  // the announcement's answer starts the transfer
  rig.Run();
  EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{UploadOutcome::kSuccess});
  EXPECT_EQ(rig.user.information, std::vector<std::string>{kComplete});
  EXPECT_EQ(rig.status.errors_shown.back(), 1);
  EXPECT_TRUE(
      rig.Logged("Error en la posición 5. Continuo la transmisión corrigiendo el error..."));
  EXPECT_TRUE(rig.Logged("Cerrando LPT1"));
  EXPECT_EQ(rig.Memory(0x7FE00000, firmware.size()), firmware);
  EXPECT_FALSE(rig.pages.locked);
}

TEST(FirmwareUploadTest, AnEmptyFileGoesThroughEveryStep) {
  UploadRig rig;
  ASSERT_TRUE(rig.upload.Start({}, OptionsFor(1)));
  rig.Run();
  // For an empty file the announcement carries eight zero digits of length and four zero digits of
  // sum.
  EXPECT_EQ(rig.channel.written.front(), AddChecksum("%FL=7FF60000000000000000"));
  for (const char* line : {"Abriendo LPT1", "Estado actual: CPT", "Cerrando LPT1"}) {
    EXPECT_TRUE(rig.Logged(line)) << line;
  }
  EXPECT_EQ(rig.user.information, std::vector<std::string>{kComplete});
}

TEST(FirmwareUploadTest, ProgressIsShownOnlyWhenAsked) {
  for (bool progress : {true, false}) {
    UploadRig rig;
    UploadOptions options = OptionsFor(0);
    options.progress = progress;
    // 2 * 12287 + 10 is 24586 bytes, so the last byte sits at 0x7FE00000 + 24585 = 7FE06009.
    // Dirección below checks this address.
    ASSERT_TRUE(rig.upload.Start(Firmware(2 * 12287 + 10), options));
    rig.DeliverOne();
    // Between the transfer and the decoder's own line the status still shows the transfer.
    EXPECT_EQ(rig.status.values[3].ends_with("Kb/seg"), progress);
    EXPECT_EQ(rig.status.values[4].ends_with("seg"), progress);
    // The progress bar reaches the full size whether or not the rate and time texts are shown.
    EXPECT_EQ(rig.status.highest_progress, 2 * 12287 + 10);
    // At the end Dirección shows the last byte's address.
    EXPECT_EQ(rig.status.values[1], "7FE06007");
    rig.Run();
    EXPECT_EQ(rig.user.information, std::vector<std::string>{kComplete});
  }
}

TEST(FirmwareUploadTest, APortLostMidwayEndsTheTaskUnlocked) {
  // The peripheral closes the port after 40 accesses, midway through 500 bytes. The upload must
  // report the loss, end not completed and never send the final query.
  UploadRig rig({.close_after_accesses = 40});
  ASSERT_TRUE(rig.upload.Start(Firmware(500), OptionsFor(0)));
  rig.Run();
  ASSERT_EQ(rig.user.errors.size(), 1u);
  EXPECT_EQ(rig.user.errors[0],
            "El decodificador virtual ha cortado la conexión del puerto paralelo.");
  EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{UploadOutcome::kNotCompleted});
  EXPECT_FALSE(rig.pages.locked);
  EXPECT_FALSE(rig.port.is_open());
  EXPECT_EQ(rig.channel.written.size(), 1u);
}

// The window's runner catches what the transfer throws and carries on; the upload must then
// end without asking the decoder for a result it cannot have.
TEST(FirmwareUploadTest, ATransferEndedByAnUnexpectedErrorAsksNothingMore) {
  UploadRig rig;
  // This runner never calls work, so the transfer reports nothing. The upload must treat the
  // missing report as not completed.
  rig.upload.set_transfer_runner([](FirmwareUpload::Work, std::function<void()> then) {
    try {
      throw std::runtime_error("fallo imprevisto");  // before the transfer could report
    } catch (const std::exception&) {
    }
    then();
  });
  ASSERT_TRUE(rig.upload.Start(Firmware(50), OptionsFor(1)));
  rig.Run();
  EXPECT_EQ(rig.upload_outcomes, std::vector<UploadOutcome>{UploadOutcome::kNotCompleted});
  EXPECT_EQ(rig.channel.written.size(), 1u);  // the announcement only
  EXPECT_FALSE(rig.pages.locked);
}

TEST(FirmwareUploadTest, ThePortCheckSaysWhatTheDecoderFound) {
  UploadRig rig;
  bool good = false;
  rig.upload.on_check_finished = [&](bool result) { good = result; };
  ASSERT_TRUE(rig.upload.StartLptCheck());
  EXPECT_TRUE(rig.pages.locked);
  // Pump delivers the decoder's reply to the check and finishes it.
  rig.Pump();
  EXPECT_TRUE(good);
  EXPECT_EQ(rig.user.information, std::vector<std::string>{std::string(kLptCheckGood)});
  EXPECT_EQ(rig.log.lines.back(), "$.PR");
  EXPECT_FALSE(rig.pages.locked);

  // The second check runs against a silent decoder. The queued reply is dropped, the timer
  // disarmed, and the timeout fired by hand.
  rig.decoder.set_fault_plan({.silent = true});
  ASSERT_TRUE(rig.upload.StartLptCheck());
  rig.channel.pending.clear();
  rig.timer.armed = false;
  rig.link.OnReplyTimeout();
  // The callback must run again with false, overwriting the true left by the first check.
  EXPECT_FALSE(good);
  EXPECT_EQ(rig.user.errors, std::vector<std::string>{kNoReply});
  EXPECT_FALSE(rig.pages.locked);
}

}  // namespace
}  // namespace atalaya
