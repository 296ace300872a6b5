// Sheet names, cell text limits, number formats and the RK number form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "writers/xls/number_format.h"
#include "writers/xls/rk_number.h"
#include "writers/xls/sheet.h"
#include "writers/xls/sheet_name.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the rules that hold before any file is written: which sheet names, texts, dates and
// number formats are accepted, and which doubles fit the four-byte RK form. Where the error text
// matters, the call sits in a try block with ADD_FAILURE after it, so a missing exception fails as
// surely as a wrong message. Repeat builds strings of an exact character count for the length
// limits; a count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(SheetName, AcceptsExcelNames) {
    // The limit counts characters, not bytes: 31 times "Я" is 62 bytes in UTF-8 and still passes.
    // Apostrophes are fine inside the name, only not at its ends.
    for (const std::string& name : {std::string("Лист1"), Repeat("Я", 31), std::string("Отчёт 'А' (копия)"),
                                    std::string("a.b,c;d=e!")})
        EXPECT_NO_THROW(CheckSheetName(name)) << name;
}

TEST(SheetName, RejectsWhatExcelRejects) {
    struct Case {
        std::string name;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", "Не указано название листа"},
             {Repeat("Я", 32), "длиннее 31 символа"},
             {"a:b", "недопустимый символ :"},
             {"a\\b", "недопустимый символ \\"},
             {"a/b", "недопустимый символ /"},
             {"a?b", "недопустимый символ ?"},
             {"a*b", "недопустимый символ *"},
             {"a[b", "недопустимый символ ["},
             {"a]b", "недопустимый символ ]"},
             {"'ab", "апострофом"},
             {"ab'", "апострофом"},
         }) {
        try {
            CheckSheetName(c.name);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const ESheetError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
        // The constructor applies the same check, so a Sheet with a bad name cannot come into
        // being.
        EXPECT_THROW(Sheet{c.name}, ESheetError);
    }
}

TEST(SheetCells, TextLimitIsCheckedWhenTheCellIsSet) {
    Sheet sheet("Лист1");
    // The limit is counted in UTF-16 units, so this text passes at exactly 32767 although it takes
    // 65534 bytes. The surrogate pairs further down make 2 * 16384 = 32768 units, one too many.
    EXPECT_NO_THROW(sheet.SetText(0, 0, Repeat("Ж", 32767)));
    try {
        // Indices are zero-based while the message uses Excel's notation: row 4, column 1 is B5.
        sheet.SetText(4, 1, Repeat("Ж", 32768));
        ADD_FAILURE();
    } catch (const ESheetError& e) {
        EXPECT_STREQ(e.what(), "Текст ячейки B5 длиннее 32767 символов");
    }
    // Characters outside the basic plane take two UTF-16 units each.
    EXPECT_THROW(sheet.SetText(0, 1, Repeat("\xF0\x9F\x98\x80", 16384)), ESheetError);
    // The byte FF cannot occur in UTF-8, so the text is refused.
    EXPECT_THROW(sheet.SetText(0, 2, std::string("ab\xFF")), ESheetError);
}

TEST(SheetCells, LaterCellsReplaceEarlierOnesWhateverTheOrder) {
    Sheet sheet("Лист1");
    sheet.SetNumber(2, 0, 3);
    sheet.SetNumber(0, 1, 2);
    sheet.SetText(0, 0, "a");
    sheet.SetNumber(0, 1, 5);  // replaces 2
    // Cells() yields the cells by row, then by column, regardless of the order of the calls: A1,
    // B1, A3. Setting B1 twice leaves one cell, which makes three and not four.
    const auto& cells = sheet.Cells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].Column(), 0u);
    EXPECT_EQ(cells[1].Number(), 5);
    EXPECT_EQ(cells[2].Row(), 2u);
    EXPECT_EQ(sheet.TextCellCount(), 1u);
}

