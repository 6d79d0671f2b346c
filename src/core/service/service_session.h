#pragma once

#include <memory>

#include "core/config/text_table.h"
#include "core/eeprom/eeprom_image.h"
#include "core/lpt/firmware_upload.h"
#include "core/service/eeprom_transfer.h"
#include "core/service/serial_channel.h"
#include "core/service/service_link.h"
#include "core/shell/clock.h"
#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// Where the serial tasks report: the "Eeprom" page's log and status group, the terminal pane,
// the page lock and the user.
struct ServiceSessionSinks {
  LogPane& eeprom_log;
  TaskStatus& eeprom_status;
  LogPane& terminal;
  PageLock& pages;
  Operator& user;
  const TextTable& texts;
  Clock& clock;
};

// The serial side, wired once the same way for the window, the command line, the tests, the
// fuzz target and the benchmark: the link over a channel and a reply timer, with the EEPROM
// transfer registered for its tasks and, where asked, the firmware upload for its own. The owner
// feeds received bytes to link().OnRxChar and the timer's expiry to link().OnReplyTimeout.
class ServiceSession {
 public:
  ServiceSession(SerialChannel& channel, ReplyTimer& timer, EepromImage& image,
                 const ServiceSessionSinks& sinks)
      : link_(channel, timer, ServiceSinks{sinks.terminal, sinks.pages, sinks.user, sinks.texts}),
        eeprom_(link_, image,
                EepromTransferSinks{sinks.eeprom_status, sinks.eeprom_log, sinks.terminal,
                                    sinks.pages, sinks.user, sinks.texts, sinks.clock}) {}

  ServiceLink& link() { return link_; }
  const ServiceLink& link() const { return link_; }
  EepromTransfer& eeprom() { return eeprom_; }
  const EepromTransfer& eeprom() const { return eeprom_; }

  // The firmware upload and the port check, for the faces that reach a parallel port too.
  FirmwareUpload& EnableUpload(const FirmwareUploadSinks& sinks, ParallelSide parallel) {
    upload_ = std::make_unique<FirmwareUpload>(link_, sinks, std::move(parallel));
    return *upload_;
  }
  // Null until EnableUpload.
  FirmwareUpload* upload() { return upload_.get(); }

 private:
  ServiceLink link_;
  EepromTransfer eeprom_;
  std::unique_ptr<FirmwareUpload> upload_;
};

}  // namespace atalaya
