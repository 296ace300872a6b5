#include "selection/deps_filter.h"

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

std::string MarkedDepsFilter(int n, std::string_view column, const std::vector<int32_t>& ids) {
    return OpenMarker(n) + std::string(column) + "*/" + DepsFilterSql(column, ids) + CloseMarker(n);
}

bool ReplaceDepsFilter(std::string& text, int n, const std::vector<int32_t>& ids) {
    // A sub-query of several branches (gift cards) holds the filter in each.
    bool found = false;
    for (size_t from = 0;;) {
        const std::optional<TFilterSpan> span = FindSpan(text, n, from);
        if (!span) return found;
        const std::string filter = DepsFilterSql(span->column, ids);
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
