// The writers run dry for a check: every record formatted as the export
// formats it, every problem collected with its records, no file written; a
// preview receives the first records as the file would hold them.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "writers/dbf_writer.h"
#include "writers/txt_writer.h"
#include "writers/writer_test_db.h"
#include "writers/xls_writer.h"

namespace lgx {
namespace {

using lgx::test::TempDir;

std::string Pat(const std::string& params, const std::string& rootAttrs) {
    return "<BUHPATTERN NAME=\"Проба\" " + rootAttrs +
           "><Настройки/><ОбъектыВыгрузки><Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"1\"><Операция/>"
           "</Приход></ОбъектыВыгрузки><ПараметрыВыгрузки>" +
           params + "</ПараметрыВыгрузки></BUHPATTERN>";
}

class DryRunTest : public testing::WriterDb {
protected:
    // Runs the writer dry over OPS; the problems land in problems, the
    // preview's lines in preview.
    ExportOutcome RunDry(TPatternWriter& writer, const std::string& xml, size_t previewRecords = 0,
                         TDiagnostics* sink = nullptr) {
        TWriterDryRun dry;
        dry.Problems = sink ? sink : &problems;
        dry.PreviewRecords = previewRecords;
        if (previewRecords > 0) dry.Preview = [this](const std::string& line) { preview.push_back(line); };
        writer.SetDryRun(&dry);
        TIBCQueryEx& q = OpenData();
        return writer.Export(Pattern(xml), q, static_cast<int>(q.RecordCount()), out.dir(), "", {});
    }
    bool OutEmpty() const { return std::filesystem::is_empty(out.path()); }

    TempDir out;
    TDiagnostics problems{TDiagnostics::TMode::Collect};
    std::vector<std::string> preview;
};

const char* const kDbfFields =
    "<ТипФайла/><ФайлОпераций>"
    "<R FNAME=\"DOCNO\" FTYPE=\"ftString\" FSIZE=\"4\" FKEY=\"0\" FVALUE=\"[ДокНом]\"/>"
    "<R FNAME=\"NAME\" FTYPE=\"ftString\" FSIZE=\"10\" FKEY=\"0\" FVALUE=\"[Товар]\"/>"
    "<R FNAME=\"SUMMA\" FTYPE=\"ftBCD\" FSIZE=\"6\" FPRECISION=\"2\" FKEY=\"0\" FVALUE=\"[ПоЗакупке]\"/>"
    "</ФайлОпераций>";

TEST_F(DryRunTest, DbfCountsEveryFaultyRecordAndWritesNoFile) {
    AddRow(0, 1, "D1", "P1", "12345.67", "Йод");
    AddRow(0, 2, "D2", "P1", "99999.99", "Йод");
    AddRow(0, 3, "D3", "P1", "5", "«Йод»");
    AddRow(0, 4, "D4", "P1", "123456.78", "Йод");
    const TTextEncoder encoder;
    TBuhDbfWriter writer(types, encoder);
    RunDry(writer, Pat(kDbfFields, "FILENAME=\"out.dbf\""));
    EXPECT_TRUE(OutEmpty());
    ASSERT_EQ(problems.Problems().size(), 1u);
    const TProblem& sum = problems.Problems()[0];
    EXPECT_EQ(sum.Object, "Приход (OBJID 0)");
    EXPECT_EQ(sum.Field, "SUMMA");
    EXPECT_EQ(sum.Message, "Не определено значение для поля SUMMA. Проверьте схему выгрузки.");
    EXPECT_EQ(sum.Records, 3);
    ASSERT_EQ(sum.Samples.size(), 3u);
    EXPECT_EQ(sum.Samples[0].Record, "ДокНом D1 от 02.03.2024");
    EXPECT_EQ(sum.Samples[0].Value, "12345,67");
    EXPECT_EQ(sum.Samples[0].Detail, "Поле SUMMA N(6,2): число 12345.67 не помещается в 6 знаков");
    EXPECT_EQ(sum.Samples[2].Record, "ДокНом D4 от 05.03.2024");
    // The text 866 cannot hold is in the encoder's record, as an export's would be.
    ASSERT_EQ(encoder.Changes().Count(), 1);
    EXPECT_EQ(encoder.Changes().Samples()[0].Field, "NAME");
    EXPECT_EQ(encoder.Changes().Samples()[0].Value, "«Йод»");
    // The first record the table takes, as its file would hold it; the
    // preview ends the loop there.
    TDiagnostics early(TDiagnostics::TMode::Collect);
    TBuhDbfWriter previewWriter(types);
    RunDry(previewWriter, Pat(kDbfFields, "FILENAME=\"out.dbf\""), 1, &early);
    EXPECT_EQ(early.Problems().at(0).Records, 2);
    EXPECT_EQ(preview, (std::vector<std::string>{"Запись 1", "  DOCNO = D3", "  NAME = \"Йод\"", "  SUMMA = 5.00"}));

    // The export stops at the first of them.
    ExportOutcome o = ExportToDBF(Pattern(Pat(kDbfFields, "FILENAME=\"out.dbf\"")), OpenData(), 4, out.dir(), "");
    EXPECT_TRUE(o.Failed());
    EXPECT_NE(o.Message.find("DocNo=D1 : " + sum.Message), std::string::npos) << o.Message;
}

// A template that does not compile is one problem of the pattern with its
// place, not one per record.
TEST_F(DryRunTest, TxtReportsATemplateThatDoesNotCompileOnce) {
    for (int i = 1; i <= 3; ++i) AddRow(0, i, "D" + std::to_string(i), "P1", "1");
    TBuhTxtWriter writer(types);
    RunDry(writer, Pat("<Документы>[ДокНом];[ДокНомер]</Документы>", "FILENAME=\"out.txt\""));
    EXPECT_TRUE(OutEmpty());
    ASSERT_EQ(problems.Problems().size(), 1u);
    const TProblem& p = problems.Problems()[0];
    EXPECT_EQ(p.Object, "Приход (OBJID 0)");
    EXPECT_EQ(p.Field, "Документы");
    EXPECT_EQ(p.Records, 0);
    EXPECT_GT(p.Line, 0);
    EXPECT_GT(p.Column, 0);
    EXPECT_NE(p.Message.find("Неизвестный идентификатор: 'ДокНомер'"), std::string::npos);
}

// A conversion message quotes the value: the kind leaves it out, every
// record keeps its own text.
TEST_F(DryRunTest, XlsKindOfAValueThatIsNoDateLeavesTheValueOut) {
    for (int i = 1; i <= 4; ++i) AddRow(0, i, "D" + std::to_string(i), "P1", "1");
    TBuhXlsWriter writer(types);
    RunDry(writer, Pat("<Лист ПерваяСтрокаДанных=\"1\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"Л\"/><Колонки>"
                       "<Колонка COLNAME=\"Дата\" COLTYPE=\"ДАТА\" COLVALUE=\"[ДокНом]\"/></Колонки>",
                       "FILENAME=\"out.xls\""));
    EXPECT_TRUE(OutEmpty());
    ASSERT_EQ(problems.Problems().size(), 1u);
    const TProblem& p = problems.Problems()[0];
    EXPECT_EQ(p.Field, "Дата");
    EXPECT_EQ(p.Message, "'…' is not a valid date");
    EXPECT_EQ(p.Records, 4);
    EXPECT_EQ(p.Samples[1].Value, "D2");
    EXPECT_EQ(p.Samples[1].Detail, "'D2' is not a valid date");
}

}  // namespace
}  // namespace lgx
