/*
 * Checks the conversions between field values and text: decimal separators in number texts, field
 * type words, and fields written into separated lines. Small builders make the fields that
 * FieldValueToStr receives, and tests that change the shared format settings take a guard first.
 */
#include "pattern/expr/value_format.h"

#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

TEST(PrepareFloatStr, TurnsPointsAndCommasIntoTheSeparator) {
    EXPECT_EQ(PrepareFloatStr("12.5"), "12,5");
    EXPECT_EQ(PrepareFloatStr("12,5"), "12,5");
    // a thousands point and a decimal comma give two separators: no number
    EXPECT_EQ(PrepareFloatStr("1.234,5"), "1,234,5");
    EXPECT_FALSE(TryStrToFloat(PrepareFloatStr("1.234,5")).has_value());
    // FormatSettings is shared state, so the guard is created before the separator is changed.
    FormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = ".";
    EXPECT_EQ(PrepareFloatStr("1,5"), "1.5");
}

struct TypeCase {
    const char* word;
    char letter;
    FldDataType type;
};

const TypeCase kTypes[] = {
    {"ftString", 'C', FldDataType::String},   {"ftSmallint", 'N', FldDataType::Smallint},
    {"ftInteger", 'I', FldDataType::Integer}, {"ftBoolean", 'L', FldDataType::Boolean},
    {"ftFloat", 'F', FldDataType::Float},     {"ftBCD", 'N', FldDataType::BCD},
    {"ftDate", 'D', FldDataType::Date},       {"ftTime", 'T', FldDataType::Time},
    {"ftDateTime", '@', FldDataType::DateTime}, {"ftstring", 0, FldDataType::None},
    {"", 0, FldDataType::None},               {"ftMemo", 0, FldDataType::None},
};

// Letter and type are both compared because 'N' alone cannot tell Smallint from BCD. Matching is
// by exact case: "ftstring", like an unknown or empty word, gives letter 0 and None.
TEST(GetFieldTypeByString, MapsExactWords) {
    for (const auto& c : kTypes) {
        TFldTypeRec r = GetFieldTypeByString(c.word);
        EXPECT_EQ(r.DbfType, c.letter) << c.word;
        EXPECT_EQ(r.FieldType, c.type) << c.word;
    }
    // Starts from a filled record, so that equality with a default one shows the clearing worked.
    TFldTypeRec r = GetFieldTypeByString("ftDate");
    ClearFldType(r);
    EXPECT_EQ(r, TFldTypeRec{});
}

// The decimal is an unscaled number and a count of decimals: {125, 1} is 12.5. Size 0 leaves the
// number of decimals to the caller of FieldValueToStr.
FieldForText Bcd(Decimal d, unsigned size = 0) {
    FieldForText f;
    f.kind = FieldForText::Kind::BCD;
    f.value = Value(d);
    f.size = size;
    return f;
}

FieldForText Text(const char* s, FieldForText::Kind kind = FieldForText::Kind::Text) {
    FieldForText f;
    f.kind = kind;
    f.value = Value(s);
    f.text = s;
    return f;
}

TEST(FieldValueToStr, WritesFieldsForSeparatedLines) {
    EXPECT_EQ(FieldValueToStr(nullptr, ";", std::nullopt, '.', 2), "");
    auto bcd = Bcd(Decimal{125, 1});
    EXPECT_EQ(FieldValueToStr(&bcd, ";", std::nullopt, '.', 2), "12.50");
    // With no decimals the half goes up: 12.5 becomes 13, where rounding to even would give 12.
    EXPECT_EQ(FieldValueToStr(&bcd, ";", std::nullopt, '.', 0), "13");
    auto sized = Bcd(Decimal{125, 1}, 3);
    // A field size of 3 overrides the requested 0 decimals.
    EXPECT_EQ(FieldValueToStr(&sized, ";", std::nullopt, '.', 0), "12.500");
    auto text = Text("a;b");
    // Without a quote character the separator inside the text becomes a blank, so the line keeps
    // its column count.
    EXPECT_EQ(FieldValueToStr(&text, ";", std::nullopt, '.', 2), "a b");
    auto quoted = Text("say \"hi\"");
    EXPECT_EQ(FieldValueToStr(&quoted, ";", '"', '.', 2), "\"say \"\"hi\"\"\"");
    auto other = Text("1;2;;3", FieldForText::Kind::Other);
    // This kind is not quoted even when a quote character is given; each separator turns into one
    // blank, so ";;" leaves two.
    EXPECT_EQ(FieldValueToStr(&other, ";", '"', '.', 2), "1 2  3");
    FormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = ".";
    // The separator argument decides, not the global setting, which is a point here.
    EXPECT_EQ(FieldValueToStr(&bcd, ";", std::nullopt, ',', 2), "12,50");
}

}  // namespace
}  // namespace lgx