TEST(SheetCells, DatesOutsideExcelsCalendarAreRejected) {
    Sheet sheet("Лист1");
    try {
        // Day 0 of DateTime is 30.12.1899, so -1 is the 29.12.1899 named in the message.
        sheet.SetDate(2, 0, DateTime{-1});
        ADD_FAILURE();
    } catch (const ESheetError& e) {
        EXPECT_STREQ(e.what(), "Дата 29.12.1899 вне диапазона дат Excel (01.01.1900 - 31.12.9999): ячейка A3");
    }
    EXPECT_THROW(sheet.SetDate(0, 0, DateTime{2958466}), ESheetError);   // 01.01.10000
    // Excel counts a 29.02.1900 that never existed as day 60. Dates before 01.03.1900 are
    // therefore stored one lower than their DateTime value: 2 becomes 1 and 60 becomes 59, while
    // 61 stays 61.
    sheet.SetDate(0, 0, DateTime{2});       // 01.01.1900 is Excel's day 1
    sheet.SetDate(0, 1, DateTime{60});      // 28.02.1900
    sheet.SetDate(0, 2, DateTime{61});      // 01.03.1900, the same in both calendars
    // A value below one day has no date part to shift, so 0.5 is stored as it is.
    sheet.SetDateTime(0, 3, DateTime{0.5}); // a time of day alone
    const auto& cells = sheet.Cells();
    EXPECT_EQ(cells[0].Number(), 1);
    EXPECT_EQ(cells[1].Number(), 59);
    EXPECT_EQ(cells[2].Number(), 61);
    EXPECT_EQ(cells[3].Number(), 0.5);
}

TEST(NumberFormat, TranslatesThePatternLanguage) {
    struct Case {
        const char* pattern;
        const char* file;
    };
    // In the Russian language both "," and "." are decimal separators, and a plain or no-break
    // space between digit places becomes the file's "," for grouping. Russian date letters and
    // colour names turn into their Latin forms. Quoted text, escaped characters, conditions and
    // locale tags pass through unchanged.
    for (const Case& c : std::initializer_list<Case>{
             {"", "General"},
             {"Основной", "General"},
             {"0,00", "0.00"},
             {"0,0000", "0.0000"},
             {"0.00", "0.00"},
             {"# ##0,00", "#,##0.00"},
             {"#\u00A0##0", "#,##0"},
             {"0,00%", "0.00%"},
             {"0,00E+00", "0.00E+00"},
             {"0,00 \"руб.\"", "0.00 \"руб.\""},
             {"0,00\\р", "0.00\\р"},
             {"[Красный]-0,00;0,00", "[Red]-0.00;0.00"},
             {"[>=1000]# ##0;0,0", "[>=1000]#,##0;0.0"},
             {"ДД.ММ.ГГГГ", "dd.mm.yyyy"},
             {"дд.мм.гг чч:мм:сс", "dd.mm.yy hh:mm:ss"},
             {"[$-419]Д ММММ ГГГГ", "[$-419]d mmmm yyyy"},
             {"[ч]:мм", "[h]:mm"},
             {"dd.mm.yyyy h:mm", "dd.mm.yyyy h:mm"},
             {"@", "@"},
             {"0;-0;\"-\";@", "0;-0;\"-\";@"},
         }) {
        EXPECT_EQ(ParseNumberFormat(c.pattern, FormatLanguage::Russian).code, c.file) << c.pattern;
    }
}

