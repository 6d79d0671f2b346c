// Flash and the EEPROM written through the trap routine, against the virtual decoder's TAP,
// memory and emulated routine, in process.
#include "core/jtag/flash_programming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "core/jtag/flash_operations.h"
#include "core/jtag/jtag_run.h"
#include "jtag/trap_rig.h"
#include "sim/hand_jtag_pc.h"
#include "sim/hand_trap_pc.h"

namespace atalaya {
namespace {

// A send that starts in the middle of one block and ends inside another changes the image's
// bytes only: the rest of both blocks keeps what it held. Sent again, nothing is erased.
TEST(FlashProgrammingTest, PartialBlocksKeepTheirOtherBytesAndAnUnchangedSendErasesNothing) {
  TrapRig rig;
  const uint32_t offset = 0x4100;  // inside the second block, 8K long
  const std::vector<uint8_t> image = Pattern(0x3000, 0x21);
  const std::vector<uint8_t> before = rig.Chip(0, 0x10000);
  const std::optional<FlashOutcome> sent = rig.Send(image, kListChip + offset);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->done, image.size());
  std::vector<uint8_t> expected = before;
  std::copy(image.begin(), image.end(), expected.begin() + offset);
  EXPECT_EQ(rig.Chip(0, 0x10000), expected);
  EXPECT_EQ(rig.user.information, std::vector<std::string>{"¡ Datos enviados con éxito !"});
  EXPECT_EQ(rig.Logged("Borrando bloque : "), 2u);
  EXPECT_EQ(rig.Logged("¡ Verificación correcta !"), 2u);
  EXPECT_EQ(rig.state.violations, std::vector<std::string>{});

  rig.log.lines.clear();
  ASSERT_TRUE(rig.Send(image, kListChip + offset));
  EXPECT_EQ(rig.Logged("Borrando bloque : "), 0u);
  EXPECT_EQ(rig.Logged("Los datos en la flash son identicos."), 2u);

