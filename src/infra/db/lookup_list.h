// The value list behind a lookup field: key -> value. Integer keys (16-, 32- or
// 64-bit, decided by the first key added) live in a hash map on 64-bit keys;
// other keys in a list searched in order. A NULL or absent key gives NULL.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "infra/value.h"

namespace lgx {

class TLookupList {
public:
    void Add(const Value& key, const Value& value);
    Value ValueOfKey(const Value& key) const;
    void Clear();
    size_t Count() const { return intKeys_ ? map_.size() : list_.size(); }
    bool IntegerKeyed() const { return intKeys_.value_or(false); }

private:
    std::optional<bool> intKeys_;  // decided by the first key
    std::unordered_map<int64_t, Value> map_;
    std::vector<std::pair<Value, Value>> list_;
};

}  // namespace lgx
