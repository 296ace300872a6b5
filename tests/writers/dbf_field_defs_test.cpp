// The DBF pattern's field definitions checked through a diagnostics sink: the
// export stops at the first faulty field with the text it always raised, a
// check of the whole pattern receives every faulty field in one pass.
#include "writers/dbf_field_defs.h"

#include <gtest/gtest.h>

#include "pattern/pattern_document.h"

namespace lgx {
namespace {

class DbfFieldDefsTest : public ::testing::Test {
protected:
    TXmlNode FileOps(const std::string& fields) {
        doc.LoadFromUnicodeText("<ФайлОпераций>" + fields + "</ФайлОпераций>");
        return doc.Root();
    }
    TPatternDocument doc;
};

const char* const kFaultyFields =
    "<R FNAME=\"OK1\" FTYPE=\"ftString\" FSIZE=\"10\" FKEY=\"0\"/>"
    "<R FNAME=\"ABC\" FTYPE=\"ftMemo\" FSIZE=\"4\" FKEY=\"0\"/>"        // no such type
    "<R FNAME=\"F\" FTYPE=\"ftFloat\" FSIZE=\"5\" FKEY=\"0\"/>"         // not in a level 3 table
    "<R FNAME=\"SUM\" FTYPE=\"ftBCD\" FSIZE=\"12\" FKEY=\"1\"/>"        // no FPRECISION
    "<R FTYPE=\"ftString\" FSIZE=\"3\" FKEY=\"0\"/>"                    // no FNAME
    "<R FNAME=\"N\" FTYPE=\"ftSmallint\" FKEY=\"x\"/>"                  // FKEY not a number
    "<R FNAME=\"OK2\" FTYPE=\"ftBCD\" FSIZE=\"12\" FPRECISION=\"2\" FKEY=\"1\"/>";

TEST_F(DbfFieldDefsTest, CollectingSinkReceivesEveryFaultyFieldOfOnePattern) {
    TDiagnostics all(TDiagnostics::TMode::Collect);
    std::vector<TDbfPatternField> fields = ReadDbfFieldDefs(FileOps(kFaultyFields), 3, all);

    ASSERT_EQ(fields.size(), 2u);  // the sound ones, in pattern order
    EXPECT_EQ(fields[0].def.name, "OK1");
    EXPECT_EQ(fields[0].def.type, 'C');
    EXPECT_EQ(fields[0].def.length, 10);
    EXPECT_FALSE(fields[0].key);
    EXPECT_EQ(fields[1].def.name, "OK2");
    EXPECT_EQ(fields[1].def.type, 'N');
    EXPECT_EQ(fields[1].def.decimals, 2);
    EXPECT_TRUE(fields[1].key);

    struct Want {
        const char* field;
        const char* message;
    };
    const Want want[] = {
        {"ABC", "Неизвестный тип поля ABC"},
        {"F", "Недопустимый тип поля для выбранной версии DBF : ftFloat"},
        {"SUM", "Не найден атрибут FPRECISION"},
        {"#5", "Не найден атрибут FNAME"},
        {"N", "'x' is not a valid integer value"},
    };
    ASSERT_EQ(all.Problems().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const TProblem& p = all.Problems()[i];
        EXPECT_EQ(p.Object, "ФайлОпераций");
        EXPECT_EQ(p.Field, want[i].field);
        EXPECT_EQ(p.Message, want[i].message);
    }
}

TEST_F(DbfFieldDefsTest, StopAtFirstRaisesTheFirstFaultyFieldAsTheExportDoes) {
    TDiagnostics first;
    try {
        ReadDbfFieldDefs(FileOps(kFaultyFields), 3, first);
        FAIL() << "no error";
    } catch (const ELgxError& e) {
        EXPECT_STREQ(e.what(), "Неизвестный тип поля ABC");
    }
    EXPECT_FALSE(first.HasProblems());

    // A level 5 table takes ftFloat; the missing attribute is raised as the pattern's own error.
    try {
        ReadDbfFieldDefs(FileOps("<R FNAME=\"F\" FTYPE=\"ftFloat\" FSIZE=\"5\" FKEY=\"0\"/>"
                                 "<R FNAME=\"S\" FTYPE=\"ftString\" FKEY=\"0\"/>"),
                         5, first);
        FAIL() << "no error";
    } catch (const EPatternError& e) {
        EXPECT_STREQ(e.what(), "Не найден атрибут FSIZE");
    }
}

}  // namespace
}  // namespace lgx
