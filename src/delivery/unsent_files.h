// Files an earlier run left in the upload folder were never delivered: the
// next run moves them aside instead of deleting them, so they can be sent
// again by hand.
#pragma once

#include <string>
#include <vector>

#include "infra/export_params.h"

namespace lgx {

// Moves every entry of tmpDir into unsentDir (created when missing). An entry
// keeps its name unless that is taken there; then " (2)", " (3)"... goes
// before the extension, so nothing kept earlier is replaced. Returns one log
// line per entry: where it went, or why it stayed.
std::vector<std::string> KeepUnsentFiles(const std::string& tmpDir, const std::string& unsentDir);

// The delivered file as the server holds it: "ftp://host[:port]/dir/name"
// (the port only when it is not 21).
std::string FtpRemoteName(const TParamsFTP& ftpParams, const std::string& fileName);

}  // namespace lgx
