// The parameters and macros of a query's SQL text.
#pragma once

#include <string>

#include "infra/value.h"

namespace lgx {

class TParam {
public:
    explicit TParam(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    const Value& GetValue() const { return value_; }
    void SetValue(Value v) {
        value_ = std::move(v);
        asDate_ = false;
    }
    void Clear() { value_ = Value(); }
    bool IsNull() const { return value_.isNull(); }
    // Binds the date part only, as a DATE.
    void SetAsDate(DateTime d);
    bool IsDate() const { return asDate_; }

    int64_t AsInteger() const;
    std::string AsString() const;
    double AsFloat() const;
    DateTime AsDateTime() const;

    bool IsOutput() const { return output_; }

private:
    friend class TIBCQueryEx;
    std::string name_;
    Value value_;
    bool asDate_ = false;
    bool output_ = false;
};

struct TMacro {
    std::string name;
    std::string value;
};

}  // namespace lgx
