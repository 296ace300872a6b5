// The progress line of long exports, shown only when standard error is a
// terminal, so that logs and scheduled runs stay clean.
#pragma once

#include <string>

#include "delivery/progress_log.h"

namespace lgx {

// "Записей 1200 из 5000, 400 в сек., осталось 0:09" for position records done
// of total after elapsedSec seconds.
std::string ProgressLineText(int total, int position, double elapsedSec);

// A progress callback that redraws the line on standard error at most five
// times a second and ends it when the last record is done; empty when standard
// error is not a terminal.
TExportProgressEvent MakeTerminalProgress();

}  // namespace lgx
