#include "selection/deps_filter.h"

#include <algorithm>
#include <iterator>

namespace lgx {
namespace {

std::string OpenMarker(int n) { return "/*DEPSTR" + std::to_string(n) + " "; }
std::string CloseMarker(int n) { return "/*DEPSTR" + std::to_string(n) + "*/"; }

struct TFilterSpan {
    size_t begin = 0;  // first character after the opening marker
    size_t end = 0;    // the closing marker
    std::string column;
};

std::optional<TFilterSpan> FindSpan(const std::string& text, int n, size_t from = 0) {
    const std::string open = OpenMarker(n);
    const size_t at = text.find(open, from);
    if (at == std::string::npos) return std::nullopt;
    const size_t colEnd = text.find("*/", at + open.size());
    if (colEnd == std::string::npos) return std::nullopt;
    const size_t end = text.find(CloseMarker(n), colEnd + 2);
    if (end == std::string::npos) return std::nullopt;
    return TFilterSpan{colEnd + 2, end, text.substr(at + open.size(), colEnd - at - open.size())};
}

// The maximal runs of the ids in `members` along `line` (both sorted, line a
// superset of members): neighbours on the line follow each other when the
// line holds every department of the database, else only consecutive
// integers do.
std::vector<std::vector<int32_t>> Runs(const std::vector<int32_t>& line, const std::vector<int32_t>& members,
                                       bool lineIsComplete) {
    std::vector<std::vector<int32_t>> runs;
    bool open = false;
    for (const int32_t id : line) {
        if (!std::binary_search(members.begin(), members.end(), id)) {
            open = false;
            continue;
        }
        if (!open || !(lineIsComplete || int64_t(id) == int64_t(runs.back().back()) + 1)) runs.emplace_back();
        runs.back().push_back(id);
        open = true;
    }
    return runs;
}

// Runs of kMinDepsRange or more ids as ranges, the rest as single ids.
struct TTerms {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<int32_t> singles;
    // Comparisons per tested row.
    size_t Cost() const { return 2 * ranges.size() + singles.size(); }
};

TTerms Terms(const std::vector<std::vector<int32_t>>& runs) {
    TTerms t;
    for (const std::vector<int32_t>& r : runs) {
        if (r.size() >= kMinDepsRange) t.ranges.emplace_back(r.front(), r.back());
        else t.singles.insert(t.singles.end(), r.begin(), r.end());
    }
    return t;
}

// "(C between a and b or ... or C in (..))"; the terms are not empty.
std::string TermsSql(std::string_view column, const TTerms& t) {
    if (t.ranges.empty()) return DepsFilterSql(column, t.singles);
    std::string sql = "(";
    for (const auto& [a, b] : t.ranges) {
        if (sql.size() > 1) sql += " or ";
        sql.append(column).append(" between ").append(std::to_string(a)).append(" and ").append(std::to_string(b));
    }
    if (!t.singles.empty()) {
        const std::string lists = DepsFilterSql(column, t.singles);
        sql += " or " + lists.substr(1, lists.size() - 2);
    }
    return sql + ")";
}

}  // namespace

std::string DepsFilterSql(std::string_view column, const std::vector<int32_t>& ids) {
    if (ids.empty()) return "1=0";
    std::string sql = "(";
    for (size_t k = 0; k < ids.size(); ++k) {
        if (k % kDepsPerInList == 0) {
            if (k > 0) sql += ") or ";
            sql.append(column).append(" in (");
        } else {
            sql += ",";
        }
        sql += std::to_string(ids[k]);
    }
    return sql + "))";
}

std::string CompactDepsFilterSql(std::string_view column, std::vector<int32_t> ids, const std::vector<int32_t>& known) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) return "1=0";
    const bool complete = !known.empty();
    std::vector<int32_t> line;
    std::set_union(known.begin(), known.end(), ids.begin(), ids.end(), std::back_inserter(line));
    const TTerms selected = Terms(Runs(line, ids, complete));
    if (!complete) return TermsSql(column, selected);
    std::vector<int32_t> others;
    std::set_difference(known.begin(), known.end(), ids.begin(), ids.end(), std::back_inserter(others));
    const TTerms left = Terms(Runs(line, others, true));
    if (left.Cost() >= selected.Cost()) return TermsSql(column, selected);
    // A NULL column stays outside the filter, as with the list: "not" of an
    // unknown is unknown.
    if (others.empty()) return "(" + std::string(column) + " is not null)";
    return "(not " + TermsSql(column, left) + ")";
}

std::string MarkedDepsFilter(int n, std::string_view column, const std::vector<int32_t>& ids) {
    return OpenMarker(n) + std::string(column) + "*/" + DepsFilterSql(column, ids) + CloseMarker(n);
}

bool ReplaceDepsFilter(std::string& text, int n, const std::vector<int32_t>& ids, const std::vector<int32_t>& known) {
    // A sub-query of several branches (gift cards) holds the filter in each.
    bool found = false;
    for (size_t from = 0;;) {
        const std::optional<TFilterSpan> span = FindSpan(text, n, from);
        if (!span) return found;
        const std::string filter = CompactDepsFilterSql(span->column, ids, known);
        text.replace(span->begin, span->end - span->begin, filter);
        from = span->begin + filter.size();
        found = true;
    }
}

std::optional<std::string> FindDepsFilter(const std::string& text, int n) {
    const std::optional<TFilterSpan> span = FindSpan(text, n);
    if (!span) return std::nullopt;
    return text.substr(span->begin, span->end - span->begin);
}

}  // namespace lgx
