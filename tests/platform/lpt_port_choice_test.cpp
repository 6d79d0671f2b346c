// Which backend a --lpt text names, the same target written back and described for a person, and
// which backend the program takes without a --lpt: the ppdev node of the port the kernel found
// at the configured base, else direct I/O there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "core/config/text_table.h"
#include "platform/lpt/port_choice.h"
#include "platform/lpt/port_for_run.h"

namespace atalaya {

// Google Test looks up a PrintTo overload in the type's own namespace, so it sits in atalaya and
// not in the unnamed namespace. Failing comparisons then print a target as its --lpt text.
void PrintTo(const LptTarget& target, std::ostream* out) { *out << LptTargetText(target); }

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, gone with it.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "atalaya-lpt-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and returns null on failure. In that case path_ stays
    // empty, and each test checks for that before using the folder.
    path_ = ::mkdtemp(name.data()) != nullptr ? name : "";
  }
  ~TempFolder() {
    // The error_code overload of remove_all reports trouble instead of throwing, so a folder that
    // cannot be removed never throws out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  // Writes `text` to the file at `relative`, making its folders.
  void Write(const std::string& relative, const std::string& text) const {
    const fs::path file = fs::path(path_) / relative;
    // Creating the parent folders first lets one call write a file deep inside the fake proc tree.
    // An empty `text` still leaves an empty file, which the tests use both as a device node and as
    // an empty base-addr.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void MakeFolder(const std::string& relative) const {
    fs::create_directories(fs::path(path_) / relative);
  }

 private:
  std::string path_;
};

LptTarget Ppdev(const std::string& path) {
  // Only the fields of the target's kind are set; the rest keep their defaults. Comparisons
  // therefore expect the parser to leave the other fields at their defaults too.
  LptTarget target;
  target.kind = LptTarget::Kind::kPpdev;
  target.path = path;
  return target;
}

LptTarget DirectIo(uint16_t base) {
  LptTarget target;
  target.kind = LptTarget::Kind::kDirectIo;
  target.base = base;
  return target;
}

LptTarget UnixSocket(const std::string& path) {
  // A socket path is stored like a ppdev path, so this builds a ppdev target and then changes only
  // the kind.
  LptTarget target = Ppdev(path);
  target.kind = LptTarget::Kind::kUnixSocket;
  return target;
}

LptTarget Tcp(const std::string& host, uint16_t port) {
  LptTarget target;
  target.kind = LptTarget::Kind::kTcpSocket;
  target.host = host;
  target.tcp_port = port;
  return target;
}

TEST(LptTargetTest, EachFormIsReadWrittenBackAndDescribedAsItsBackendDescribesItself) {
  struct Case {
    const char* text;
    LptTarget target;
    const char* written_back;
    const char* description;
  };
  // The parser accepts an uppercase 0X and leading zeros, but the written-back form always has a
  // lowercase 0x, uppercase digits and no leading zeros. For example, io:0X278 comes back as
  // io:0x278 and io:0x00003BC as io:0x3BC. The largest base, 0xFBFD, puts its extended control
  // register at 0xFBFD + 0x402 = 0xFFFF.
  const Case cases[] = {
      {"ppdev:/dev/parport0", Ppdev("/dev/parport0"), "ppdev:/dev/parport0", "ppdev /dev/parport0"},
      {"ppdev:/tmp/a b/parport1", Ppdev("/tmp/a b/parport1"), "ppdev:/tmp/a b/parport1",
       "ppdev /tmp/a b/parport1"},
      {"io:0x378", DirectIo(0x378), "io:0x378", "E/S directa 0x378"},
      {"io:0X278", DirectIo(0x278), "io:0x278", "E/S directa 0x278"},
      {"io:0xa068", DirectIo(0xA068), "io:0xA068", "E/S directa 0xA068"},
      {"io:0x00003BC", DirectIo(0x3BC), "io:0x3BC", "E/S directa 0x3BC"},
      {"io:0x1", DirectIo(0x1), "io:0x1", "E/S directa 0x1"},
      {"io:0xFBFD", DirectIo(0xFBFD), "io:0xFBFD", "E/S directa 0xFBFD"},
      {"unix:/tmp/x.sock", UnixSocket("/tmp/x.sock"), "unix:/tmp/x.sock", "unix /tmp/x.sock"},
      {"unix:decoder.sock", UnixSocket("decoder.sock"), "unix:decoder.sock", "unix decoder.sock"},
      {"tcp:localhost:5000", Tcp("localhost", 5000), "tcp:localhost:5000", "tcp localhost:5000"},
      {"tcp:192.168.1.20:1", Tcp("192.168.1.20", 1), "tcp:192.168.1.20:1", "tcp 192.168.1.20:1"},
      {"tcp:[::1]:65535", Tcp("::1", 65535), "tcp:[::1]:65535", "tcp [::1]:65535"},
  };
  const TextTable texts;
  for (const Case& c : cases) {
    // Labels every failure inside the loop with the input text.
    SCOPED_TRACE(c.text);
    const std::optional<LptTarget> target = ParseLptTarget(c.text);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(*target, c.target);
    EXPECT_EQ(LptTargetText(*target), c.written_back);
    // Reading the written-back text must give the same target again.
    EXPECT_EQ(ParseLptTarget(LptTargetText(*target)), target);
    EXPECT_EQ(DescribeLptTarget(*target, texts), c.description);
    // The backend built from the target must describe itself exactly as DescribeLptTarget
    // describes the target.
    EXPECT_EQ(MakePortIo(*target, texts)->Describe(), c.description);
  }
}

