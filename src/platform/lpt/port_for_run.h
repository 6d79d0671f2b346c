#pragma once

#include <memory>
#include <string>

#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "core/lpt/port_io.h"
#include "platform/lpt/port_choice.h"

namespace atalaya {

// The parallel port an operation uses: the one written after --lpt for this run, or, without
// one, the one that reaches the settings' base on this machine (its /dev/parportN, else direct
// I/O). A text that names no port gives a port whose opening says what is wrong with it, so the
// operation reports it where it reports every other opening failure.
std::unique_ptr<PortIo> ParallelPortForRun(const std::string& lpt, const Settings& settings,
                                           const TextTable& texts);

// One line telling how an operation would reach the parallel port now, for the configuration
// page: the port given with --lpt, or the /dev/parportN at `base`, or direct I/O and what it
// needs. A --lpt text that names no port gives the message that says so.
std::string ParallelPortRoute(const std::string& lpt, uint16_t base, const TextTable& texts,
                              const LptLookupPaths& paths = {});

}  // namespace atalaya
