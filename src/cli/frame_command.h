#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "core/image/frame_image.h"

namespace atalaya {

class Operator;

// The picture a frame-buffer capture becomes: the width and height it was captured at, how it
// is shown, and the JPEG quality. Both "frame convert" and "jtag capture" take it.
struct PictureChoice {
  int width = 0;
  int height = 0;
  PictureFormat format = PictureFormat::k4By3;
  int quality = 100;
};
// The configuration page's capture size, picture format and JPEG quality.
PictureChoice PictureChoiceOf(const Settings& settings);

// --size, --format and --quality as typed, before they are checked.
struct TypedPictureOptions {
  std::optional<std::string> size, format, quality;
};
void AddPictureOptions(CLI::App& command, TypedPictureOptions& typed, const CliTexts& cli);
// Takes the typed values into `choice`; the reason when one is refused.
std::optional<std::string> TakePictureOptions(const TypedPictureOptions& typed,
                                              PictureChoice& choice, const CliTexts& cli);

// Converts `capture` into the picture the "Imagen" page shows and saves, and writes it to
// `output` as `type` through an atomic write. A capture too short for its frame is still
// converted, after saying so. Every problem is told to `user`; returns 0 or kExitFailed.
int WriteCapturePicture(std::string_view capture, const PictureChoice& choice, PictureFileType type,
                        const std::string& output, const TextTable& texts, Operator& user);

// "atalaya-cli frame convert CAPTURE OUT.bmp|OUT.jpg [--size 720x576]
// [--format 4:3|16:9|original] [--quality N]": turns a captured frame buffer into the picture
// the "Imagen" page would show and save. `arguments` are those after "frame"; what is not
// given comes from the settings (capture size, picture format, JPEG quality). Messages go to
// standard error. Returns 0 on success, 1 when a file cannot be read or written, 2 for a
// command line it does not take.
int RunFrameCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                    const Settings& settings);

}  // namespace atalaya
