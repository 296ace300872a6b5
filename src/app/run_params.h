// Reading the run parameters from the program's INI file and the command line,
// and the start banner of a run.
#pragma once

#include <string>
#include <vector>

#include "infra/export_params.h"

namespace lgx {

// The program's INI file: the executable's path with the extension ".ini".
std::string ProgramIniName();

// Fills the INI and command-line fields of P from the INI file IniName and the
// arguments Args (those after the program name). Raises "не найден файл " +
// IniName when the file is missing.
void ReadIni(TExpParams& P, const std::string& IniName, const std::vector<std::string>& Args);

// The pattern a run names: "/PATTERN" when given, otherwise the INI file's
// PATTERN; empty when neither can be read.
std::string PatternNameOf(const std::string& IniName, const std::vector<std::string>& Args);

// The lines of the start banner, in order; DbPath is the connection's
// database path.
std::vector<std::string> StartParamsLines(const TExpParams& P, const std::string& DbPath);

}  // namespace lgx
