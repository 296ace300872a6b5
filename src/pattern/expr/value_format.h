// Number texts before conversion, field type words of DBF patterns, and field
// values as text for separated lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infra/value.h"

namespace lgx {

// Every "," and "." becomes the process decimal separator.
std::string PrepareFloatStr(std::string_view sVal);

// The dataset field type a pattern's field type word names.
enum class FldDataType : uint8_t { None = 0, String, Smallint, Integer, Boolean, Float, BCD, Date, Time, DateTime };

struct TFldTypeRec {
    char DbfType = 0;                        // DBF field type letter, 0 for none
    FldDataType FieldType = FldDataType::None;

    friend bool operator==(const TFldTypeRec&, const TFldTypeRec&) = default;
};

// "ftString" C, "ftSmallint" N, "ftInteger" I, "ftBoolean" L, "ftFloat" F,
// "ftBCD" N, "ftDate" D, "ftTime" T, "ftDateTime" @; any other word: both 0.
TFldTypeRec GetFieldTypeByString(std::string_view sType);
void ClearFldType(TFldTypeRec& FldType);

// What FieldValueToStr needs of a dataset field.
struct FieldForText {
    enum class Kind : uint8_t { Text, BCD, Other };
    Kind kind = Kind::Other;
    Value value;          // the field's value (BCD: its Decimal)
    std::string text;     // the field's text (AsString)
    unsigned size = 0;    // declared size (BCD: used when no decimals are given)
};

// No field: empty. A text field with a quote character: quoted, inner quotes
// doubled. A BCD field: "#0." with n zeros (n = FloatPrecision, or the declared
// size when it is 0; with both 0 the number is written without decimals), the
// process separator replaced by sepDecimal. Anything else: the text with every
// occurrence of sep replaced by a blank.
std::string FieldValueToStr(const FieldForText* fld, std::string_view sep, std::optional<char> StrQuoteChar,
                            char sepDecimal, int FloatPrecision);

}  // namespace lgx
