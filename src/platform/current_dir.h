// The process's current working folder.
#pragma once

#include <string>

namespace lgx {

// The current folder without a trailing separator; empty when unknown.
std::string CurrentDir();

}  // namespace lgx
