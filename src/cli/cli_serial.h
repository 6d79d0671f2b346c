#pragma once

#include "cli/terminal_sinks.h"
#include "core/config/text_table.h"
#include "core/eeprom/eeprom_image.h"
#include "core/service/serial_line.h"
#include "core/service/service_session.h"
#include "platform/serial/qt_reply_timer.h"
#include "platform/serial/qt_serial_port.h"
#include "platform/steady_clock.h"

namespace atalaya {

// What every serial command of atalaya-cli runs on: the real port, its reply timer and the
// service session over them, the user at the shell and the progress line. The EEPROM log and
// the terminal pane are the command's own, as each shows different things.
struct CliSerial {
  CliSerial(const TextTable& texts, const CliTexts& cli, LogPane& eeprom_log, LogPane& terminal)
      : user(cli),
        status(cli),
        port(texts),
        session(port, timer, image,
                ServiceSessionSinks{eeprom_log, status, terminal, pages, user, texts, clock}) {
    FeedLink(port, timer, session.link());
    port.on_lost = [this](const std::string& message) { user.ShowError(message); };
  }

  // Opens `line`'s device; false, the user told why, when it cannot.
  bool Open(const SerialLine& line) {
    port.Apply(line);
    if (auto error = port.Open()) {
      user.ShowError(*error);
      return false;
    }
    return true;
  }

  CliOperator user;
  ProgressLine status;
  NoPages pages;
  SteadyClock clock;
  QtReplyTimer timer;
  QtSerialPort port;
  EepromImage image;
  ServiceSession session;
};

}  // namespace atalaya
