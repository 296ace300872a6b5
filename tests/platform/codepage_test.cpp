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

// Both directions: the bytes read back as the text, and the table gives the
// bytes of the text's characters (the encoder, infra/text_encoder.h, is
// tested with the same cases).
TEST(CodePage, RoundTripsBothWays) {
    for (const auto& c : kCases) {
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.cp), c.utf8) << c.utf8;
        const uint16_t* table = CodePageBytes(c.cp);
        std::string bytes;
        ForEachUtf8(c.utf8, [&](const Utf8Char& ch, size_t) {
            ASSERT_LT(ch.code, 0x10000u);
            ASSERT_NE(table[ch.code], 0) << c.utf8;
            bytes += static_cast<char>(table[ch.code] & 0xFF);
        });
        EXPECT_EQ(bytes, c.bytes) << c.utf8;
    }
}

TEST(CodePage, LacksCharactersOutsideTheCodePage) {
    EXPECT_EQ(CodePageBytes(CodePage::Ansi1251)[0x4E2D], 0);  // a Chinese character
    EXPECT_EQ(CodePageBytes(CodePage::Oem866)[0x00AB], 0);    // « is in 1251 only
    EXPECT_NE(CodePageBytes(CodePage::Oem866)[0x2550], 0);    // ═ is in 866 only
    EXPECT_EQ(CodePageBytes(CodePage::Ansi1251)[0x2550], 0);
    EXPECT_EQ(CodePageBytes(CodePage::Ansi1251)[kReplacementChar], 0);
}

TEST(CodePage, Utf8IsTakenAsItIs) {
    EXPECT_EQ(CodePageToUtf8("Аб\xD0", CodePage::Utf8), "Аб\xD0");
}

}  // namespace
}  // namespace lgx