TEST(LptTargetTest, AnythingElseIsRefusedWithTheFormsItTakes) {
  const char* const refused[] = {
      "",
      "parport0",
      "/dev/parport0",
      "PPDEV:/dev/parport0",
      "serial:/dev/ttyS0",
      "ppdev:",
      "io:",
      "io:0x",
      "io:0x0",
      "io:0xFBFE",  // its extended control register would be past 0xFFFF
      "io:0x10000",
      "io:0x100000000",
      "io:378",  // decimal or hexadecimal? Only with its 0x.
      "io:0x378 ",
      "io: 0x378",
      "io:-0x378",
      "io:0x-378",
      "io:0x+378",
      "io:0xG00",
      "unix:",
      "tcp:",
      "tcp:host",
      "tcp::5000",
      "tcp:host:",
      "tcp:host:0",
      "tcp:host:65536",
      "tcp:host:50a",
      "tcp:host:+50",
      "tcp:host:50:60",
      "tcp:::1:5000",  // an IPv6 host goes in brackets
      "tcp:[::1]5000",
      "tcp:[]:5000",
  };
  for (const char* text : refused) {
    // The guillemets make leading and trailing spaces, as in «io:0x378 », visible in the failure
    // message.
    EXPECT_EQ(ParseLptTarget(text), std::nullopt) << "«" << text << "»";
  }
  const TextTable texts;
  // The message lists the four accepted forms and then repeats the refused text unchanged.
  EXPECT_EQ(BadLptTargetMessage(texts, "io:0x0"),
            "Puerto paralelo no válido; use ppdev:/dev/parportN, io:0xBASE, unix:RUTA o "
            "tcp:MÁQUINA:PUERTO : io:0x0");
}