  // Forced, every block is erased and nothing compared.
  rig.log.lines.clear();
  rig.settings.forzar_jtag = true;
  ASSERT_TRUE(rig.Send(image, kListChip + offset));
  EXPECT_EQ(rig.Logged("Comprobando la dirección : "), 0u);
  EXPECT_EQ(rig.Logged("Borrando bloque : "), 2u);
  EXPECT_EQ(rig.Chip(0, 0x10000), expected);
}

// A block that fails its verification is the user's: abort ends the send there, retry tries it
// again, ignore goes on but the end says which block the chip lacks.
TEST(FlashProgrammingTest, AFailedBlockIsAbortedRetriedOrIgnoredAsTheUserSays) {
  // What the user ends with: the whole image in, the send ended at the bad block, or the
  // bad block left out and named.
  enum class End { kWritten, kAborted, kIgnored };
  struct Case {
    const char* name;
    bool once;                          // the block fails only its first time
    std::deque<FailureChoice> answers;  // after these, Abort
    size_t questions;
    End end;
  };
  const uint32_t bad = kListChip + 0x10000;  // the fifth block, 64K
  const Case cases[] = {
      {"abort, failing always", false, {FailureChoice::kAbort}, 1, End::kAborted},
      {"abort, failing once", true, {FailureChoice::kAbort}, 1, End::kAborted},
      {"retry, failing once", true, {FailureChoice::kRetry}, 1, End::kWritten},
      {"retry, failing always", false, {FailureChoice::kRetry}, 2, End::kAborted},
      {"ignore, failing always", false, {FailureChoice::kIgnore}, 1, End::kIgnored},
      {"ignore, failing once", true, {FailureChoice::kIgnore}, 1, End::kIgnored},
  };
  for (const Case& c : cases) {
    TrapRig rig({.trap_bad_block = bad, .trap_bad_block_once = c.once});
    rig.user.failure_answers = c.answers;
    const std::optional<FlashOutcome> sent = rig.Send(Pattern(0x20000, 3), kListChip);
    ASSERT_TRUE(sent) << c.name;
    EXPECT_EQ(rig.user.questions,
              std::vector<std::string>(c.questions, "Error en la verificación."))
        << c.name;
    EXPECT_EQ(sent->done, c.end == End::kAborted ? 0x10000u : 0x20000u) << c.name;
    EXPECT_EQ(sent->ignored_blocks,
              c.end == End::kIgnored ? std::vector<uint32_t>{bad} : std::vector<uint32_t>{})
        << c.name;
    switch (c.end) {
      case End::kWritten:
        EXPECT_EQ(rig.Chip(0, 0x20000), Pattern(0x20000, 3)) << c.name;
        EXPECT_EQ(rig.user.information, std::vector<std::string>{"¡ Datos enviados con éxito !"});
        break;
      case End::kAborted:
        EXPECT_EQ(rig.user.errors,
                  std::vector<std::string>{"Se ha producido un error en la dirección : 60010000"})
            << c.name;
        break;
      case End::kIgnored:
        EXPECT_EQ(rig.user.errors,
                  std::vector<std::string>{"Los datos se han enviado, pero estos bloques se "
                                           "omitieron tras un error y no tienen lo enviado : "
                                           "60010000"})
            << c.name;
        EXPECT_TRUE(rig.user.information.empty()) << c.name;
        break;
    }
  }
}

// The routine is loaded once for the run: a later trap address changes nothing. The stand-in
// goes only to the virtual decoder, and a missing file says so; neither touches the decoder.
TEST(FlashProgrammingTest, TheRoutineIsLoadedOnceAndTheStandInOnlyIntoTheVirtualDecoder) {
  TrapRig rig;
  ASSERT_TRUE(rig.Send(Pattern(16, 1), kListChip + 0x20000));
  EXPECT_TRUE(rig.trap_state.loaded);
  EXPECT_EQ(rig.trap_state.command_block, sim::kStartingTrapBlock);
  rig.trap.address = 0xC0010000;
  const std::vector<uint8_t> video_before = rig.Memory(0xC0010000, 696);
  ASSERT_TRUE(rig.Send(Pattern(16, 2), kListChip + 0x20000));
  EXPECT_EQ(rig.Memory(0xC0010000, 696), video_before) << "loaded again at the new address";
  EXPECT_EQ(rig.Chip(0x20000, 16), Pattern(16, 2));

  struct Case {
    const char* name;
    std::optional<std::string> file;
    const char* message;
  };
  const Case cases[] = {
      {"stand-in to a real decoder", StandInRoutine(), "Este trap.bin es el sustituto"},
      {"no file", std::nullopt, "No se ha encontrado el fichero trap.bin"},
  };
  for (const Case& c : cases) {
    TrapRig fresh;
    fresh.trap.virtual_decoder = false;
    fresh.trap.read_file = [file = c.file] { return file; };
    const std::optional<FlashOutcome> sent = fresh.Send(Pattern(16, 1), kListChip);
    ASSERT_TRUE(sent) << c.name;
    EXPECT_EQ(sent->done, 0u) << c.name;
    ASSERT_FALSE(fresh.user.errors.empty()) << c.name;
    EXPECT_TRUE(fresh.user.errors.front().starts_with(c.message)) << fresh.user.errors.front();
    EXPECT_FALSE(fresh.trap_state.loaded) << c.name;
    EXPECT_EQ(fresh.Chip(0, 16),
              std::vector<uint8_t>(fresh.state.memory.list_chip().bytes().begin(),
                                   fresh.state.memory.list_chip().bytes().begin() + 16));
  }
}

// The routine's load and a command make the register accesses of the steps written out by hand:
// the three writes of the routine, the control word cleared, the trap words read and set, the
// trap taken and polled, then the command's fields, its code and the polls of its done bit. A
// load whose routine never answers makes the same accesses up to the last poll and leaves the
// control word as it is; the message the user then gets costs no access.
TEST(FlashProgrammingTest, TheLoadAndACommandMakeTheAccessesOfTheStepsByHand) {
  const std::string routine = StandInRoutine();
  for (const bool starts : {true, false}) {
    SCOPED_TRACE(starts ? "load and erase" : "a routine that never starts");
    const sim::JtagFaultPlan plan{.trap_no_start = !starts};
    JtagLinkRig engine(plan);
    engine.Connect();
    TrapState state;
    TrapSetup setup{state, 0x40010000, [&] { return std::optional(routine); }, true};
    TrapRoutine trap(engine.link, setup, engine.context);
    ASSERT_EQ(trap.Load(), starts);
    if (starts) ASSERT_TRUE(trap.EraseBlock(kListChip, kListChip + 0x4000, 48));

    JtagLinkRig by_hand(plan);
    by_hand.io.Open();
    sim::HandJtagPc pc(by_hand.io);
    pc.BeginConnection();
    sim::HandTrapPc hand(pc);
    ASSERT_EQ(hand.Load(0x40010000, routine), starts);
    if (starts) {
      ASSERT_TRUE(hand.Command(0x200, {{4, kListChip + 0x4000}, {16, kListChip}, {28, 48}}));
    }

    ExpectSameAccesses(engine.io.TakeTrace(), by_hand.io.TakeTrace(), "trap");
    EXPECT_EQ(engine.state.violations, std::vector<std::string>{});
    EXPECT_EQ(engine.user.errors,
              starts ? std::vector<std::string>{}
                     : std::vector<std::string>{"Fallo en la inicialización de la rutina Trap"});
  }
}

TEST(FlashProgrammingTest, TheEepromGoesBothWaysAndAChipEraseNeedsAChipStart) {
  TrapRig rig;
  std::array<uint8_t, kEepromBytes> eeprom{};
  for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<uint8_t>(i * 13);
  ASSERT_TRUE(SendEeprom(rig.io, eeprom, 0x100, 0x40, rig.trap, rig.context));
  EXPECT_TRUE(
      std::equal(eeprom.begin() + 0x100, eeprom.begin() + 0x140, rig.state.eeprom.begin() + 0x100));
  EXPECT_EQ(rig.state.eeprom[0x140], 0xFF);  // past the range: untouched
  const std::optional<std::string> read = ReceiveEeprom(rig.io, 0x780, 0x80, rig.trap, rig.context);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, std::string(rig.state.eeprom.begin() + 0x780, rig.state.eeprom.end()));
  EXPECT_EQ(rig.state.violations, std::vector<std::string>{}) << "asked past the EEPROM's end";

  rig.io.recording = true;
  rig.io.TakeTrace();
  EXPECT_FALSE(
      EraseFlashChip(rig.io, kListChip + 0x4000, true, rig.settings, rig.trap, rig.context));
  EXPECT_EQ(rig.io.TakeTrace(), std::vector<std::string>{}) << "the port was touched";
  EXPECT_EQ(rig.user.errors.back(),
            "La dirección no es el inicio de ningún integrado de flash; para borrar un integrado "
            "escriba el inicio del de Software Interactivo, 7FE00000, o el de la Lista de "
            "Canales, 60000000.");
  for (bool by_blocks : {true, false}) {
    rig.state.memory.list_chip().Load(std::string(0x100, '\0'));
    ASSERT_TRUE(EraseFlashChip(rig.io, kListChip, by_blocks, rig.settings, rig.trap, rig.context));
    EXPECT_EQ(rig.Chip(0, 0x100), std::vector<uint8_t>(0x100, 0xFF)) << by_blocks;
  }
}

}  // namespace
}  // namespace atalaya
