#include "core/service/eeprom_transfer.h"

#include <gtest/gtest.h>

#include "service/in_memory_rig.h"

namespace atalaya {
namespace {

TEST(EepromTransferTest, SpeedAndRemainingTimeAreShownWhileRunning) {
  LinkFixture f;
  ASSERT_TRUE(f.transfer.Start(TransferKind::kRead, TransferRange::kLow, 1));
  f.channel.pending.clear();  // answer row 0 by hand
  f.link.OnRxChar("$.EE" + std::string(32, '0') + "\r");
  // Row 0 done after two clock readings of 50 ms: 16 bytes in 0.05 s.
  EXPECT_EQ(f.eeprom_status.values[3], "320.00b/s");
  // One row more than those left: (11 − 1 + 1) × 16 bytes at 320 b/s is 0.55 s.
  EXPECT_EQ(f.eeprom_status.values[4], "1seg");
}

TEST(EepromTransferTest, SilenceEndsTheTaskWithTheRowsReadSoFar) {
  LinkFixture f;
  FillDecoderPattern(f.decoder);
  ASSERT_TRUE(f.transfer.Start(TransferKind::kRead, TransferRange::kAll, 1));
  for (int row = 0; row < 3; ++row) f.DeliverOne();  // three rows answered...
  f.decoder.set_fault_plan(sim::FaultPlan{.silent = true});
  f.channel.pending.clear();  // ...then the decoder falls silent
  f.RunToEnd();
  EXPECT_EQ(f.user.errors,
            std::vector<std::string>{"¡ No hay respuesta del decodificador en ese puerto serie "
                                     "!\r\nComprueba que está en Modo de Servicio y que el puerto "
                                     "es el adecuado."});
  EXPECT_FALSE(f.pages.locked);
  EXPECT_EQ(f.interpretations, 0);
  EXPECT_EQ(f.outcomes, std::vector<TransferOutcome>{TransferOutcome::kTimedOut});
  EXPECT_EQ(f.image.Cell(1, 1), ByteText(f.decoder.eeprom()[0]));
  EXPECT_EQ(f.image.RowText(128), std::string(32, 'F'));
}

}  // namespace
}  // namespace atalaya