TEST(DefaultLptTargetTest, TakesThePpdevNodeOfThePortAtTheBaseElseDirectIo) {
  TempFolder tree;
  ASSERT_FALSE(tree.path().empty());
  const std::string ports = "proc/sys/dev/parport/";
  // base-addr holds decimal numbers, and only the first one on the line is the base. 888 is 0x378;
  // the second number, 1912, is ignored.
  tree.Write(ports + "parport0/base-addr", "888\t1912\n");      // 0x378
  // If this line were read as 956 (0x3BC), parport1 would win over parport5 by its lower number.
  // The expected parport5 therefore shows that a number followed by garbage is rejected.
  tree.Write(ports + "parport1/base-addr", "956x\n");           // garbage after a number
  tree.MakeFolder(ports + "parport2");                          // no base-addr at all
  tree.Write(ports + "parport3/base-addr", "632\t1656\n");      // 0x278
  tree.Write(ports + "parport4/base-addr", "");                 // empty
  tree.Write(ports + "parport5/base-addr", "  956\t1980\n");    // 0x3BC, spaces first
  tree.Write(ports + "parport7/base-addr", "632\n");            // 0x278 again, higher number
  tree.Write(ports + "parport9/base-addr", "700\n");            // 0x2BC
  tree.Write(ports + "parport10/base-addr", "41064\t42088\n");  // 0xA068, without a ppdev node
  tree.Write(ports + "parport11/base-addr", "700\n");           // 0x2BC again: 9 comes first
  tree.Write(ports + "parport/base-addr", "957\n");             // 0x3BD, not a port's name
  tree.Write(ports + "parportx/base-addr", "957\n");
  tree.Write(ports + "parport6/base-addr", "0x3BE\n");  // the kernel writes decimal
  // parport10 deliberately has no node here, so its port is found but cannot be reached through
  // ppdev.
  for (const char* node : {"parport0", "parport1", "parport3", "parport4", "parport5", "parport6",
                           "parport7", "parport9", "parport11", "parport", "parportx"}) {
    tree.Write(std::string("dev/") + node, "");
  }
  // The first path is the root under which proc/sys/dev/parport is read, and the second is the
  // folder holding the device nodes. Lookups therefore never touch the real system.
  const LptLookupPaths paths{tree.path() + "/proc", tree.path() + "/dev"};
  const std::string dev = tree.path() + "/dev/";

  struct Case {
    uint16_t base;
    LptTarget expected;
  };
  // When two ports share a base, the lower port number wins, and the comparison is numeric:
  // parport3 beats parport7, and parport9 beats parport11 even though "11" sorts first as text.
  // 0xA068 has no node, 0x3BD appears only under names that carry no number, 0x3BE is written in
  // hexadecimal, and 0x3 matches nothing. All four therefore fall back to direct I/O.
  const Case cases[] = {
      {0x378, Ppdev(dev + "parport0")}, {0x278, Ppdev(dev + "parport3")},
      {0x3BC, Ppdev(dev + "parport5")}, {0x2BC, Ppdev(dev + "parport9")},
      {0xA068, DirectIo(0xA068)},       {0x3BD, DirectIo(0x3BD)},
      {0x3BE, DirectIo(0x3BE)},         {0x3, DirectIo(0x3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultLptTarget(c.base, paths), c.expected) << std::hex << c.base;
  }

  // A machine whose kernel knows no parallel port at all.
  const LptLookupPaths bare{tree.path() + "/no-proc", tree.path() + "/dev"};
  // A proc folder that does not exist counts as no ports at all, not as an error.
  EXPECT_EQ(DefaultLptTarget(0x378, bare), DirectIo(0x378));
}

TEST(ParallelPortRouteTest, SaysHowTheChosenBaseWillBeReached) {
  TempFolder tree;
  ASSERT_FALSE(tree.path().empty());
  tree.Write("proc/sys/dev/parport/parport0/base-addr", "888\t1912\n");  // 0x378
  tree.Write("dev/parport0", "");
  const LptLookupPaths paths{tree.path() + "/proc", tree.path() + "/dev"};
  const TextTable texts;
  // An empty --lpt text means the default choice, and here the base is found with its node.
  EXPECT_EQ(ParallelPortRoute("", 0x378, texts, paths),
            "Se usará : ppdev " + tree.path() + "/dev/parport0");
  // This tree has no port at 0x278, so direct I/O is chosen, with a note about the right it needs.
  EXPECT_EQ(ParallelPortRoute("", 0x278, texts, paths),
            "Se usará : E/S directa 0x278 (acceso directo: hace falta ser root o tener "
            "CAP_SYS_RAWIO)");
  // A given --lpt text wins, and the base is not consulted.
  EXPECT_EQ(ParallelPortRoute("unix:/tmp/decoder.sock", 0x278, texts, paths),
            "Esta sesión usa el puerto indicado con --lpt : unix /tmp/decoder.sock");
  // An unreadable --lpt text gives the same refusal message as parsing does.
  EXPECT_EQ(ParallelPortRoute("io:0x0", 0x378, texts, paths), BadLptTargetMessage(texts, "io:0x0"));
}

}  // namespace
}  // namespace atalaya
