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
//
// The statement tests the filter on every joined line of a whole-chain run,
// so its cost per line must not grow with the chain: ids that follow each
// other go in as ranges ("C between 3 and 40"), and where the departments
// left out are fewer than the terms of the list, the filter names those
// instead ("not (C in (..))"). Ids "follow each other" when no other
// department of the database lies between them, so sparse numbering gives
// ranges too; the filtered columns (TOV_REPORTS.DEP_ID, DOCS.DEP_ID)
// reference DEPARTMENT, so no line carries an id between two that is not a
// department, and the database's departments are read in the run's own
// transaction, the snapshot the statement reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lgx {

inline constexpr size_t kDepsPerInList = 1500;
// Runs of at least this many ids become one range.
inline constexpr size_t kMinDepsRange = 3;

// "(C in (..) or C in (..))" for the ids, "1=0" for none.
std::string DepsFilterSql(std::string_view column, const std::vector<int32_t>& ids);
// The filter of the ids in the fewest comparisons: ranges for runs of
// kMinDepsRange or more and a list for the rest, or the complement among the
// known departments when that is shorter. known: every department id of the
// database, sorted; empty when unknown (then only runs of consecutive
// integers become ranges and the list is never turned into its complement).
// A NULL column never passes, as with the plain list.
std::string CompactDepsFilterSql(std::string_view column, std::vector<int32_t> ids, const std::vector<int32_t>& known);
// The filter of operation n between its markers.
std::string MarkedDepsFilter(int n, std::string_view column, const std::vector<int32_t>& ids);
// Puts the filter of ids (CompactDepsFilterSql) in place of every filter of
// operation n in text, keeping its column. False when the text holds no
// filter of operation n.
bool ReplaceDepsFilter(std::string& text, int n, const std::vector<int32_t>& ids,
                       const std::vector<int32_t>& known = {});
// The (first) filter of operation n in text, without the markers; none when absent.
std::optional<std::string> FindDepsFilter(const std::string& text, int n);

}  // namespace lgx
