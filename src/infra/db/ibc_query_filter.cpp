/*
 * Decides which fetched rows of the query can be seen. SetFilter parses the filter text into a
 * column, a list of integers and a negation flag, and Visible tests a row against them while
 * filtered_ is on. A change of either the text or the switch drops the cached visible count, and
 * flipping the switch on an open query also moves to the first visible row.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "infra/db/ibc_query.h"
#include "infra/db/sql_text.h"

namespace lgx {

bool TIBCQueryEx::Visible(uint32_t id) const {
    if (!filtered_ || filterCol_ < 0) return true;
    // NULL fails both forms, as in SQL: "F <> 1" does not show a row where F is NULL.
    if (rows_.IsNull(id, size_t(filterCol_))) return false;
    int64_t v = rows_.GetInt(id, size_t(filterCol_));
    bool in = std::find(filterValues_.begin(), filterValues_.end(), v) != filterValues_.end();
    // With "F <> 1" a value of 3 is not in the list and is shown, while 1 is in it and is hidden.
    return in != filterNegate_;
}

// --- filter ---

void TIBCQueryEx::SetFilter(const std::string& f) {
    filter_ = f;
    // Set again only by the last step, so an empty text, or one that raises, hides no row.
    filterCol_ = -1;
    filterValues_.clear();
    filterNegate_ = false;
    visibleCount_.reset();
    std::string s = SqlNameKey(f);
    auto trim = [](std::string t) {
        size_t a = t.find_first_not_of(" \t\r\n");
        size_t b = t.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    s = trim(s);
    if (s.empty()) return;
    size_t nameEnd = 0;
    while (nameEnd < s.size() && (std::isalnum(static_cast<unsigned char>(s[nameEnd])) || s[nameEnd] == '_'))
        ++nameEnd;
    std::string field = s.substr(0, nameEnd);
    std::string rest = trim(s.substr(nameEnd));
    std::string list;
    if (rest.rfind("IN", 0) == 0) {
        rest = trim(rest.substr(2));
        if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
            RaiseNoDataset("Unsupported filter: " + f);
        list = rest.substr(1, rest.size() - 2);
    } else if (rest.rfind("<>", 0) == 0) {
        filterNegate_ = true;
        list = rest.substr(2);
    } else if (rest.rfind("=", 0) == 0) {
        list = rest.substr(1);
    } else {
        RaiseNoDataset("Unsupported filter: " + f);
    }
    size_t p = 0;
    // The <= lets a trailing comma be noticed: "1," ends with an empty item, which raises.
    while (p <= list.size()) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        std::string item = trim(list.substr(p, q - p));
        char* end = nullptr;
        long long v = std::strtoll(item.c_str(), &end, 10);
        if (item.empty() || *end) RaiseNoDataset("Unsupported filter: " + f);
        filterValues_.push_back(v);
        p = q + 1;
    }
    // Without fields the name cannot be resolved, so filterCol_ stays -1 and Visible passes every
    // row.
    if (!fields_.empty()) {
        TField& fld = FieldByName(field);
        TFieldType t = fld.DataType();
        if (t != TFieldType::ftSmallint && t != TFieldType::ftInteger && t != TFieldType::ftLargeint &&
            t != TFieldType::ftBoolean)
            RaiseNoDataset("Filter field '" + field + "' is not an integer column");
        filterCol_ = int(fld.Index());
    }
}

void TIBCQueryEx::SetFiltered(bool on) {
    if (on == filtered_) return;
    // A pending edit or insert is posted before the set of visible rows changes under it.
    if (Active()) CheckBrowse();
    filtered_ = on;
    visibleCount_.reset();
    if (Active()) First();
}

}  // namespace lgx
