/*
 * Feeds rows of values into a TGroup, reads back the totals and their text, and checks the
 * conversion between Currency and text. Currency counts ten-thousandths, so 12345000 stands for
 * 1234,5.
 */
#include "pattern/expr/aggregates.h"

#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

TGroup Group(std::initializer_list<std::pair<const char*, const char*>> aggs) {
    TGroup g;
    // The two middle arguments give an empty second field and a starting value of 0.
    for (auto [name, type] : aggs) g.FAgrList.push_back(TAgregat{name, "", 0, type});
    return g;
}

struct AggCase {
    const char* type;
    std::vector<Currency> values;
    Currency result;
};

// Type names match exactly: lower-case "сумма" and "СРЕДНЕЕ" leave the value at 0.
const AggCase kAggregates[] = {
    {"СУММА", {50000, 30000, 70000}, 150000},
    {"СУММА", {12345, -2345}, 10000},
    {"МИН", {50000, 30000, 70000}, 0},  // values start at 0
    {"МИН", {50000, -30000, -10000}, -30000},
    {"МАКС", {50000, 30000, 70000}, 70000},
    {"МАКС", {-50000, -30000}, 0},
    {"СРЕДНЕЕ", {50000}, 0},
    {"сумма", {50000}, 0},
};

TEST(TGroup, AccumulatesByType) {
    for (const auto& c : kAggregates) {
        TGroup g = Group({{"A", c.type}});
        for (Currency v : c.values) g.DoAgregate({v});
        EXPECT_EQ(g.FAgrList[0].Value, c.result) << c.type;
    }
}

// Both a shorter and a longer list leave both sums untouched, rather than being applied in part.
TEST(TGroup, IgnoresAValueListOfAnotherLength) {
    TGroup g = Group({{"A", "СУММА"}, {"B", "СУММА"}});
    g.DoAgregate({10000});
    g.DoAgregate({10000, 20000, 30000});
    EXPECT_EQ(g.FAgrList[0].Value, 0);
    EXPECT_EQ(g.FAgrList[1].Value, 0);
    g.DoAgregate({10000, 20000});
    EXPECT_EQ(g.FAgrList[1].Value, 20000);
    // ClearArgList zeroes the values but keeps the entries, which are still indexed below.
    g.ClearArgList();
    EXPECT_EQ(g.FAgrList[0].Value, 0);
    EXPECT_EQ(g.FAgrList[1].Value, 0);
}

TEST(TGroup, SumOverflowIsAnError) {
    TGroup g = Group({{"A", "СУММА"}});
    g.DoAgregate({INT64_MAX});
    EXPECT_THROW(g.DoAgregate({1}), EOverflowError);
}

TEST(TGroup, WriteAgregateReplacesNamesInListOrder) {
    TGroup g = Group({{"Итог", "СУММА"}, {"ИтогНДС", "СУММА"}});
    g.DoAgregate({12345000, 100000});
    // the first name is replaced inside the second one as well
    EXPECT_EQ(g.WriteAgregate("Всего Итог, НДС ИтогНДС"), "Всего 1234,5, НДС 1234,5НДС");
    EXPECT_EQ(g.WriteAgregate(""), "");
}

struct CurrCase {
    Currency v;
    const char* text;
};

// At most 15 significant digits are written: 123456789012345,6789 has 19 and rounds up to
// 123456789012346.
const CurrCase kCurrency[] = {
    {12345000, "1234,5"}, {100000, "10"}, {0, "0"}, {-5, "-0,0005"},
    {123456789012345, "12345678901,2345"}, {1234567890123456789, "123456789012346"},
};

TEST(CurrToStr, WritesShortestFormWithProcessSeparator) {
    for (const auto& c : kCurrency) EXPECT_EQ(CurrToStr(c.v), c.text) << c.v;
    FormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = ".";
    EXPECT_EQ(CurrToStr(12345000), "1234.5");
}

TEST(StrToCurr, ConvertsToFourDecimals) {
    EXPECT_EQ(StrToCurr("12,5"), 125000);
    // Half of the smallest unit rounds away from zero: -0,5 ten-thousandths gives -1.
    EXPECT_EQ(StrToCurr("-0,00005"), -1);
    EXPECT_EQ(StrToCurr("7"), 70000);
    EXPECT_THROW(StrToCurr("1,234,5"), EConvertError);
    EXPECT_THROW(StrToCurr("abc"), EConvertError);
}

}  // namespace
}  // namespace lgx
