/*
 * Checks the read-only side of the settings: strings, whole sections and currency values, with a
 * default or an exception when a value is absent or malformed. The fixture writes one small file
 * for each test, and a TIniReader bound to its PARAMS section reads from it. Calls ending in Ex
 * raise, and their exact Russian text is compared through MessageOf; the plain calls return the
 * caller's default.
 */
#include "infra/ini_reader.h"

#include <gtest/gtest.h>

#include "infra/errors.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

// Catches ELgxError alone, so another exception type escapes and fails the test; the marker text
// keeps "nothing thrown" apart from an empty message.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ELgxError& e) {
        return e.what();
    }
    return "<no exception>";
}

class IniReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = tmp_.Write("ZrvDB.ini",
                           "[Exe]\nExeSuffix=2\n[Log]\nLogRootDir=  /logs  \n"
                           "[PARAMS]\nT=12\nBad=1x\nEmpty=\nSum=12,5\nSum2=-3.14159\nSum3=abc\n");
    }
    test::TempDir tmp_;
    std::string path_;
};

TEST_F(IniReaderTest, ReadsTrimmedStringsAndDefaults) {
    TIniReader r(path_, "PARAMS");
    // The arguments are key, default, section; without a section the one given to the constructor
    // applies.
    EXPECT_EQ(r.ReadStr("LogRootDir", "", "Log"), "/logs");
    EXPECT_EQ(r.ReadStr("T"), "12");
    EXPECT_EQ(r.ReadStr("Nope", "def"), "def");
    EXPECT_EQ(r.ReadLines("Exe"), "ExeSuffix=2\r\n");
}

TEST_F(IniReaderTest, RaisesTheRussianMessages) {
    TIniReader r(path_, "PARAMS");
    // Empty is present in the file but has no value, and a required parameter counts that as
    // missing.
    EXPECT_EQ(MessageOf([&] { r.ReadStrEx("Empty"); }),
              "В файле ZrvDB.ini секция [PARAMS] отсутствует обязательный параметр Empty");
    EXPECT_EQ(MessageOf([&] { r.ReadStrEx("X", "Exe"); }),
              "В файле ZrvDB.ini секция [Exe] отсутствует обязательный параметр X");
    EXPECT_EQ(MessageOf([&] { r.ReadCurrEx("Sum3"); }),
              "В файле ZrvDB.ini секция [PARAMS] параметр Sum3 содержит неправильное значение \"abc\"");
    // The constructor itself raises for a missing file, and this message carries the full path,
    // unlike the bare file name above.
    EXPECT_EQ(MessageOf([&] { TIniReader bad(tmp_ / "missing.ini"); }),
              "Не найден файл настроек " + (tmp_ / "missing.ini"));
}

TEST_F(IniReaderTest, ReadsCurrencyWithEitherSeparator) {
    TIniReader r(path_, "PARAMS");
    EXPECT_EQ(r.ReadCurr("Sum", {}), (Decimal{125000, 4}));
    // Values are kept as a whole number of ten-thousandths: -3.14159 is -31415.9 of them and
    // rounds to -31416.
    EXPECT_EQ(r.ReadCurr("Sum2", {}), (Decimal{-31416, 4}));
    EXPECT_EQ(r.ReadCurr("Sum3", Decimal{7, 0}), (Decimal{7, 0}));
    EXPECT_EQ(r.ReadCurrEx("T"), (Decimal{120000, 4}));
}

TEST(ParseCurrency, Cases) {
    struct Case { const char* text; bool ok; int64_t mantissa; };
    // Halves round away from zero: -0,00005 is -0.5 ten-thousandths and gives -1, while 0.00004 is
    // 0.4 and gives 0. A missing whole part is accepted, but a space between digits is not.
    const Case cases[] = {
        {"0", true, 0},        {"1.5", true, 15000},   {"1,5", true, 15000},  {"+2", true, 20000},
        {"-0,00005", true, -1}, {"0.00004", true, 0},  {"1.2.3", false, 0},   {"", false, 0},
        {"-", false, 0},       {"1 000", false, 0},    {".5", true, 5000},
    };
    for (const auto& c : cases) {
        Decimal d;
        EXPECT_EQ(TryParseCurrency(c.text, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, (Decimal{c.mantissa, 4})) << c.text;
        }
    }
}

TEST_F(IniReaderTest, ClassReadStringFallsBackWhenTheFileIsMissing) {
    EXPECT_EQ(TIniReader::ReadString(path_, "Exe", "ExeSuffix", "d"), "2");
    EXPECT_EQ(TIniReader::ReadString(path_, "Exe", "Other", "d"), "d");
    EXPECT_EQ(TIniReader::ReadString(tmp_ / "none.ini", "Exe", "ExeSuffix", "d"), "d");
}

TEST(IniReaderNames, BareNameIsBesideTheExecutable) {
    EXPECT_EQ(TIniReader::FullName("ZrvDB.ini"), ExeDir() + "ZrvDB.ini");
    // A name that already has a folder part is returned unchanged, even a relative one.
    std::string withDir = std::string("sub") + kPathDelim + "a.ini";
    EXPECT_EQ(TIniReader::FullName(withDir), withDir);
    EXPECT_FALSE(TIniReader::IniFileExists("surely_missing_settings.ini"));
}

}  // namespace
}  // namespace lgx
