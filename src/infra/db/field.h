// A column of an open query, read and written on the query's current row.
#pragma once

#include <memory>
#include <string>

#include "infra/db/field_type.h"
#include "infra/value.h"

namespace lgx {

class TIBCQueryEx;
class TBlobStream;

class TField {
public:
    TField(TIBCQueryEx* q, size_t index) : q_(q), index_(index) {}

    const std::string& FieldName() const;
    size_t Index() const { return index_; }
    TFieldType DataType() const;
    int Scale() const;
    unsigned Size() const;
    bool IsBlob() const;

    bool IsNull() const;
    // The value in the value model; a memo gives its text, a binary blob its bytes.
    Value AsValue() const;
    std::string AsString() const;
    int64_t AsInteger() const;
    int64_t AsLargeInt() const { return AsInteger(); }
    double AsFloat() const;
    Decimal AsDecimal() const;
    DateTime AsDateTime() const;
    bool AsBoolean() const;

    // Writes the current row (the query must be in edit or insert state).
    void SetValue(const Value& v);
    void Clear() { SetValue(Value()); }

    // The blob of the current row as a stream, read on demand.
    std::unique_ptr<TBlobStream> CreateBlobStream() const;

    std::string DisplayFormat;
    std::string EditFormat;

private:
    TIBCQueryEx* q_;
    size_t index_;
};

}  // namespace lgx