TEST(NumberFormat, RejectsFormatsItCannotUse) {
    struct Case {
        const char* pattern;
        const char* reason;
    };
    // "#,##0.00" fails here because both signs count as decimal separators. In "ДД.ММ.ГГГГ год"
    // the "г" still reads as a year letter, so the error names the "о" after it.
    for (const Case& c : std::initializer_list<Case>{
             {"0,00 руб", "недопустимый символ \"р\""},
             {"#,##0.00", "два десятичных разделителя"},
             {"0,0,0", "два десятичных разделителя"},
             {"0;0;0;0;0", "больше четырёх разделов"},
             {"\"руб", "не закрыты кавычки"},
             {"[Red0", "не закрыта скобка"},
             {"[Оранжевый]0", "неизвестный элемент [Оранжевый]"},
             {"0,00\\", "нет знака"},
             {"ДД.ММ.ГГГГ год", "недопустимый символ \"о\""},
             {"123", "недопустимый символ \"1\""},
         }) {
        try {
            ParseNumberFormat(c.pattern, FormatLanguage::Russian);
            ADD_FAILURE() << "accepted " << c.pattern;
        } catch (const ENumberFormatError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.pattern;
        }
    }
}

TEST(NumberFormat, ColumnFormatErrorNamesColumnAndFormat) {
    // An empty pattern is not an error; it stands for "General".
    EXPECT_EQ(ColumnNumberFormat("Сумма", ""), "General");
    EXPECT_EQ(ColumnNumberFormat("Сумма", "0,0000"), "0.0000");
    try {
        ColumnNumberFormat("Сумма", "0,00 руб");
        ADD_FAILURE();
    } catch (const ENumberFormatError& e) {
        // The column name and the original pattern are put in front of the parser's own reason.
        EXPECT_THAT(e.what(), StartsWith("Ошибка форматирования, колонка Сумма, формат 0,00 руб: недопустимый символ"));
    }
}

TEST(NumberFormat, DescribesWhatTheFirstSectionShows) {
    const auto money = ParseNumberFormat("#,##0.00 \"р\"", FormatLanguage::File).info;
    EXPECT_EQ(money.kind, FormatKind::Number);
    EXPECT_EQ(money.decimals, 2);
    EXPECT_TRUE(money.thousands);
    // The quoted space and "р" count as two literal characters; the quotes themselves do not.
    EXPECT_EQ(money.literalChars, 2);
    const auto date = ParseNumberFormat("dd.mm.yyyy", FormatLanguage::File).info;
    EXPECT_EQ(date.kind, FormatKind::Date);
    // Separators count as well: 2 + 1 + 2 + 1 + 4 = 10.
    EXPECT_EQ(date.dateChars, 10);
    EXPECT_EQ(ParseNumberFormat("@", FormatLanguage::File).info.kind, FormatKind::Text);
    EXPECT_EQ(ParseNumberFormat("General", FormatLanguage::File).info.kind, FormatKind::General);
    // In the file language "," groups digits and "." is the decimal point.
    EXPECT_THROW(ParseNumberFormat("0.0.0", FormatLanguage::File), ENumberFormatError);
}

TEST(RkNumber, EncodesOnlyValuesThatReadBackExactly) {
    struct Case {
        double value;
        bool rk;
    };
    // RK holds either a 30-bit signed integer or the top 30 bits of a double, each optionally
    // divided by 100. So 536870911 (2^29 - 1) fits as an integer and 1.23 as 123 / 100, but 0.123
    // would need a division by 1000. 2^40 is too large for the integer form, yet its low mantissa
    // bits are zero, so the shortened double holds it.
    for (const Case& c : std::initializer_list<Case>{
             {0, true}, {1, true}, {-1, true}, {536870911, true}, {-536870912, true},
             {12.5, true}, {1.23, true}, {-0.05, true}, {123456.78, true}, {0.1, true},
             {1.0 / 3, false}, {3.14159265358979, false}, {1e300, false}, {0.123, false},
             {-0.0, true}, {std::ldexp(1.0, 40), true}, {536870912.5, false}, {1e15 + 1, false},
         }) {
        uint32_t rk = 0;
        EXPECT_EQ(biff8::EncodeRk(c.value, rk), c.rk) << c.value;
        if (c.rk) {
            const double back = biff8::DecodeRk(rk);
            // Bytes are compared because == treats -0.0 and 0.0 as equal and would miss a lost
            // sign.
            EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.value << " -> " << back;
        }
    }
}

}  // namespace
}  // namespace lgx::xls
