// What a backend could not do reaches the log once per kind and operation, worded with the
// table's text and the request in register terms, so a byte loop cannot flood the log and a new
// operation says it again.
#include <gtest/gtest.h>

#include "core/config/text_table.h"
#include "platform/lpt/port_notes.h"

namespace atalaya {
namespace {

TEST(PortNotesTest, EachKindIsSaidOncePerOperationWithItsFirstExample) {
  const TextTable texts;
  const std::string cannot = "El dispositivo del puerto paralelo no permite : ";
  PortNotes notes(texts);
  notes.Add(PortNote::kExtendedControlWrite, WriteName(0x402, 0x35));
  notes.Add(PortNote::kInterruptEnable, WriteName(2, 0x0C) + ": bit 4 = 0");
  notes.Add(PortNote::kExtendedControlWrite, WriteName(0x402, 0x00));
  notes.Add(PortNote::kOtherRegister, ReadName(0x401));
  EXPECT_EQ(notes.Take(), (std::vector<std::string>{cannot + "Out(base+0x402, 0x35)",
                                                    cannot + "Out(base+0x2, 0x0C): bit 4 = 0",
                                                    cannot + "In(base+0x401)"}));
  // Said already in this operation: nothing new, however often it comes back.
  notes.Add(PortNote::kInterruptEnable, WriteName(2, 0x08));
  EXPECT_TRUE(notes.Take().empty());
  // A new operation says it again; what was pending from the last one is dropped.
  notes.Add(PortNote::kStatusWrite, WriteName(1, 0xFF));
  notes.Restart();
  notes.Add(PortNote::kInterruptEnable, WriteName(2, 0x08) + ": bit 4 = 0");
  EXPECT_EQ(notes.Take(), std::vector<std::string>{cannot + "Out(base+0x2, 0x08): bit 4 = 0"});
}

}  // namespace
}  // namespace atalaya
