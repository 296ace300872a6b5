// The pattern document and its sections checked through a diagnostics sink:
// stop-at-first raises what loading and reading always raised, a collecting
// sink receives every problem with its place.
#include <gtest/gtest.h>

#include "pattern/pattern_document.h"
#include "pattern/pattern_sections.h"

namespace lgx {
namespace {

TEST(PatternDiagnostics, CollectingSinkReceivesEveryMissingSection) {
    TPatternDocument doc;
    doc.LoadFromUnicodeText("<BUHPATTERN NAME=\"Бухгалтерия\"><ПараметрыВыгрузки><Прочие/></ПараметрыВыгрузки>"
                            "</BUHPATTERN>");
    TDiagnostics all(TDiagnostics::TMode::Collect);
    TPatternSections s = ReadPatternSections(doc, all);
    ASSERT_EQ(all.Problems().size(), 2u);
    EXPECT_EQ(all.Problems()[0].Object, "Бухгалтерия");
    EXPECT_EQ(all.Problems()[0].Field, "Настройки");
    EXPECT_EQ(all.Problems()[0].Message, "Не найден узел Настройки");
    EXPECT_EQ(all.Problems()[1].Field, "ОбъектыВыгрузки");
    EXPECT_EQ(all.Problems()[1].Message, "Не найден узел ОбъектыВыгрузки");
    // What is there is read all the same.
    EXPECT_FALSE(s.params.IsNull());
    EXPECT_FALSE(s.other.IsNull());
    EXPECT_TRUE(s.objects.IsNull());

    // The export stops at the first, as it always did.
    try {
        ReadPatternSections(doc);
        FAIL() << "no error";
    } catch (const EPatternError& e) {
        EXPECT_STREQ(e.what(), "Не найден узел Настройки");
    }
}

TEST(PatternDiagnostics, WrongRootAndMalformedXmlAreReportedWithTheirPlace) {
    TPatternDocument doc;
    doc.LoadFromUnicodeText("<PRINTFORM/>");
    TDiagnostics all(TDiagnostics::TMode::Collect);
    ReadPatternSections(doc, all);
    ASSERT_EQ(all.Problems().size(), 1u);  // no section is looked for under another root
    EXPECT_EQ(all.Problems()[0].Object, "PRINTFORM");
    EXPECT_EQ(all.Problems()[0].Message, " Схема не предназначена для выгрузки данных в БП");

    const std::string bad = "<BUHPATTERN>\n  <Настройки>\n  </Настройки\n</BUHPATTERN>";
    TDiagnostics xml(TDiagnostics::TMode::Collect);
    doc.LoadFromUnicodeText(bad, xml);
    EXPECT_TRUE(doc.IsEmpty());
    ASSERT_EQ(xml.Problems().size(), 1u);
    const TProblem& p = xml.Problems()[0];
    // The parser notices the unclosed end tag at the next "<".
    EXPECT_EQ(p.Line, 4);
    EXPECT_EQ(p.Column, 1);
    EXPECT_NE(p.Message.find("(строка 4, позиция 1)"), std::string::npos) << p.Message;
    try {
        doc.LoadFromUnicodeText(bad);
        FAIL() << "no error";
    } catch (const EPatternError& e) {
        EXPECT_EQ(e.what(), p.Message);
        EXPECT_EQ(p.Message.rfind("Ошибка разбора XML : ", 0), 0u);
    }
}

}  // namespace
}  // namespace lgx
