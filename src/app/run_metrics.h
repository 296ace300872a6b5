// The metrics file of a run, in the text format the Prometheus node
// exporter's textfile collector reads: the last run's times, duration,
// outcome, records and bytes written and files undelivered, each labelled
// with the installation's suffix and the pattern. Every run replaces the whole file in one rename, so the
// collector never reads half of it.
#pragma once

#include <string>

#include "app/run_report.h"

namespace lgx {

std::string RunMetricsText(const TRunReport& report);

// Writes text to path through a temporary file and a rename (the folder is
// created when missing); empty when written, else the reason.
std::string ReplaceMetricsFile(const std::string& path, const std::string& text);

}  // namespace lgx
