// "--help" on every command of the real atalaya-cli, and options it does not know: in Spanish,
// with the exit status a script relies on.
#include <gtest/gtest.h>

#include "core/program_version.h"
#include "support/cli_run.h"

namespace atalaya {
namespace {

TEST(CliHelpTest, EveryCommandAndSubcommandExplainsItselfInSpanish) {
  struct Case {
    QStringList arguments;
    const char* usage;  // the first line CLI11 writes for it, translated
    QStringList lists;  // options or subcommands its help names
  };
  // Help must win wherever it stands: after other options and positionals, as in the verify and
  // dump cases, and in its short form -h for write.
  const Case cases[] = {
      {{"eeprom", "--help"},
       "Uso: atalaya-cli eeprom [OPCIONES] [ORDEN]",
       {"Órdenes:", "read", "write", "verify", "convert", "show"}},
      {{"eeprom", "read", "--help"},
       "Uso: atalaya-cli eeprom read [OPCIONES] [ARCHIVO]",
       {"--port DISPOSITIVO", "--range all|low|row:N", "--baud N", "--to FORMATO"}},
      {{"eeprom", "write", "-h"},
       "Uso: atalaya-cli eeprom write",
       {"--fill-missing XX", "--port DISPOSITIVO", "--flow none|software|hardware"}},
      {{"eeprom", "verify", "--port", "p", "--help"},
       "Uso: atalaya-cli eeprom verify",
       {"--fill-missing XX", "--timeout MS"}},
      {{"eeprom", "convert", "--help"},
       "Uso: atalaya-cli eeprom convert [OPCIONES] [ENTRADA] [SALIDA]",
       {"--from FORMATO", "--to FORMATO", "--fill-missing XX"}},
      {{"eeprom", "show", "--help"}, "Uso: atalaya-cli eeprom show", {"--json"}},
      {{"send", "--help"},
       "Uso: atalaya-cli send [OPCIONES] [COMANDO]",
       {"--no-checksum", "--port DISPOSITIVO"}},
      {{"frame", "--help"}, "Uso: atalaya-cli frame [OPCIONES] [ORDEN]", {"convert"}},
      {{"frame", "convert", "--help"},
       "Uso: atalaya-cli frame convert [OPCIONES] [CAPTURA] [SALIDA]",
       {"--size ANCHOxALTO", "--format 4:3|16:9|original", "--quality N"}},
      {{"channels", "--help"}, "Uso: atalaya-cli channels [OPCIONES] [ORDEN]", {"dump", "rebuild"}},
      {{"channels", "dump", "x.bin", "--help"},
       "Uso: atalaya-cli channels dump [OPCIONES] [IMAGEN]",
       {"--ram", "--tcs-section N", "--table channels|transponders", "--decimal ,|."}},
      {{"channels", "rebuild", "--help"},
       "Uso: atalaya-cli channels rebuild",
       {"--tcs-section N", "--tpt-section N"}},
      {{"checksum", "--help"}, "Uso: atalaya-cli checksum [OPCIONES] [FIRMWARE]", {"FIRMWARE"}},
  };
  for (const Case& c : cases) {
    // The joined arguments name the case in every failure message.
    const std::string name = c.arguments.join(' ').toStdString();
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.err.toStdString();
    EXPECT_EQ(run.err, "") << name;
    const QString out = QString::fromUtf8(run.out);
    EXPECT_TRUE(out.contains(c.usage)) << name << "\n" << out.toStdString();
    EXPECT_TRUE(out.contains("Opciones:\n  -h,--help")) << name;
    for (const QString& listed : c.lists)
      EXPECT_TRUE(out.contains(listed)) << name << ": " << listed.toStdString();
    // These are words CLI11 writes by default, headings and placeholders alike; finding any of
    // them means part of the help was left untranslated.
    for (const char* english : {"Usage", "Options", "Positionals", "Subcommands", "OPTIONS",
                                "SUBCOMMAND", "REQUIRED", "TEXT"}) {
      EXPECT_FALSE(out.contains(english)) << name << ": " << english;
    }
  }
  // A command's help offers only the options it uses.
  EXPECT_FALSE(RunCli({"channels", "rebuild", "--help"}).out.contains("--ram"));
  // The show command works on a file alone, so its help must not offer a serial port.
  EXPECT_FALSE(RunCli({"eeprom", "show", "--help"}).out.contains("--port"));
  EXPECT_FALSE(RunCli({"send", "--help"}).out.contains("--range"));

  // The whole tool's help still lists every command.
  const CliRun all = RunCli({"--help"});
  EXPECT_EQ(all.exit_code, 0);
  // The top-level help must carry a usage line for each command, with checksum shown taking its
  // FIRMWARE argument.
  for (const char* line : {"atalaya-cli eeprom read", "atalaya-cli eeprom show", "atalaya-cli send",
                           "atalaya-cli frame convert", "atalaya-cli channels dump",
                           "atalaya-cli channels rebuild", "atalaya-cli checksum FIRMWARE"}) {
    EXPECT_TRUE(all.out.contains(line)) << line;
  }
}

// Both programs print the same kProgramVersion on standard output with exit status 0, and -V must
// print exactly what --version does.
TEST(CliHelpTest, EveryProgramTellsItsVersion) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.toStdString(), std::string("atalaya-cli ") + kProgramVersion + "\n");
  EXPECT_EQ(RunCli({"-V"}).out, run.out);
  // The virtual decoder is started directly rather than through RunCli, and it is given 10 seconds
  // to answer.
  QProcess decoder;
  decoder.start(VIRTUAL_DECODER_PATH, {"--version"});
  ASSERT_TRUE(decoder.waitForFinished(10000));
  EXPECT_EQ(decoder.exitCode(), 0);
  EXPECT_EQ(decoder.readAllStandardOutput().toStdString(),
            std::string("atalaya-virtual-decoder ") + kProgramVersion + "\n");
}

