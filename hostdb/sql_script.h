// Splits an isql script into statements: honours "SET TERM", skips comments, COMMIT
// and other isql commands, keeps quoted text intact.
#pragma once

#include <string>
#include <vector>

namespace hostdb {

std::vector<std::string> SplitSqlScript(const std::string& text);

}  // namespace hostdb
