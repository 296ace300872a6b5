/*
 * Checks the pattern document from raw bytes to the sections an export uses: decoding by
 * byte-order mark or declaration, parsing, reading nodes and attributes, and collecting the
 * required sections. The fixture parses one sample document before each test, while the tests of
 * decoding and errors load small documents of their own. Failures are compared through the
 * exception text, so the wording and the positions in messages are part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <string>

#include "infra/format.h"
#include "pattern/pattern_document.h"
#include "pattern/pattern_sections.h"
#include "pattern/pattern_vocabulary.h"
#include "pattern/text_decode.h"
#include "infra/text_encoder.h"

namespace lgx {
namespace {

// Turns the outcome of a call into text so that one comparison covers both the throw and its
// message. A call that does not throw gives "<no error>", which matches none of the expected
// messages.
std::string Msg(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// Whitespace in this sample matters: the blank in РазделительДробнойЧасти and the line break with
// four blanks in Подвал are expected back unchanged. Reindenting the text breaks those checks.
const char* kPattern = R"(<?xml version="1.0" encoding="utf-8"?>
<BUHPATTERN NAME="Банк" VERSION="2" PATTERNTYPE="TXT формат">
  <Настройки ИнтервалРасчетаТО="10" НеПроверятьТО="нет" Пусто=""/>
  <ОбъектыВыгрузки>
    <Продажа OBJID="0" DOCTYPE="40" DEPSTR="1,2">
      <Операция Документ="ДА"/>
      <ИсключитьВозвраты>Да</ИсключитьВозвраты>
    </Продажа>
    <Приход OBJID="1" DOCTYPE="1" DEPSTR=""><Операция/></Приход>
  </ОбъектыВыгрузки>
  <ПараметрыВыгрузки>
    <Документы>[ДокНом];<![CDATA[<&>]]>;[Сумма]<!-- итог -->#</Документы>
    <РазделительДробнойЧасти> </РазделительДробнойЧасти>
    <Подвал>
    </Подвал>
    <Выгрузка>ftp</Выгрузка>
  </ПараметрыВыгрузки>
</BUHPATTERN>
)";

class PatternDoc : public ::testing::Test {
protected:
    // Parsing again for each test keeps an attribute added by one of them out of the others.
    void SetUp() override { doc.LoadFromBytes(kPattern); }
    TPatternDocument doc;
};

TEST_F(PatternDoc, ChildrenRequiredOptionalAndCaseSensitive) {
    TXmlNode root = doc.Root();
    EXPECT_EQ(root.Name(), "BUHPATTERN");
    EXPECT_EQ(root.NodeByNameEx("Настройки").Name(), "Настройки");
    // Names match by exact case. NodeByName answers a miss with a null node, while NodeByNameEx
    // throws and names the node it looked for.
    EXPECT_TRUE(root.NodeByName("настройки").IsNull());
    EXPECT_EQ(Msg([&] { root.NodeByNameEx("настройки"); }), "Не найден узел настройки");
    // A null element answers required reads with the same message.
    EXPECT_EQ(Msg([&] { root.NodeByName("Нет").NodeByNameEx("Группировка"); }), "Не найден узел Группировка");
    TXmlNode objs = root.NodeByNameEx(pv::kObjects);
    ASSERT_EQ(objs.ElementCount(), 2u);
    EXPECT_EQ(objs.Elements()[1].Name(), "Приход");
    EXPECT_EQ(objs.NodeByAttrValue("OBJID", "1").Name(), "Приход");
    EXPECT_TRUE(objs.NodeByAttrValue("OBJID", "2").IsNull());
}

TEST_F(PatternDoc, AttributesWithDefaults) {
    TXmlNode s = doc.Root().NodeByNameEx(pv::kSettings);
    EXPECT_EQ(s.ReadAttrIntDef(pv::kTovInterval), 10);
    EXPECT_EQ(s.ReadAttrStrDef(pv::kNotCheckTo), "нет");
    EXPECT_EQ(s.ReadAttrStrDef(pv::kDetailKkm), "Да");  // absent: the format's default
    EXPECT_EQ(s.ReadAttrStrDef("Пусто", "x"), "");     // present but empty is not absent
    EXPECT_TRUE(s.HasAttr("Пусто"));
    EXPECT_EQ(s.AttrByNameEx("ИнтервалРасчетаТО"), "10");
    EXPECT_EQ(Msg([&] { s.AttrByNameEx("DEPSTR"); }), "Не найден атрибут DEPSTR");
    EXPECT_EQ(s.ReadAttrIntDef("Нет", -1000), -1000);
    // The default stands in only for an absent attribute. An empty value is still converted and
    // fails, as "нет" does below.
    EXPECT_THROW(s.ReadAttrIntDef("Пусто", 0), EConvertError);
    EXPECT_EQ(Msg([&] { s.ReadAttrIntDef("НеПроверятьТО", 0); }), "'нет' is not a valid integer value");
}

TEST_F(PatternDoc, ElementTextAndSerialisedSubtree) {
    TXmlNode p = doc.Root().NodeByNameEx(pv::kParams);
    // Own text: text and CDATA joined, the comment left out.
    EXPECT_EQ(p.NodeByNameValue(pv::kDocuments), "[ДокНом];<&>;[Сумма]#");
    EXPECT_EQ(p.NodeByNameValue(pv::kDecimalSeparator), " ");
    // Text made only of whitespace is neither trimmed nor dropped.
    EXPECT_EQ(p.NodeByNameValue(pv::kFooter), "\n    ");
    EXPECT_EQ(p.NodeByNameValue(pv::kDelivery), "ftp");
    // The sample has no such node, and reading its value gives an empty text instead of an error.
    EXPECT_EQ(p.NodeByNameValue(pv::kGrouping), "");

    TPatternSections s = ReadPatternSections(doc);
    EXPECT_NE(s.objectsXml.find(pv::kExcludeReturnsMark), std::string::npos) << s.objectsXml;
    // rfind with start 0 can match only at the beginning, so this checks that the serialised text
    // starts with the section's own tag and carries no XML declaration.
    EXPECT_EQ(s.objectsXml.rfind("<ОбъектыВыгрузки>", 0), 0u);
    // Прочие is optional: without it the section is a null node and reading does not throw.
    EXPECT_TRUE(s.other.IsNull());
}

TEST_F(PatternDoc, AddedAttributeIsReadAndSerialised) {
    TXmlNode obj = doc.Root().NodeByNameEx(pv::kObjects).Elements()[0];
    obj.AddAttr(pv::kOperCode, "23");
    EXPECT_EQ(obj.ReadAttrIntDef(pv::kOperCode, 0), 23);
    EXPECT_NE(obj.WriteToString().find("КодОперацииВК=\"23\""), std::string::npos);
    // A new attribute goes after the existing ones, so it is the last pair.
    EXPECT_EQ(obj.Attributes().back(), (std::pair<std::string, std::string>{"КодОперацииВК", "23"}));
}

TEST(PatternDocument, DecodedByMarkOrDeclaration) {
    const std::string body = "<BUHPATTERN NAME=\"Сбыт\"/>";
    // The same name must come out of each encoding. The UTF-16 row passes its length, 2 bytes of
    // mark plus 25 units of 2 bytes, because a literal with zero bytes would otherwise end at the
    // first one.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"windows-1251", TTextEncoder(CodePage::Ansi1251).Encode("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + body)},
        {"WINDOWS-1251, single quotes",
         TTextEncoder(CodePage::Ansi1251).Encode("<?xml version='1.0' encoding='WINDOWS-1251' standalone='no'?>" + body)},
        {"utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>" + body},
        {"no declaration", body},
        {"UTF-8 mark", "\xEF\xBB\xBF" + body},
        {"UTF-16LE mark", std::string("\xFF\xFE<\0B\0U\0H\0P\0A\0T\0T\0E\0R\0N\0 \0N\0A\0M\0E\0=\0\"\0!\x04\x31\x04\x4B\x04\x42\x04\"\0/\0>\0", 52)},
    };
    for (const auto& c : cases) {
        TPatternDocument d;
        ASSERT_NO_THROW(d.LoadFromBytes(c.bytes)) << c.what;
        EXPECT_EQ(d.Root().ReadAttrStrDef("NAME", ""), "Сбыт") << c.what;
    }
}

// Text passed here is already Unicode. Applying the declared windows-1251 would decode the
// Cyrillic name a second time and garble it. The declaration itself is kept and written out again.
TEST(PatternDocument, UnicodeTextIgnoresTheDeclaredEightBitEncoding) {
    TPatternDocument d;
    d.LoadFromUnicodeText("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"no\"?><BUHPATTERN NAME=\"Сбыт\"/>");
    EXPECT_EQ(d.Root().ReadAttrStrDef("NAME", ""), "Сбыт");
    EXPECT_EQ(d.WriteToString().rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"", 0), 0u);
}

// Parser positions count characters from 1: in the second case the ">" is character 24, although Б
// takes two bytes. The UTF-8 error instead gives a byte offset from 0 that includes the mark, 3 +
// 3 = 6.
TEST(PatternDocument, MalformedTextStopsWithMessageAndPosition) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"<BUHPATTERN>\n  <Настройки>\n</BUHPATTERN>", "(строка 3, позиция 3)"},
        {"<BUHPATTERN NAME=\"Б\" Б=>", "(строка 1, позиция 24)"},
        {"", "No document element found"},
        {"\xEF\xBB\xBF<A>\xD0</A>", "Недопустимая последовательность UTF-8 в позиции 6"},
        {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><A/>", "Неподдерживаемая кодировка документа : koi8-r"},
    };
    for (const auto& c : cases) {
        TPatternDocument d;
        std::string m = Msg([&] { d.LoadFromBytes(c.text); });
        EXPECT_NE(m.find(c.expected), std::string::npos) << m;
        // A failed load leaves the document empty, not partly filled.
        EXPECT_TRUE(d.IsEmpty());
    }
    TPatternDocument d;
    // For mismatched tags the position is that of the name in the end tag: "<B></" takes five
    // characters, so A is at 6.
    EXPECT_EQ(Msg([&] { d.LoadFromBytes("<A>\n<B></A>"); }),
              "Ошибка разбора XML : Start-end tags mismatch (строка 2, позиция 6)");
}

// The root name is checked before the sections: <PATTERN/> lacks all of them but is reported for
// its root. The other rows each leave out one required section.
TEST(PatternSections, RootAndRequiredSections) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<PATTERN/>", " Схема не предназначена для выгрузки данных в БП"},
        {"<BUHPATTERN><ОбъектыВыгрузки/><ПараметрыВыгрузки/></BUHPATTERN>", "Не найден узел Настройки"},
        {"<BUHPATTERN><Настройки/><ПараметрыВыгрузки/></BUHPATTERN>", "Не найден узел ОбъектыВыгрузки"},
        {"<BUHPATTERN><Настройки/><ОбъектыВыгрузки/></BUHPATTERN>", "Не найден узел ПараметрыВыгрузки"},
    };
    for (const auto& c : cases) {
        TPatternDocument d;
        d.LoadFromBytes(c.text);
        EXPECT_EQ(Msg([&] { ReadPatternSections(d); }), c.expected);
    }
    TPatternDocument d;
    d.LoadFromBytes("<BUHPATTERN><Настройки/><ОбъектыВыгрузки/><ПараметрыВыгрузки><Прочие/></ПараметрыВыгрузки></BUHPATTERN>");
    EXPECT_EQ(ReadPatternSections(d).other.Name(), "Прочие");
    EXPECT_EQ(ReadPatternSections(d).objectsXml, "<ОбъектыВыгрузки/>");
}

// CRLF, a lone LF and a lone CR each end a line. A terminator at the end adds no further empty
// line, so "\n" gives one empty line and an empty text gives none.
TEST(TextDecode, LinesAndMarks) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
    // Joining writes CRLF after the last line too, so the result can be longer than the text that
    // was split.
    EXPECT_EQ(JoinTextLines({"a", "", "b"}), "a\r\n\r\nb\r\n");

    // The surrogate pair D83D DE00 must join into the single character U+1F600.
    EXPECT_EQ(DecodeUnicodeText(std::string("\xFE\xFF\x04\x10\xD8\x3D\xDE\x00", 8), TTextBom::Utf16BE), "А😀");
    // A low surrogate with no high one before it is an error at byte 2, right after the mark. The
    // next check expects the same offset for a single leftover byte that cannot form a unit.
    EXPECT_EQ(Msg([] { DecodeUnicodeText(std::string("\xFF\xFE\x00\xDC", 4), TTextBom::Utf16LE); }),
              "Недопустимая последовательность UTF-16 в позиции 2");
    EXPECT_EQ(Msg([] { DecodeUnicodeText(std::string("\xFF\xFE\x41", 3), TTextBom::Utf16LE); }),
              "Недопустимая последовательность UTF-16 в позиции 2");
}

}  // namespace
}  // namespace lgx
