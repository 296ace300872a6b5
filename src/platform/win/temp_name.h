// Unique names for temporaries on Windows, where there is no mkstemp.
#pragma once

#include <string>

namespace lgx::win {

// The template (ending in "XXXXXX") with the X's replaced by random letters
// and digits.
std::string FillTempTemplate(const std::string& tmpl);

}  // namespace lgx::win
