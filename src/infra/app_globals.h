// Process-wide values set by the program entry and read across the program.
#pragma once

#include <string>

namespace lgx {

// The root under which patterns are stored in the database; the entry sets it
// to "Office" before anything reads it.
extern std::string glAppPrintRoot;

}  // namespace lgx
