// The command-line switch grammar of an export run: "-NAME:value" or
// "/NAMEvalue", matched on the leading characters without regard to case; the
// first matching argument decides.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lgx {

// The value of switch Name in Args (the arguments after the program name):
// nullopt when no argument matches, an empty text when the matching argument is
// the switch alone. The pattern file after "-L" is never a switch.
std::optional<std::string> FindSwitchValue(const std::vector<std::string>& Args, const std::string& Name);

// The pattern file of the import mode: an argument that is exactly "-L" or "/L"
// (any case) means import, and the argument after it is the file, whatever it
// starts with; an empty text when nothing follows. nullopt without "-L".
std::optional<std::string> FindImportFileSwitch(const std::vector<std::string>& Args);

}  // namespace lgx
