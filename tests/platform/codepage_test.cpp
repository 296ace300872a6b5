#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace lgx {
namespace {

struct CodePageCase {
    const char* utf8;
    CodePage cp;
    const char* bytes;
};

const CodePageCase kCases[] = {
    {"abc 123", CodePage::Ansi1251, "abc 123"},
    {"А", CodePage::Ansi1251, "\xC0"},
    {"А", CodePage::Oem866, "\x80"},
    {"я", CodePage::Ansi1251, "\xFF"},
    {"я", CodePage::Oem866, "\xEF"},
    {"Ёё", CodePage::Ansi1251, "\xA8\xB8"},
    {"Ёё", CodePage::Oem866, "\xF0\xF1"},
    {"№", CodePage::Ansi1251, "\xB9"},
    {"\u00A0", CodePage::Ansi1251, "\xA0"},
};

TEST(CodePage, RoundTripsBothWays) {
    for (const auto& c : kCases) {
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.cp), c.bytes) << c.utf8;
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.cp), c.utf8) << c.utf8;
    }
}

TEST(CodePage, UnmappableAndBrokenInputBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCodePage("a\u4E2Db", CodePage::Ansi1251), "a?b");
    EXPECT_EQ(Utf8ToCodePage("a\xD0", CodePage::Ansi1251), "a?");
}

TEST(CodePage, AnsiToOemTranslatesCyrillic) {
    EXPECT_EQ(AnsiToOem("\xC0\xE1 z"), "\x80\xA1 z");
}

}  // namespace
}  // namespace lgx
