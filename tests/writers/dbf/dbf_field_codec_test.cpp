// Field encodings: text and typed values to record bytes, and back.
#include <gtest/gtest.h>

#include "infra/format.h"
#include "writers/dbf/dbf_field_codec.h"
#include "writers/dbf/dbf_test_util.h"

namespace lgx {
namespace {

using test::Hex;
using test::Unhex;

TDbfColumn Col(const char* name, char type, int length = 0, int decimals = 0) {
    return LayoutDbfFields({{name, type, length, decimals}}, TDbfVersion::DBase7, TTextEncoder()).front();
}

// Encodes into a field pre-filled with '#', so a byte left unwritten shows.
std::string FromText(const TDbfColumn& c, std::string_view text, bool oem = false) {
    std::string f(static_cast<size_t>(c.size), '#');
    DbfSetFieldText(c, TTextEncoder(oem ? CodePage::Oem866 : CodePage::Ansi1251), text, f.data());
    return f;
}

// The counterpart of FromText for typed values. It takes the default encoder, which the NAME case
// in EncodesTypedValues expects to write code page 1251.
std::string FromValue(const TDbfColumn& c, const Value& v) {
    std::string f(static_cast<size_t>(c.size), '#');
    DbfSetFieldValue(c, TTextEncoder(), v, f.data());
    return f;
}

// One conversion from text. The bytes are the whole field, padding included, so a value that is
// right but wrongly aligned or padded still fails.
struct TextCase {
    TDbfColumn col;
    std::string text;
    std::string bytes;
};

// Numbers are right-aligned and take a decimal comma in the text but a point in the record;
// character values are left-aligned and cut to the width. Empty text gives spaces for all the
// types here. A logical accepts a beginning of "true" or "false" in either case, so "Tr" is T.
TEST(DbfFieldText, EncodesByType) {
    TDbfColumn sum = Col("SUM", 'N', 12, 2), cnt = Col("CNT", 'N', 9), flt = Col("F", 'F', 10),
               dt = Col("DT", 'D'), lg = Col("L", 'L'), name = Col("NAME", 'C', 5);
    const TextCase cases[] = {
        {sum, "5", "        5.00"},
        {sum, "-1234,5", "    -1234.50"},
        {sum, "0,005", "        0.01"},   // halves away from zero
        {sum, "-0,005", "       -0.01"},
        {sum, "2,675", "        2.68"},
        {sum, "0,004", "        0.00"},
        {sum, "-0,004", "        0.00"},   // no sign on a zero result
        {sum, "999999999,99", "999999999.99"},
        {sum, "", "            "},
        {cnt, "123", "      123"},
        {cnt, "-42", "      -42"},
        {cnt, "+7", "        7"},
        {flt, "12", "        12"},
        {dt, "07.03.2024", "20240307"},
        {dt, "", "        "},
        {lg, "t", "T"},
        {lg, "TRUE", "T"},
        {lg, "Tr", "T"},
        {lg, "f", "F"},
        {lg, "False", "F"},
        {lg, "", " "},
        {name, "abcdefg", "abcde"},
        {name, "ab", "ab   "},
        {name, "АБВ", "\xC0\xC1\xC2  "},
        {name, "Ёё№", "\xA8\xB8\xB9  "},
        {name, "a\u2713b", "a?b  "},  // a character 1251 lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DbfFieldTitle(c.col.def) + " <- \"" + c.text + "\"");
        // Both sides go through Hex so that a mismatch in Cyrillic or zero bytes can be read in
        // the failure message.
        EXPECT_EQ(Hex(FromText(c.col, c.text)), Hex(c.bytes));
    }
}

// Six Cyrillic letters fill the C(6) field exactly, although they take twelve bytes as UTF-8: the
// width counts encoded bytes.
TEST(DbfFieldText, OemFlagWritesCharacterValuesIn866) {
    TDbfColumn name = Col("NAME", 'C', 6);
    EXPECT_EQ(Hex(FromText(name, "Аптека", true)), Hex("\x80\xAF\xE2\xA5\xAA\xA0"));
    // Compares with a literal "80" instead of another Hex result, so an error in Hex itself cannot
    // cancel out on both sides.
    EXPECT_EQ(Hex(FromText(name, "А", true).substr(0, 1)), "80");
}

TEST(DbfFieldText, BinaryDBase7Types) {
    TDbfColumn id = Col("ID", 'I'), ts = Col("TS", '@');
    const TextCase cases[] = {
        {id, "1", Unhex("80 00 00 01")},
        {id, "0", Unhex("80 00 00 00")},
        {id, "-1", Unhex("7F FF FF FF")},
        {id, "2147483647", Unhex("FF FF FF FF")},
        {id, "-2147483647", Unhex("00 00 00 01")},
        {id, "", Unhex("00 00 00 00")},
        {ts, "07.03.2024 10:30:15", Unhex("42 CD 08 97 E4 F1 6C 00")},
        {ts, "", Unhex("00 00 00 00 00 00 00 00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DbfFieldTitle(c.col.def) + " <- \"" + c.text + "\"");
        EXPECT_EQ(Hex(FromText(c.col, c.text)), Hex(c.bytes));
    }
}

// The width is checked on the rounded, formatted number: 999,995 in N(6,2) rounds to 1000.00,
// seven characters, and is refused. The minus sign counts too, so -100 does not fit N(3). Unlike
// typed values, text with a fraction is refused for a field without decimals instead of being
// rounded.
TEST(DbfFieldText, TextThatDoesNotConvertIsAnErrorNamingTheField) {
    struct Case {
        TDbfColumn col;
        std::string text;
        // The complete message, compared exactly: field name, type with its sizes, then the
        // offending value. Numbers out of range are shown with a point, even when the text had a
        // comma.
        std::string message;
    } cases[] = {
        {Col("SUM", 'N', 12, 2), "abc", "Поле SUM N(12,2): значение \"abc\" не является числом"},
        {Col("SUM", 'N', 12, 2), "5.5", "Поле SUM N(12,2): значение \"5.5\" не является числом"},
        {Col("CNT", 'N', 9), "5,5", "Поле CNT N(9): значение \"5,5\" не является целым числом"},
        {Col("SUM", 'N', 6, 2), "123456,78", "Поле SUM N(6,2): число 123456.78 не помещается в 6 знаков"},
        {Col("SUM", 'N', 6, 2), "999,995", "Поле SUM N(6,2): число 1000.00 не помещается в 6 знаков"},
        {Col("CNT", 'N', 3), "-100", "Поле CNT N(3): число -100 не помещается в 3 знаков"},
        {Col("DT", 'D'), "32.01.2024", "Поле DT D: значение \"32.01.2024\" не является датой"},
        {Col("DT", 'D'), "2024-03-07", "Поле DT D: значение \"2024-03-07\" не является датой"},
        {Col("OK", 'L'), "да", "Поле OK L: значение \"да\" не является логическим (True или False)"},
        {Col("OK", 'L'), "trueish", "Поле OK L: значение \"trueish\" не является логическим (True или False)"},
        {Col("ID", 'I'), "2147483648", "Поле ID I: число 2147483648 вне диапазона -2147483647..2147483647"},
        {Col("ID", 'I'), "-2147483648", "Поле ID I: число -2147483648 вне диапазона -2147483647..2147483647"},
        {Col("ID", 'I'), "1,5", "Поле ID I: значение \"1,5\" не является целым числом"},
        {Col("TS", '@'), "вчера", "Поле TS @: значение \"вчера\" не является датой и временем"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string field(static_cast<size_t>(c.col.size), '#');
        try {
            DbfSetFieldText(c.col, TTextEncoder(), c.text, field.data());
            ADD_FAILURE() << "converted to " << field;
        } catch (const EDbfError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // A failed conversion must leave the record as it was, so the codec has to finish its
        // checks before it writes the first byte.
        EXPECT_EQ(field, std::string(field.size(), '#'));  // untouched
    }
}

// Doubles round by their decimal form: 2.675 is stored in binary slightly below that value, yet
// must give 2.68. INT64_MIN with 18 decimals cannot be negated in 64 bits, and 1e20 exceeds them
// altogether. Fractions round into whole-number fields, so 2.5 gives 3 in both N(5) and I. A date
// field drops the time of day, a string value converts as text does, and DateTime{0.0} is a real
// moment, distinct from the all-zero blank.
TEST(DbfFieldValue, EncodesTypedValues) {
    TDbfColumn sum = Col("SUM", 'N', 12, 2), whole = Col("Q", 'N', 5), wide = Col("W", 'N', 25, 2),
               small = Col("S", 'N', 10, 4), dt = Col("DT", 'D'), lg = Col("L", 'L'), name = Col("NAME", 'C', 6),
               id = Col("ID", 'I'), ts = Col("TS", '@');
    struct Case {
        TDbfColumn col;
        Value value;
        std::string bytes;
    } cases[] = {
        {sum, Decimal{-123450, 2}, "    -1234.50"},
        {sum, Decimal{12345, 4}, "        1.23"},
        {sum, Decimal{12355, 4}, "        1.24"},
        {sum, Decimal{125, 3}, "        0.13"},
        {sum, Decimal{-125, 3}, "       -0.13"},
        {sum, Decimal{INT64_MIN, 18}, "       -9.22"},
        {sum, int64_t{7}, "        7.00"},
        {sum, 2.675, "        2.68"},
        {sum, 1.005, "        1.01"},
        {sum, 0.1 + 0.2, "        0.30"},
        {whole, 2.5, "    3"},
        {whole, -2.5, "   -3"},
        {whole, Decimal{-25, 1}, "   -3"},
        {whole, -0.4, "    0"},
        {small, 1e-5, "    0.0000"},
        {small, 5e-5, "    0.0001"},
        {wide, 1e20, " 100000000000000000000.00"},
        {dt, EncodeDate(2024, 3, 7), "20240307"},
        {dt, EncodeDateTime(2024, 3, 7, 23, 59, 59, 0), "20240307"},
        {lg, true, "T"},
        {lg, false, "F"},
        {lg, int64_t{0}, "F"},
        {name, Decimal{125, 1}, "12,5  "},
        {name, int64_t{42}, "42    "},
        {name, "Аптека", "\xC0\xEF\xF2\xE5\xEA\xE0"},
        {id, int64_t{-5}, Unhex("7F FF FF FB")},
        {id, Decimal{25, 1}, Unhex("80 00 00 03")},
        {ts, EncodeDateTime(2024, 3, 7, 10, 30, 15, 0), Unhex("42 CD 08 97 E4 F1 6C 00")},
        {ts, DateTime{0.0}, Unhex("42 CB 40 5D 84 2C 00 00")},
        {sum, Null{}, "            "},
        {id, Null{}, std::string(4, '\0')},
        {sum, "-1234,5", "    -1234.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DbfFieldTitle(c.col.def) + " <- " + ValueToStr(c.value));
        EXPECT_EQ(Hex(FromValue(c.col, c.value)), Hex(c.bytes));
    }
}

// No conversion is guessed between kinds: a date or a boolean is not a number, and a number is not
// a date. A logical field takes the integer 0 in the test above but refuses 1.5. NaN must be
// reported as not a number before any rounding or width check.
TEST(DbfFieldValue, ValuesOfTheWrongKindAreErrors) {
    struct Case {
        TDbfColumn col;
        Value value;
        std::string message;
    } cases[] = {
        {Col("SUM", 'N', 12, 2), EncodeDate(2024, 3, 7), "Поле SUM N(12,2): значение \"07.03.2024\" не является числом"},
        {Col("SUM", 'N', 12, 2), true, "Поле SUM N(12,2): значение \"True\" не является числом"},
        {Col("DT", 'D'), int64_t{45000}, "Поле DT D: значение \"45000\" не является датой"},
        {Col("OK", 'L'), 1.5, "Поле OK L: значение \"1,5\" не является логическим"},
        {Col("Q", 'N', 3), int64_t{1000}, "Поле Q N(3): число 1000 не помещается в 3 знаков"},
        {Col("ID", 'I'), int64_t{3000000000}, "Поле ID I: число 3000000000 вне диапазона -2147483647..2147483647"},
        {Col("SUM", 'N', 12, 2), std::numeric_limits<double>::quiet_NaN(), "Поле SUM N(12,2): значение \"NAN\" не является числом"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            FromValue(c.col, c.value);
            ADD_FAILURE() << "converted";
        } catch (const EDbfError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The column decides the kind of value read: N with decimals gives a Decimal, N without them an
// int64_t. Padding of a character field is dropped, so the four spaces after the six letters in
// C(10) do not come back.
TEST(DbfFieldValue, ReadsBackWhatWasWritten) {
    struct Case {
        TDbfColumn col;
        std::string text;
        Value value;
    } cases[] = {
        {Col("SUM", 'N', 12, 2), "-1234,5", Decimal{-123450, 2}},
        {Col("CNT", 'N', 9), "42", int64_t{42}},
        {Col("CNT", 'N', 9), "", Null{}},
        {Col("DT", 'D'), "07.03.2024", EncodeDate(2024, 3, 7)},
        {Col("OK", 'L'), "f", false},
        {Col("NAME", 'C', 10), "Аптека", "Аптека"},
        {Col("ID", 'I'), "-7", int64_t{-7}},
        {Col("TS", '@'), "07.03.2024 10:30:15", EncodeDateTime(2024, 3, 7, 10, 30, 15, 0)},
        {Col("TS", '@'), "", Null{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DbfFieldTitle(c.col.def) + " <- \"" + c.text + "\"");
        std::string f = FromText(c.col, c.text);
        EXPECT_EQ(DbfGetFieldValue(c.col, TTextEncoder(), f.data()), c.value);
        // Blank must mean exactly that empty text was written, whether the type marks it with
        // spaces (N) or zero bytes (@). A stored F is therefore not blank.
        EXPECT_EQ(DbfFieldIsBlank(c.col, f.data()), c.text.empty());
    }
}

}  // namespace
}  // namespace lgx