// An unknown option must end with exit status 2, nothing on standard output, and a standard error
// that begins with the speaker's prefix and the Spanish complaint and then shows the usage.
TEST(CliHelpTest, AnUnknownOptionIsAUsageErrorNamedInSpanish) {
  struct Case {
    QStringList arguments;
    const char* prefix;  // who speaks
  };
  // The unknown option sits before, between or after the positionals, with or without a value;
  // eeprom and send speak as "atalaya-cli: ", while frame, channels and checksum add their own
  // name to the prefix.
  const Case cases[] = {
      {{"eeprom", "read", "--port", "p", "--colour", "red", "x.bin"}, "atalaya-cli: "},
      {{"eeprom", "convert", "a.bin", "b.txt", "--colour"}, "atalaya-cli: "},
      {{"eeprom", "show", "--colour", "a.bin"}, "atalaya-cli: "},
      {{"send", "--port", "p", "--jason", "%PR?"}, "atalaya-cli: "},
      {{"frame", "convert", "a.bin", "b.jpg", "--colour", "red"}, "atalaya-cli frame: "},
      {{"channels", "dump", "a.bin", "--colour", "red"}, "atalaya-cli channels: "},
      {{"channels", "rebuild", "a.bin", "b.bin", "--colour"}, "atalaya-cli channels: "},
      {{"checksum", "--colour", "a.bin"}, "atalaya-cli checksum: "},
  };
  for (const Case& c : cases) {
    const std::string name = c.arguments.join(' ').toStdString();
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << name;
    const QString err = QString::fromUtf8(run.err);
    // Only the send case uses --jason instead of --colour, so the expected option is chosen by
    // which of the two the arguments hold.
    const QString option = c.arguments.contains("--colour") ? "--colour" : "--jason";
    EXPECT_TRUE(err.startsWith(QString(c.prefix) + "opción desconocida: " + option + "\n"))
        << name << "\n"
        << err.toStdString();
    // The usage must follow on its own lines after a "uso:" line.
    EXPECT_TRUE(err.contains("\nuso:\n")) << name;
    EXPECT_EQ(run.out, "") << name;
  }
}

}  // namespace
}  // namespace atalaya
