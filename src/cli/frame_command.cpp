/*
 * Runs "atalaya-cli frame convert", which turns a capture file into a picture file. Parse builds a
 * CLI11 app with a data folder option and a "convert" subcommand, reads it through ReadAreaLine,
 * and then checks the typed values. The picture options start from the settings (PictureChoiceOf).
 * AddPictureOptions registers them as optional strings, and TakePictureOptions checks them only
 * after parsing, so a bad value is refused in the CLI language. RunFrameCommand prints help, or a
 * refusal with exit status 2, or reads the capture file and passes it to WriteCapturePicture,
 * which converts, shapes, encodes and writes the picture.
 */
#include "cli/frame_command.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/terminal_sinks.h"
#include "core/image/frame_image.h"
#include "core/shell/file_limits.h"
#include "platform/files/file_io.h"

namespace atalaya {

namespace {

// Parse fills this; `picture` already holds the settings' choice, so only the options typed change
// it.
struct FrameRequest {
  std::string capture;
  std::string output;
  PictureFileType type = PictureFileType::kJpeg;
  PictureChoice picture;
};

// The whole text must be a decimal int: "12a" stops at 'a' and is refused, and so are "", " 5" and
// values that overflow int.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// "720x576" or "720 x 576", one of the sizes the configuration page offers.
bool ParseSize(std::string_view text, int& width, int& height) {
  // Only the first lowercase 'x' splits the text, so "720X576" is refused.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::string_view left = text.substr(0, x);
  std::string_view right = text.substr(x + 1);
  while (!left.empty() && left.back() == ' ') left.remove_suffix(1);
  while (!right.empty() && right.front() == ' ') right.remove_prefix(1);
  const std::optional<int> w = Number(left);
  const std::optional<int> h = Number(right);
  if (!w || !h) return false;
  // Rebuilds the canonical "W x H" form that the listed sizes use: "720x576" and "0720 x 576" both
  // become "720 x 576".
  const std::string entry = std::to_string(*w) + " x " + std::to_string(*h);
  for (std::string_view size : kCaptureSizes) {
    if (size == entry) {
      width = *w;
      height = *h;
      return true;
    }
  }
  // Numbers that are well formed but not one of the listed sizes are refused, and width and height
  // are left untouched.
  return false;
}

std::optional<PictureFormat> ParseFormat(std::string_view text) {
  // The spelling must match exactly, case included.
  if (text == "4:3") return PictureFormat::k4By3;
  if (text == "16:9") return PictureFormat::k16By9;
  if (text == "original") return PictureFormat::kOriginal;
  return std::nullopt;
}

}  // namespace

PictureChoice PictureChoiceOf(const Settings& settings) {
  // The JPEG quality comes from the settings' bar value, cast to int.
  return {settings.capture_width, settings.capture_height, PictureFormatOf(settings),
          static_cast<int>(settings.Value(Bar::kCalidadJPEG))};
}

void AddPictureOptions(CLI::App& command, TypedPictureOptions& typed, const CliTexts& cli) {
  // Optional strings let untyped options keep the values from the settings.
  AddValue(command, "--size", typed.size, cli.Text(CliText::kSizeName),
           cli.Text(CliText::kSizeOption));
  AddValue(command, "--format", typed.format, "4:3|16:9|original",
           cli.Text(CliText::kPictureFormatOption));
  AddValue(command, "--quality", typed.quality, "N", cli.Text(CliText::kQualityOption));
}

std::optional<std::string> TakePictureOptions(const TypedPictureOptions& typed,
                                              PictureChoice& choice, const CliTexts& cli) {
  // Checks run in the order size, format, quality, and the first bad one is returned; fields that
  // passed before it are already written into `choice`.
  if (typed.size && !ParseSize(*typed.size, choice.width, choice.height)) {
    return cli.Format(CliText::kBadSize, {*typed.size});
  }
  if (typed.format) {
    const std::optional<PictureFormat> format = ParseFormat(*typed.format);
    if (!format) return cli.Format(CliText::kBadFormat, {*typed.format});
    choice.format = *format;
  }
  if (typed.quality) {
    const std::optional<int> value = Number(*typed.quality);
    // Quality must lie in 1..100 inclusive, so "0" and "101" are refused.
    if (!value || *value < 1 || *value > 100) {
      return cli.Format(CliText::kBadQuality, {*typed.quality});
    }
    choice.quality = *value;
  }
  return std::nullopt;
}

int WriteCapturePicture(std::string_view capture, const PictureChoice& choice, PictureFileType type,
                        const std::string& output, const TextTable& texts, Operator& user) {
  // A capture shorter than the chosen size only gets a notice; the conversion goes on.
  if (const auto message =
          ShortCaptureMessage(texts, capture.size(), choice.width, choice.height)) {
    user.ShowInformation(*message);
  }
  const RgbPicture picture =
      ShownPicture(ConvertFrame(capture, choice.width, choice.height), choice.format);
  const std::string bytes = EncodePictureFile(picture, type, choice.quality);
  if (bytes.empty()) {
    // Only a capture size the settings should never hold gets here.
    user.ShowError(FileNotSavedMessage(texts, output, ""));
    return kExitFailed;
  }
  // Exit status 0 once the file is written; a failed write has already been reported to the user.
  return WriteFileOrSay(output, bytes, texts, user) ? 0 : kExitFailed;
}

namespace {

// Fills `request` from the command line; the reason when it is refused, or the help asked for in
// `help`.
std::optional<std::string> Parse(const std::vector<std::string>& arguments, FrameRequest& request,
                                 std::string& help, const CliTexts& cli) {
  TypedPictureOptions typed;
  std::string data_dir;
  CLI::App app("", "atalaya-cli frame");
  PrepareCommandLine(app, cli.Text(CliText::kFrameDescription), cli);
  // --data-dir is accepted here so that the line parses; its value is not used in this file.
  AddValue(app, "--data-dir", data_dir, cli.Text(CliText::kFolderName),
           cli.Text(CliText::kDataDirOption));
  // fallthrough lets "convert" pass options it does not know, such as --data-dir, back to the
  // parent app, so they may follow the subcommand.
  app.fallthrough();
  CLI::App* convert = app.add_subcommand("convert", cli.Text(CliText::kFrameConvertDescription));
  convert
      ->add_option(cli.Text(CliText::kCaptureName), request.capture,
                   cli.Text(CliText::kCaptureFile))
      ->type_name("");
  // The output option is kept so that its count can be checked after parsing.
  CLI::Option* output = convert
                            ->add_option(cli.Text(CliText::kOutputName), request.output,
                                         cli.Text(CliText::kWrittenPicture))
                            ->type_name("");
  AddPictureOptions(*convert, typed, cli);

  // "convert" is the list of names shown when the subcommand is missing or unknown.
  const AreaLine line = ReadAreaLine(app, arguments, "convert", cli);
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return line.text;
  const std::vector<std::string>& rest = line.rest;
  if (const auto refusal = TakePictureOptions(typed, request.picture, cli)) return refusal;
  // Positionals fill in order, so "convert a.raw" leaves the output count at 0; any extra word
  // lands in `rest`. Either case is refused.
  if (output->count() != 1 || !rest.empty()) return cli.Text(CliText::kFrameNeedsFiles);
  // The picture type is taken from the output file's name.
  const std::optional<PictureFileType> type = PictureFileTypeOf(request.output);
  if (!type) return cli.Format(CliText::kOutputNotPicture, {request.output});
  request.type = *type;
  return std::nullopt;
}

}  // namespace

int RunFrameCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                    const Settings& settings) {
  FrameRequest request;
  request.picture = PictureChoiceOf(settings);
  std::string help;
  const CliTexts cli(CliLanguageOf(settings));
  const std::optional<std::string> error = Parse(arguments, request, help, cli);
  // Help comes back with no error, so it is checked first and printed to stdout with exit status
  // 0.
  if (!help.empty()) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  if (error) {
    // A refusal goes to stderr with the frame usage and exit status 2.
    std::fprintf(stderr, "atalaya-cli frame: %s\n\n%s", error->c_str(),
                 cli.Usage(CliUsage::kFrame).c_str());
    return kExitUsage;
  }

  CliOperator user(cli);
  // The capture is read only up to kCaptureFileLimit.
  const std::optional<std::string> capture =
      ReadFileOrSay(request.capture, kCaptureFileLimit, texts, user);
  if (!capture) return kExitFailed;
  return WriteCapturePicture(*capture, request.picture, request.type, request.output, texts, user);
}

}  // namespace atalaya
