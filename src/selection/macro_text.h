// Text edits of SQL templates before they reach the query component: the
// wrapper markers and the numbering of per-operation macros. A macro is
// matched as a whole name ("&REF_SELECT" does not touch "&REF_SELECT_EMPTY"),
// with exact letter case.
#pragma once

#include <vector>
#include <string>
#include <string_view>

namespace lgx {

// Every "&name" (whole name) replaced by value.
std::string ReplaceMacroText(std::string_view sql, std::string_view name, std::string_view value);
// Every ":name" (whole name) replaced by ":" + name + suffix.
std::string NumberParamText(std::string_view sql, std::string_view name, std::string_view suffix);
// Every "&name" of the listed names becomes "&name" + suffix.
std::string NumberMacroText(std::string_view sql, const std::vector<std::string_view>& names,
                            std::string_view suffix);

}  // namespace lgx
