#include "infra/text_encoder.h"

#include <gtest/gtest.h>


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

// What a code page cannot hold becomes its nearest equivalent where there is
// one, and "?" where there is none or for a bad UTF-8 sequence (one per bad
// sequence, the letter after it kept); a character the code page has is kept,
// so "№" stays in both code pages and "«" stays in Windows-1251.
TEST(TextEncoder, CharactersTheCodePageCannotHoldBecomeTheirNearestEquivalent) {
    struct Case {
        const char* what;
        std::string utf8;
        CodePage cp;
        std::string bytes;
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
        {"quotes in 866", "«x» „y“ ”z”", CodePage::Oem866, "\"x\" \"y\" \"z\""},
        {"dashes and ellipsis in 866", "a–b—c…", CodePage::Oem866, "a-b-c..."},
        {"signs in 866", "Аспирин™ 5€ №7", CodePage::Oem866, "\x80\xE1\xAF\xA8\xE0\xA8\xAD" "TM 5EUR \xFC" "7"},
        {"held by 1251: kept", "«Аспирин™» 5€ №7 – …", CodePage::Ansi1251,
         "\xAB\xC0\xF1\xEF\xE8\xF0\xE8\xED\x99\xBB 5\x88 \xB9" "7 \x96 \x85"},
        {"not in 1251 either", "x≤y − 2×3 ½", CodePage::Ansi1251, "x<=y - 2x3 1/2"},
        {"Latin letters with marks", "Nestlé Ångström Łódź Œuvre", CodePage::Ansi1251, "Nestle Angstrom Lodz OEuvre"},
        {"Ukrainian І and Ґ in 866", "Іі Ґґ", CodePage::Oem866, "Ii \x83\xA3"},
        {"zero-width space dropped", "a\u200Bb", CodePage::Ansi1251, "ab"},
        {"no equivalent", "§ ═", CodePage::Oem866, "? ?"},
        {"UTF-8 keeps every character", "«x»™€…é", CodePage::Utf8, "«x»™€…é"},
    };
    for (const Case& c : cases) EXPECT_EQ(TTextEncoder(c.cp).Encode(c.utf8), c.bytes) << c.what;
}

// The record of changes: every value with a changed character counts once,
// with its field, record and the text as it was; the encoders made by
// WithPage share it; a text that needs no change leaves it alone.
TEST(TextEncoder, ChangedValuesAreRecordedOnceWithTheirPlace) {
    const TTextEncoder run;
    const TTextEncoder oem = run.WithPage(CodePage::Oem866);
    const TTextEncoder utf8 = run.WithPage(CodePage::Utf8);
    EXPECT_EQ(run.Encode("Аптека №1 «Центр»", {"NAME", 1}), "\xC0\xEF\xF2\xE5\xEA\xE0 \xB9" "1 \xAB\xD6\xE5\xED\xF2\xF0\xBB");
    EXPECT_EQ(utf8.Encode("™€", {"NAME", 1}), "™€");
    EXPECT_EQ(run.Changes().Count(), 0);

    oem.Encode("«Центр»™", {"NAME", 2});
    char field[4];
    run.EncodeInto("a\u2713bcdef", field, sizeof field, {"ADDR", 3});
    utf8.Encode("\xD0" "A", {"Наименование", 4});
    run.Encode("ok", {"NAME", 5});
    oem.Encode("x≠y");

    EXPECT_EQ(run.Changes().Count(), 4);
    ASSERT_EQ(run.Changes().Samples().size(), 4u);
    const TEncodingChange& first = run.Changes().Samples()[0];
    EXPECT_EQ(first.Page, CodePage::Oem866);
    EXPECT_EQ(first.Field, "NAME");
    EXPECT_EQ(first.Record, 2);
    EXPECT_EQ(first.Value, "«Центр»™");
    EXPECT_EQ(run.Changes().Samples()[1].Field, "ADDR");
    EXPECT_EQ(run.Changes().Samples()[2].Value, "\xD0" "A");
    EXPECT_EQ(run.Changes().Samples()[3].Field, "");
    EXPECT_EQ(run.Changes().Samples()[3].Record, 0);
    EXPECT_EQ(TTextEncoder().Changes().Count(), 0);  // a new encoder has a record of its own

    for (int i = 0; i < 20; ++i) oem.Encode("™");
    EXPECT_EQ(run.Changes().Count(), 24);
    EXPECT_EQ(run.Changes().Samples().size(), TEncodingChanges::kMaxSamples);
}

// The run's one warning line: the count and the first three samples, a bad
// sequence and a control character shown by their codes; none without changes.
TEST(TextEncoder, WarningLineNamesTheCountAndTheFirstThreeSamples) {
    const TTextEncoder run;
    EXPECT_EQ(EncodingChangesWarning(run.Changes()), "");
    const TTextEncoder oem = run.WithPage(CodePage::Oem866);
    oem.Encode("Аспирин™", {"NAME", 3});
    run.Encode("a\xD0\x01", {"CONTR", 5});
    oem.Encode("«x»", {"NAME", 7});
    oem.Encode("€", {"NAME", 8});
    EXPECT_EQ(EncodingChangesWarning(run.Changes()),
              "Внимание! Заменены символы, которых нет в кодировке файла (на ближайшие подобные или \"?\"): "
              "значений 4, первые: CP866 поле NAME запись 3 \"Аспирин™\"; Windows-1251 поле CONTR запись 5 "
              "\"a[0xD0][U+0001]\"; CP866 поле NAME запись 7 \"«x»\"");
}

// A field is filled with whole characters and whole equivalents only; what
// lies beyond the room is neither written nor counted as changed.
TEST(TextEncoder, EncodeIntoCutsAtWholeCharacters) {
    struct Case {
        std::string utf8;
        CodePage cp;
        size_t room;
        std::string bytes;
        int64_t changed;
    };
    const Case cases[] = {
        {"Аптека", CodePage::Ansi1251, 3, "\xC0\xEF\xF2", 0},
        {"Аптека", CodePage::Oem866, 10, "\x80\xAF\xE2\xA5\xAA\xA0", 0},
        {"\xD0" "A", CodePage::Ansi1251, 2, "?A", 1},
        {"ab\u4E2D", CodePage::Ansi1251, 2, "ab", 0},
        {"ab\u4E2D", CodePage::Ansi1251, 3, "ab?", 1},
        {"a™", CodePage::Oem866, 2, "a", 0},
        {"a™", CodePage::Oem866, 3, "aTM", 1},
        {"a\u0401", CodePage::Utf8, 2, "a", 0},
        {"a\u0401", CodePage::Utf8, 3, "a\u0401", 0},
        {"x", CodePage::Ansi1251, 0, "", 0},
    };
    for (const Case& c : cases) {
        char out[16];
        const TTextEncoder e(c.cp);
        const size_t n = e.EncodeInto(c.utf8, out, c.room);
        EXPECT_EQ(std::string(out, n), c.bytes) << c.utf8 << " in " << c.room;
        EXPECT_EQ(e.Changes().Count(), c.changed) << c.utf8 << " in " << c.room;
    }
}

}  // namespace
}  // namespace lgx
