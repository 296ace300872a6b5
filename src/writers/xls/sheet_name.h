// The rules Excel applies to worksheet names.
#pragma once

#include <string_view>

namespace lgx::xls {

// Throws ESheetError with a Russian message when the name is empty, longer than
// 31 characters, contains one of : \ / ? * [ ] or begins or ends with an apostrophe.
void CheckSheetName(std::string_view name);

}  // namespace lgx::xls
