#pragma once

// The JTAG subcommands that go through the trap routine: flash, chip erase, the EEPROM.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/jtag_shell.h"
#include "core/config/settings.h"

namespace atalaya {

// What the command line says about the routine and the flash send.
struct TrapOptions {
  std::string trap_file;                    // --trap; empty: trap.bin beside the program
  std::optional<std::string> trap_address;  // --trap-address
  std::optional<bool> verify;               // --verify / --no-verify
  bool force = false;                       // --force-all-blocks
  bool add_checksum = false;                // --add-checksum
  std::string on_error;                     // --on-error abort|retry:N|ignore
  std::string backup;                       // --backup FILE
  bool one_command = false;                 // erase-chip --one-command
};

// The options laid over the settings they change; the reason when one is refused.
std::optional<std::string> ApplyTrapOptions(const TrapOptions& options, Settings& settings,
                                            const CliTexts& cli);

// "Enviar" "Archivo" to an address in a flash chip.
int WriteFileToFlash(uint32_t address, const std::string& file, const TrapOptions& options,
                     const Settings& settings, JtagShell& shell);
// "Enviar" "Tabla canales FLASH" of the list an image file holds.
int SendFlashList(uint32_t address, const std::string& image_file, const TrapOptions& options,
                  const Settings& settings, JtagShell& shell);
// "Borrar Chip".
int EraseChip(uint32_t address, const TrapOptions& options, const Settings& settings,
              JtagShell& shell);
// "Recibir" "Eeprom" into a file of the bytes read; "Enviar" "Eeprom" from an EEPROM file.
int ReadEepromToFile(uint32_t offset, uint32_t count, const std::string& file,
                     const TrapOptions& options, const Settings& settings, JtagShell& shell);
int WriteEepromFromFile(uint32_t offset, uint32_t count, const std::string& file,
                        const TrapOptions& options, const Settings& settings, JtagShell& shell);

}  // namespace atalaya
