// The department filter of one operation's sub-query in the operations query.
//
// The run's departments go into the statement as IN lists of our own checked
// integers (at most kDepsPerInList each, the engine's limit, OR-joined), so
// that the engine resolves them through the department indexes and a list
// has no length limit. The filter of operation n stands between two comment
// markers,
//   /*DEPSTRn TR.DEP_ID*/(TR.DEP_ID in (1,2,3))/*DEPSTRn*/
// the first naming the filtered column, so that a new department list can be
// put into the text after it was split and ordered. An empty list selects
// nothing ("1=0").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lgx {

inline constexpr size_t kDepsPerInList = 1500;

// "(C in (..) or C in (..))" for the ids, "1=0" for none.
std::string DepsFilterSql(std::string_view column, const std::vector<int32_t>& ids);
// The filter of operation n between its markers.
std::string MarkedDepsFilter(int n, std::string_view column, const std::vector<int32_t>& ids);
// Puts the filter of ids in place of every filter of operation n in text,
// keeping its column. False when the text holds no filter of operation n.
bool ReplaceDepsFilter(std::string& text, int n, const std::vector<int32_t>& ids);
// The (first) filter of operation n in text, without the markers; none when absent.
std::optional<std::string> FindDepsFilter(const std::string& text, int n);

}  // namespace lgx
