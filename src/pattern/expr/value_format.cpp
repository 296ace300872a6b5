/*
 * Turns number texts, field type words and field values into the forms that separated lines and
 * DBF patterns need. The functions keep no state of their own, but number handling reads the
 * process decimal separator at each call, so results follow the current format settings.
 */
#include "pattern/expr/value_format.h"

#include "infra/format.h"

namespace lgx {

std::string PrepareFloatStr(std::string_view sVal) {
    const std::string& sep = FormatSettings().DecimalSeparator;
    std::string r;
    r.reserve(sVal.size());
    for (char c : sVal) {
        // Both signs are mapped because the input may use either; with a comma as separator,
        // "12.5" becomes "12,5".
        if (c == ',' || c == '.')
            r += sep;
        else
            r += c;
    }
    return r;
}

TFldTypeRec GetFieldTypeByString(std::string_view sType) {
    struct Row {
        std::string_view word;
        char letter;
        FldDataType type;
    };
    static constexpr Row kRows[] = {
        {"ftString", 'C', FldDataType::String},   {"ftSmallint", 'N', FldDataType::Smallint},
        {"ftInteger", 'I', FldDataType::Integer}, {"ftBoolean", 'L', FldDataType::Boolean},
        {"ftFloat", 'F', FldDataType::Float},     {"ftBCD", 'N', FldDataType::BCD},
        {"ftDate", 'D', FldDataType::Date},       {"ftTime", 'T', FldDataType::Time},
        {"ftDateTime", '@', FldDataType::DateTime},
    };
    for (const auto& r : kRows)
        if (r.word == sType) return {r.letter, r.type};
    return {};
}

void ClearFldType(TFldTypeRec& FldType) { FldType = {}; }

std::string FieldValueToStr(const FieldForText* fld, std::string_view sep, std::optional<char> StrQuoteChar,
                            char sepDecimal, int FloatPrecision) {
    if (!fld) return {};
    // Quoted text returns here, so sep is left inside it; a text field without a quote character
    // goes on to the sep replacement below.
    if (fld->kind == FieldForText::Kind::Text && StrQuoteChar) {
        std::string r(1, *StrQuoteChar);
        for (char c : fld->text) {
            r += c;
            if (c == *StrQuoteChar) r += c;
        }
        r += *StrQuoteChar;
        return r;
    }
    if (fld->kind == FieldForText::Kind::BCD) {
        if (fld->value.isNull()) return {};
        // A nonzero FloatPrecision wins over the declared size: 3 gives "#0.000". A negative one
        // gives "#0".
        int n = FloatPrecision != 0 ? FloatPrecision : static_cast<int>(fld->size);
        std::string format = n > 0 ? "#0." + std::string(static_cast<size_t>(n), '0') : "#0";
        double v = fld->value.kind() == ValueKind::Decimal  ? DecimalToDouble(fld->value.decimal())
                   : fld->value.kind() == ValueKind::Integer ? static_cast<double>(fld->value.integer())
                   : fld->value.kind() == ValueKind::Float   ? fld->value.floating()
                                                             : StrToFloat(fld->text);
        std::string r = FormatFloat(format, v);
        const std::string& ps = FormatSettings().DecimalSeparator;
        // FormatFloat writes the process separator, which is a string and may be longer than one
        // byte, hence the replacement by its full size. Without decimals there is nothing to find.
        size_t p = r.find(ps);
        if (p != std::string::npos) r.replace(p, ps.size(), 1, sepDecimal);
        return r;
    }
    if (sep.empty()) return fld->text;
    std::string r;
    r.reserve(fld->text.size());
    std::string_view t = fld->text;
    size_t pos = 0;
    // The search resumes after the whole separator, so with sep ";" the text "a;;b" becomes "a",
    // two blanks, "b".
    for (size_t f; (f = t.find(sep, pos)) != std::string_view::npos; pos = f + sep.size()) {
        r.append(t, pos, f - pos);
        r += ' ';
    }
    r.append(t, pos);
    return r;
}

}  // namespace lgx
