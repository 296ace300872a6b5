// Whether the process's standard error goes to a terminal (a person watching),
// and writing to it.
#pragma once

#include <string_view>

namespace lgx {

bool StdErrIsTerminal();
void StdErrWrite(std::string_view text);

}  // namespace lgx
