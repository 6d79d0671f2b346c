// "atalaya-cli frame convert", run in-process on files in a temporary folder.
#include "cli/frame_command.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csetjmp>
#include <cstdio>

// jpeglib.h expects FILE and size_t declared before it.
#include <jpeglib.h>

#include "core/image/frame_image.h"
#include "support/cli_run.h"

namespace atalaya {
namespace {

class FrameCommandTest : public ::testing::Test {
 protected:
  // Converts the folder path to a std::string, the type RunFrameCommand and its file arguments
  // use.
  std::string Path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }

  // Runs the command, keeping what it wrote on standard error.
  int Run(std::vector<std::string> arguments) {
    // Standard error is captured only around the call, so err_ holds just this run's messages.
    testing::internal::CaptureStderr();
    // The command uses the fixture's texts and settings, which a test can change beforehand.
    const int status = RunFrameCommand(arguments, texts_, settings_);
    err_ = testing::internal::GetCapturedStderr();
    return status;
  }

  QTemporaryDir dir_;
  TextTable texts_;
  Settings settings_;
  std::string err_;
};

// What ReadBitmapInfo found: the size, the first pixel's colour as stored (blue, green, red), and
// whether every pixel repeats it.
struct BitmapInfo {
  int width = 0;
  int height = 0;
  bool all_pixels_equal = false;
  uint8_t blue = 0, green = 0, red = 0;
};

// Just enough of a bitmap reader for the sizes this command writes (rows need no padding).
BitmapInfo ReadBitmapInfo(const QByteArray& bytes) {
  BitmapInfo info;
  // Anything shorter than 54 bytes, or not starting with "BM", leaves the size zero and
  // all_pixels_equal false.
  if (bytes.size() < 54 || !bytes.startsWith("BM")) return info;
  // Reads a little-endian 32-bit field. Each byte goes through uint8_t first, so a byte of 0x80 or
  // more does not sign-extend into the higher bits.
  const auto u32 = [&](int at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  // Width sits at offset 18, height at 22, and the start of the pixel data at offset 10.
  info.width = static_cast<int>(u32(18));
  info.height = static_cast<int>(u32(22));
  const int start = static_cast<int>(u32(10));
  // Reading goes on only when the pixels fill the rest of the file at exactly 3 bytes each. For
  // example, 528 × 576 needs 912384 bytes after the start.
  if (bytes.size() != start + info.width * info.height * 3) return info;
  info.blue = static_cast<uint8_t>(bytes[start]);
  info.green = static_cast<uint8_t>(bytes[start + 1]);
  info.red = static_cast<uint8_t>(bytes[start + 2]);
  info.all_pixels_equal = true;
  // Compares each pixel's three bytes with the first pixel's; one mismatch is enough to clear the
  // flag.
  for (int i = start; i < bytes.size(); i += 3) {
    if (bytes[i] != bytes[start] || bytes[i + 1] != bytes[start + 1] ||
        bytes[i + 2] != bytes[start + 2]) {
      info.all_pixels_equal = false;
    }
  }
  return info;
}

// Width, height and the first entry of quantization table 0, which changes with the JPEG quality.
struct JpegHeader {
  int width = 0;
  int height = 0;
  unsigned first_luma_quantizer = 0;
};

// The error manager comes first, so the err pointer libjpeg hands back can be cast to the whole
// Trap to reach its jump buffer.
struct Trap {
  jpeg_error_mgr manager;
  std::jmp_buf resume;
};

bool ReadJpegHeader(const QByteArray& bytes, JpegHeader& header) {
  jpeg_decompress_struct info;
  Trap trap;
  info.err = jpeg_std_error(&trap.manager);
  // libjpeg's default error_exit ends the process; this one jumps back into ReadJpegHeader
  // instead.
  trap.manager.error_exit = [](j_common_ptr i) {
    std::longjmp(reinterpret_cast<Trap*>(i->err)->resume, 1);
  };
  // setjmp returns 0 when first called, and 1 after a libjpeg error. The error path frees the
  // decompressor and reports failure.
  if (setjmp(trap.resume) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  // Only the header is read; TRUE makes a stream that holds no image an error.
  jpeg_read_header(&info, TRUE);
  header.width = static_cast<int>(info.image_width);
  header.height = static_cast<int>(info.image_height);
  // quantval[0] is the first entry of table 0, the luminance table.
  header.first_luma_quantizer = info.quant_tbl_ptrs[0]->quantval[0];
  jpeg_destroy_decompress(&info);
  return true;
}

TEST_F(FrameCommandTest, WritesTheShownPictureInTheSizeOfTheChosenFormat) {
  // An empty capture and one of zeros both read as all-zero samples: every pixel is blue 0,
  // green 135, red 0, in any format.
  WriteBytes(QString::fromStdString(Path("empty.bin")), QByteArray());
  WriteBytes(QString::fromStdString(Path("zeros.bin")), QByteArray(640000, '\0'));
  struct Case {
    std::vector<std::string> options;
    const char* capture;
    int width;
  };
  // The width follows the format. "original" keeps the --size width, "16:9" gives 1024 and "4:3"
  // gives 720 whatever the size. The height stays 576.
  const Case cases[] = {
      {{"--format", "original", "--size", "528x576"}, "empty.bin", 528},
      {{"--size", "544 x 576", "--format", "original"}, "zeros.bin", 544},
      {{"--format", "16:9"}, "empty.bin", 1024},
      {{"--format", "4:3", "--size", "352x576"}, "zeros.bin", 720},
  };
  for (const Case& c : cases) {
    // The options go after the two file names.
    std::vector<std::string> arguments = {"convert", Path(c.capture), Path("out.bmp")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Run(arguments), 0) << err_;
    // An empty capture is converted all the same, with a word on how short it is.
    EXPECT_EQ(err_.starts_with("La captura tiene 0 bytes"), c.capture == std::string("empty.bin"))
        << err_;
    const BitmapInfo bitmap = ReadBitmapInfo(ReadBytes(QString::fromStdString(Path("out.bmp"))));
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.height, 576);
    EXPECT_TRUE(bitmap.all_pixels_equal);
    EXPECT_EQ(bitmap.blue, 0);
    EXPECT_EQ(bitmap.green, 135);
    EXPECT_EQ(bitmap.red, 0);
  }
}

TEST_F(FrameCommandTest, TakesWhatIsNotGivenFromTheSettings) {
  // 0x98000 bytes of 0x50; only the written header is checked.
  WriteBytes(QString::fromStdString(Path("capture.bin")), QByteArray(0x98000, '\x50'));
  // ApplyCaptureSize derives the capture width and height from capture_size.
  settings_.capture_size = 3;
  ApplyCaptureSize(settings_);  // 704 x 576
  // When the command line gives no --format or --quality, the original format and quality 50 come
  // from these settings.
  settings_.formato_4_3 = false;
  settings_.formato_original = true;
  settings_.SetValue(Bar::kCalidadJPEG, 50);

  struct Case {
    std::vector<std::string> options;
    int width;
    unsigned first_quantizer;  // 16 at quality 50, 8 at 75
  };
  const Case cases[] = {
      {{}, 704, 16},
      {{"--quality", "75"}, 704, 8},
      {{"--format", "16:9"}, 1024, 16},
  };
  for (const Case& c : cases) {
    // The upper-case .JPG extension still gives JPEG output.
    std::vector<std::string> arguments = {"convert", Path("capture.bin"), Path("out.JPG")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Run(arguments), 0) << err_;
    JpegHeader header;
    ASSERT_TRUE(ReadJpegHeader(ReadBytes(QString::fromStdString(Path("out.JPG"))), header));
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, 576);
    EXPECT_EQ(header.first_luma_quantizer, c.first_quantizer);
  }
}

// Each command line is a usage error: exit code 2, a message prefixed "atalaya-cli frame: "
// containing the usage, and no output file.
TEST_F(FrameCommandTest, RefusesACommandLineItDoesNotTake) {
  WriteBytes(QString::fromStdString(Path("capture.bin")), QByteArray(100, '\0'));
  const std::string capture = Path("capture.bin");
  const std::string out = Path("out.jpg");
  // Covers no verb and an unknown verb, missing or extra files, and extensions that are not taken.
  // Also covers a missing or incomplete size and an 800x600 size, an unknown format, qualities of
  // 0, 101 or not numeric, and an unknown option.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"show", capture, out},
      {"convert"},
      {"convert", capture},
      {"convert", capture, out, "extra"},
      {"convert", capture, Path("out.png")},
      {"convert", capture, Path("out")},
      {"convert", capture, out, "--size"},
      {"convert", capture, out, "--size", "800x600"},
      {"convert", capture, out, "--size", "720x"},
      {"convert", capture, out, "--format", "5:4"},
      {"convert", capture, out, "--quality", "0"},
      {"convert", capture, out, "--quality", "101"},
      {"convert", capture, out, "--quality", "9x"},
      {"convert", capture, out, "--colour", "red"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    EXPECT_EQ(Run(arguments), 2) << testing::PrintToString(arguments);
    EXPECT_TRUE(err_.starts_with("atalaya-cli frame: ")) << err_;
    EXPECT_NE(err_.find("uso:"), std::string::npos);
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

// A file that cannot be read or written gives exit code 1, not 2, and the message names the path.
TEST_F(FrameCommandTest, ReportsFilesItCannotReadOrWrite) {
  WriteBytes(QString::fromStdString(Path("capture.bin")), QByteArray(100, '\0'));
  EXPECT_EQ(Run({"convert", Path("missing.bin"), Path("out.bmp")}), 1);
  EXPECT_NE(err_.find("No se ha podido leer el archivo : " + Path("missing.bin")),
            std::string::npos)
      << err_;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("out.bmp"))));

  // A folder that does not exist makes the write fail.
  EXPECT_EQ(Run({"convert", Path("capture.bin"), Path("no/such/folder/out.bmp")}), 1);
  EXPECT_NE(err_.find("No se ha podido guardar el archivo : " + Path("no/such/folder/out.bmp")),
            std::string::npos)
      << err_;
}

}  // namespace
}  // namespace atalaya
