#include "infra/text_encoder.h"

#include <gtest/gtest.h>

#include "infra/errors.h"

namespace lgx {
namespace {

// Text in and out of each code page (the byte of every character is the
// platform's table, tested there).
TEST(TextEncoder, EncodesAndDecodesEachCodePage) {
    struct Case {
        const char* utf8;
        CodePage cp;
        const char* bytes;
    };
    const Case cases[] = {
        {"Аптека №1 ёЁ", CodePage::Ansi1251, "\xC0\xEF\xF2\xE5\xEA\xE0 \xB9" "1 \xB8\xA8"},
        {"Аптека №1 ёЁ", CodePage::Oem866, "\x80\xAF\xE2\xA5\xAA\xA0 \xFC" "1 \xF1\xF0"},
        {"Аб 😀", CodePage::Utf8, "Аб 😀"},
    };
    for (const auto& c : cases) {
        const TTextEncoder e(c.cp);
        EXPECT_EQ(e.Encode(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(e.Decode(c.bytes), c.utf8) << c.utf8;
    }
}

// What a code page cannot hold, a bad UTF-8 sequence included, meets the
// policy: "?" in its place (one per bad sequence, the letter after it kept),
// or the text refused with its name in the message.
TEST(TextEncoder, CharactersTheCodePageCannotHoldMeetThePolicy) {
    struct Case {
        const char* what;
        std::string utf8;
        CodePage cp;
        std::string substituted;
    };
    const Case cases[] = {
        {"Chinese in 1251", "a\u4E2Db", CodePage::Ansi1251, "a?b"},
        {"cut sequence at the end", "a\xD0", CodePage::Ansi1251, "a?"},
        {"lead byte before a letter", "\xD0" "A", CodePage::Ansi1251, "?A"},
        {"lead byte before a letter, OEM", "\xD0" "A", CodePage::Oem866, "?A"},
        {"lead byte before a letter, UTF-8", "\xD0" "A", CodePage::Utf8, "?A"},
        {"cut three-byte sequence", "\xE2\x82" "A", CodePage::Ansi1251, "?A"},
        {"overlong zero", "\xC0\x80", CodePage::Ansi1251, "??"},
        {"surrogate in UTF-8", "x\xED\xA0\x80", CodePage::Utf8, "x???"},
        {"emoji", "\xF0\x9F\x98\x80", CodePage::Ansi1251, "?"},
        {"« in 866 (1251 only)", "«x»", CodePage::Oem866, "?x?"},
        {"═ in 866 (not in 1251)", "\u2550", CodePage::Oem866, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTextEncoder(c.cp).Encode(c.utf8), c.substituted) << c.what;
        const TTextEncoder stop(c.cp, TUnencodablePolicy::Stop);
        try {
            stop.Encode(c.utf8);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ELgxError& e) {
            EXPECT_EQ(e.what(), "Текст не представим в кодировке " + std::string(CodePageName(c.cp)) + " : " + c.utf8)
                << c.what;
        }
    }
    EXPECT_EQ(TTextEncoder(CodePage::Ansi1251, TUnencodablePolicy::Stop).Encode("Аптека №1"), "\xC0\xEF\xF2\xE5\xEA\xE0 \xB9" "1");
}

TEST(TextEncoder, WithPageKeepsThePolicy) {
    const TTextEncoder run(CodePage::Ansi1251, TUnencodablePolicy::Stop);
    const TTextEncoder oem = run.WithPage(CodePage::Oem866);
    EXPECT_EQ(oem.Page(), CodePage::Oem866);
    EXPECT_EQ(oem.Policy(), TUnencodablePolicy::Stop);
    EXPECT_THROW(oem.Encode("\u2550"), ELgxError);
}

// A field is filled with whole characters only; what lies beyond the room is
// not looked at, so it cannot stop the text either.
TEST(TextEncoder, EncodeIntoCutsAtWholeCharacters) {
    constexpr auto kStop = TUnencodablePolicy::Stop;
    struct Case {
        std::string utf8;
        CodePage cp;
        TUnencodablePolicy policy;
        size_t room;
        std::string bytes;
    };
    const Case cases[] = {
        {"Аптека", CodePage::Ansi1251, kStop, 3, "\xC0\xEF\xF2"},
        {"Аптека", CodePage::Oem866, kStop, 10, "\x80\xAF\xE2\xA5\xAA\xA0"},
        {"\xD0" "A", CodePage::Ansi1251, TUnencodablePolicy::Substitute, 2, "?A"},
        {"ab\u4E2D", CodePage::Ansi1251, kStop, 2, "ab"},
        {"a\u0401", CodePage::Utf8, kStop, 2, "a"},
        {"a\u0401", CodePage::Utf8, kStop, 3, "a\u0401"},
        {"x", CodePage::Ansi1251, kStop, 0, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        const size_t n = TTextEncoder(c.cp, c.policy).EncodeInto(c.utf8, out, c.room);
        EXPECT_EQ(std::string(out, n), c.bytes) << c.utf8 << " in " << c.room;
    }
}

}  // namespace
}  // namespace lgx
