/*
 * Fills and searches the key-to-value store; Add sets its mode on the first key, and ValueOfKey
 * follows that mode until Clear resets it.
 */
#include "infra/db/lookup_list.h"

namespace lgx {

void TLookupList::Add(const Value& key, const Value& value) {
    if (!intKeys_) intKeys_ = key.kind() == ValueKind::Integer;
    if (*intKeys_ && key.kind() == ValueKind::Integer) {
        map_.emplace(key.integer(), value);  // the first value of a key wins
        return;
    }
    list_.emplace_back(key, value);
}

Value TLookupList::ValueOfKey(const Value& key) const {
    if (key.isNull()) return Value();
    if (intKeys_.value_or(false) && key.kind() == ValueKind::Integer) {
        auto it = map_.find(key.integer());
        return it == map_.end() ? Value() : it->second;
    }
    // Equal keys may repeat here, and the scan stops at the first, so the earliest value wins.
    for (auto& [k, v] : list_)
        if (k == key) return v;
    return Value();
}

void TLookupList::Clear() {
    intKeys_.reset();
    map_.clear();
    list_.clear();
}

}  // namespace lgx
