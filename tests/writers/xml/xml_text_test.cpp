#include "writers/xml/xml_text.h"

#include <gtest/gtest.h>

namespace lgx {
namespace {

TEST(XmlText, OnlyTheCharactersOfXml10AreAllowed) {
    for (char32_t c : {0x9u, 0xAu, 0xDu, 0x20u, 0x7Fu, 0xD7FFu, 0xE000u, 0xFFFDu, 0x10000u, 0x10FFFFu})
        EXPECT_TRUE(IsXml10Char(c)) << std::hex << static_cast<uint32_t>(c);
    for (char32_t c : {0x0u, 0x1u, 0x8u, 0xBu, 0xCu, 0xEu, 0x1Fu, 0xD800u, 0xDFFFu, 0xFFFEu, 0xFFFFu, 0x110000u})
        EXPECT_FALSE(IsXml10Char(c)) << std::hex << static_cast<uint32_t>(c);
}

// Each character XML 1.0 cannot hold becomes a blank, the rest stays; a
// changed value is named once per element and value, with its characters'
// codes (tabs and line breaks, which XML keeps, shown by code in the log too).
TEST(XmlText, ReplacedValuesAreBlankedAndNamedOnce) {
    struct Case {
        std::string element, value, clean;
    };
    const Case cases[] = {
        {"Наименование", "Аспирин", "Аспирин"},
        {"Наименование", "a\tb\r\nc", "a\tb\r\nc"},
        {"Наименование", std::string("a\x01" "b\0c", 5), "a b c"},
        {"Наименование", "x\x0B\x0C\x1F" "y\xEF\xBF\xBE", "x   y "},
        {"Наименование", std::string("a\x01" "b\0c", 5), "a b c"},  // again: named once
        {"Контрагент", std::string("a\x01" "b\0c", 5), "a b c"},    // in another element: named again
    };
    TXmlTexts texts("/out/doc.XML");
    for (const Case& c : cases) EXPECT_EQ(texts.Clean(c.element, c.value), c.clean) << c.value;
    EXPECT_EQ(texts.Count(), 3u);
    const std::string head = "Внимание! Символ, недопустимый в XML 1.0, заменён пробелом: документ /out/doc.XML, элемент ";
    EXPECT_EQ(texts.LogLines(), (std::vector<std::string>{
                                    head + "Наименование, значение \"a[U+0001]b[U+0000]c\"",
                                    head + "Наименование, значение \"x[U+000B][U+000C][U+001F]y[U+FFFE]\"",
                                    head + "Контрагент, значение \"a[U+0001]b[U+0000]c\"",
                                }));
}

TEST(XmlText, BeyondTheNamedValuesOneLineCountsTheRest) {
    TXmlTexts texts("d.xml");
    for (size_t i = 0; i < TXmlTexts::kMaxNamed + 5; ++i) texts.Clean("E", "v" + std::to_string(i) + "\x01");
    const std::vector<std::string> lines = texts.LogLines();
    ASSERT_EQ(lines.size(), TXmlTexts::kMaxNamed + 1);
    EXPECT_EQ(lines.back(), "Внимание! Символы, недопустимые в XML 1.0, заменены пробелом ещё в 5 значениях документа d.xml");
}

}  // namespace
}  // namespace lgx
