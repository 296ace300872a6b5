/*
 * Runs DBF exports end to end on a test database and judges them by the message returned, the raw
 * bytes of the table, the table as dbfread sees it and the names left in the output folder. A
 * typical test adds rows, builds pattern XML with Pat and Field, passes it through Run and
 * compares the result with ReadBack or Bytes. Rows go in before the first Run, because Run keeps
 * using a query that is already open. Export failures are expected as message text, with the
 * record's context in front once there is a record. Runs within one test share the output folder,
 * so a later export meets the file of an earlier one.
 */
#include "writers/dbf_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_output.h"
#include "support/temp_dir.h"
#include "writers/writer_test_db.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

// A pattern with one export object (OBJID 0), the table type and the fields.
std::string Pat(const std::string& fields, const std::string& fileType = "<ТипФайла/>",
                const std::string& oper = "<Операция/>", const std::string& rootAttrs = "FILENAME=\"out.dbf\"") {
    // The arguments are pasted in as raw XML, so the caller must pass well-formed fragments. An
    // empty fileType leaves the ТипФайла node out altogether, which differs from the default empty
    // node that stands for a level 3 table.
    return "<BUHPATTERN " + rootAttrs +
           "><Настройки/><ОбъектыВыгрузки><Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"1\">" + oper +
           "</Приход></ОбъектыВыгрузки><ПараметрыВыгрузки>" + fileType + "<ФайлОпераций>" + fields +
           "</ФайлОпераций></ПараметрыВыгрузки></BUHPATTERN>";
}

// One field definition; value rows are named R.
std::string Field(const std::string& elem, const std::string& name, const std::string& type, const std::string& size,
                  const std::string& value = "", const std::string& extra = "FKEY=\"0\"") {
    // The element name matters: "R" both defines a field and supplies its value, while any other
    // name, such as "F", just defines it. An empty size or value omits the attribute instead of
    // writing it empty. Passing extra replaces the default, so a caller adding FPRECISION must
    // repeat FKEY.
    std::string s = "<" + elem + " FNAME=\"" + name + "\" FTYPE=\"" + type + "\"";
    if (!size.empty()) s += " FSIZE=\"" + size + "\"";
    if (!value.empty()) s += " FVALUE=\"" + value + "\"";
    return s + " " + extra + "/>";
}

// The table as python3-dbfread reads it: "name type length decimals" per field,
// then one "v1|v2|..." line per record.
std::vector<std::string> ReadBack(const std::string& path, const char* encoding = "cp866") {
    // The script lies next to the table in the output folder, where OutNames would list it, hence
    // its removal below.
    const std::string script = path + ".py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python starts. Strict decoding makes a byte foreign to the given
    // code page an error instead of a silent substitute. Text loses its trailing padding, and a
    // number keeps Python's form: -3.00 in the file prints as -3.0.
    std::ofstream(script) << R"(
import sys, datetime, dbfread
t = dbfread.DBF(sys.argv[1], encoding=sys.argv[2], char_decode_errors='strict')
for f in t.fields:
    print('%s %s %d %d' % (f.name, f.type, f.length, f.decimal_count))
def fmt(v):
    if v is None: return 'None'
    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()
    if isinstance(v, str): return v.rstrip()
    return str(v)
for r in t:
    print('|'.join(fmt(v) for v in r.values()))
)";
    // Standard error is merged in, so a Python traceback shows up in the compared lines and
    // explains the failure. The single quotes guard spaces in the paths but would not survive a
    // quote inside one.
    std::vector<std::string> lines =
        ::lgx::test::CommandOutputLines("/usr/bin/python3 '" + script + "' '" + path + "' " + encoding + " 2>&1");
    std::remove(script.c_str());
    return lines;
}

// Inside lgx the plain testing:: prefix finds the project's own namespace, so GoogleTest names
// here need the leading :: to resolve.
class DbfWriterTest : public testing::WriterDb {
protected:
    // Reuses the open query if there is one, which lets a test prepare a special one first, as the
    // broken UTF-8 test does. The query's record count becomes the total that the progress
    // callback reports. The message is returned and the output name is kept in fileName_ for tests
    // that check it.
    std::string Run(const std::string& xml, std::string fileName = "", const TExportProgressEvent& progress = {}) {
        TIBCQueryEx& q = qrData ? *qrData : OpenData();
        ExportOutcome o = ExportToDBF(Pattern(xml), q, static_cast<int>(q.RecordCount()), out.dir(), fileName, progress);
        fileName_ = o.OutputName;
        return o.Message;
    }
    std::string Path(const std::string& name = "out.dbf") { return out / name; }
    std::string Bytes(const std::string& name = "out.dbf") { return ReadFileText(out / name); }
    std::string Success(const std::string& name = "out.dbf") { return "Файл сформирован успешно " + (out / name); }
    // Every name in the output folder, hidden ones included.
    std::vector<std::string> OutNames() const {
        // Directory iteration has no defined order, so the names are sorted to make comparisons
        // stable.
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(out.dir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir out;
    std::string fileName_;
};

// Context of a row added as document 1, "D1". It precedes table creation errors too, as soon as
// the query has a row.
constexpr const char* kCtx = "Ошибка : Строка Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : ";

// Covers the whole path for two rows. SUMMA shows a fraction and a negative number in a
// two-decimal field, and NUM is a constant whose declared size 5 does not reach the table, where
// it reads back as N 1 0.
TEST_F(DbfWriterTest, SmallExportReadsBackInCodePage866) {
    AddRow(0, 1, "D1", "P1", "12.5", "Анальгин");
    AddRow(0, 2, "D2", "P2", "-3", "Йод");
    std::string fields = Field("R", "DOCNO", "ftString", "10", "[ДокНом]") +
                         Field("R", "NAME", "ftString", "20", "[Товар]") +
                         Field("R", "SUMMA", "ftBCD", "10", "[ПоЗакупке]", "FPRECISION=\"2\" FKEY=\"0\"") +
                         Field("R", "NUM", "ftSmallint", "5", "7");
    std::vector<std::string> calls;
    auto progress = [&](int total, int pos, const std::string& step) {
        calls.push_back(std::to_string(total) + "/" + std::to_string(pos) + "/" + step);
    };
    EXPECT_EQ(Run(Pat(fields), "", progress), Success());
    EXPECT_EQ(fileName_, Path());
    // One call per record, as total/position/step.
    EXPECT_EQ(calls, (std::vector<std::string>{"2/1/100", "2/2/100"}));
    EXPECT_EQ(ReadBack(Path()), (std::vector<std::string>{"DOCNO C 10 0", "NAME C 20 0", "SUMMA N 10 2", "NUM N 1 0",
                                                          "D1|Анальгин|12.5|7", "D2|Йод|-3.0|7"}));
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes[0], '\x03');                // dBase III
    EXPECT_EQ(bytes.back(), '\x1A');            // end marker
    EXPECT_NE(bytes.find("\x80\xAD\xA0\xAB\xEC\xA3\xA8\xAD"), std::string::npos);  // "Анальгин" in 866
}

// Characters the table's code page lacks become their nearest equivalent,
// "?" where there is none, and a character the code page has is kept ("№" in
// both, "«" and "™" in Windows-1251); the run's encoder records every changed
// value with its field and record.
TEST_F(DbfWriterTest, CharactersTheCodePageLacksBecomeTheirNearestEquivalent) {
    // Row 1 holds characters that 866 lacks but 1251 has, row 2 holds some that both lack, and row
    // 3 needs no change. That gives two changed values in 866 and one in 1251.
    AddRow(0, 1, "D1", "P1", "1", "«Аспирин™» – №5 €…");
    AddRow(0, 2, "D2", "P2", "1", "Nestlé ≤ 2×3 ✓");
    AddRow(0, 3, "D3", "P3", "1", "Йод");
    const std::string fields = Field("R", "NAME", "ftString", "30", "[Товар]");
    struct Case {
        const char* fileType;
        const char* encoding;
        std::vector<std::string> records;
        int64_t changed;
    };
    const Case cases[] = {
        {"<ТипФайла/>", "cp866", {"\"АспиринTM\" - №5 EUR...", "Nestle <= 2x3 ?", "Йод"}, 2},
        {"<ТипФайла LANGUAGE=\"201\"/>", "cp1251", {"«Аспирин™» – №5 €…", "Nestle <= 2x3 ?", "Йод"}, 1},
    };
    for (const Case& c : cases) {
        // A new encoder for each case keeps the counts apart. Run takes no encoder, so the export
        // is called directly.
        const TTextEncoder run;
        TIBCQueryEx& q = qrData ? *qrData : OpenData();
        const ExportOutcome o = ExportToDBF(Pattern(Pat(fields, c.fileType)), q, 3, out.dir(), "", {}, run);
        ASSERT_EQ(o.Message, Success()) << c.encoding;
        std::vector<std::string> expected = {"NAME C 30 0"};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(ReadBack(Path(), c.encoding), expected) << c.encoding;
        EXPECT_EQ(run.Changes().Count(), c.changed) << c.encoding;
        ASSERT_FALSE(run.Changes().Samples().empty()) << c.encoding;
        // In both cases the last change comes from row 2, so Record counts from 1. Value holds the
        // text before replacement, which lets a user find it in the source data.
        const TEncodingChange& last = run.Changes().Samples().back();
        EXPECT_EQ(last.Field, "NAME");
        EXPECT_EQ(last.Record, 2);
        EXPECT_EQ(last.Value, "Nestlé ≤ 2×3 ✓");
    }
}

// A value with the bytes D0 41 (a lead byte without its continuation, then
// "A"): the bad sequence becomes one "?" and the "A" stays, in 866 and 1251.
TEST_F(DbfWriterTest, BadUtf8SequenceKeepsTheLetterAfterIt) {
    AddRow(0, 1, "D1", "P1", "1");
    // Must come before Run, which would otherwise open the ordinary query.
    OpenDataWithBrokenMedName();
    const std::string fields = Field("R", "NAME", "ftString", "5", "[Товар]Я");
    EXPECT_EQ(Run(Pat(fields)), Success());
    EXPECT_EQ(ReadBack(Path()), (std::vector<std::string>{"NAME C 5 0", "?AЯ"}));
    // Traces the whole record: the deletion flag, "?A", Я as 9F in 866, two blanks padding the
    // field to 5, then the end marker.
    EXPECT_NE(Bytes().find(" ?A\x9F  \x1A"), std::string::npos);
    EXPECT_EQ(Run(Pat(fields, "<ТипФайла LANGUAGE=\"201\"/>")), Success());
    EXPECT_EQ(ReadBack(Path(), "cp1251"), (std::vector<std::string>{"NAME C 5 0", "?AЯ"}));
}

TEST_F(DbfWriterTest, Language201WritesWindows1251) {
    AddRow(0, 1, "D1", "P1", "1", "Йод");
    EXPECT_EQ(Run(Pat(Field("R", "NAME", "ftString", "5", "[Товар]"), "<ТипФайла LANGUAGE=\"201\"/>")), Success());
    EXPECT_EQ(ReadBack(Path(), "cp1251"), (std::vector<std::string>{"NAME C 5 0", "Йод"}));
}

// EMPTY gets an empty value from a nested row, while LAST and ND have no value at all. The nested
// row sits inside LAST because a direct child of the field list would be read as a definition.
TEST_F(DbfWriterTest, FieldWithoutValueRowStaysBlank) {
    AddRow(0, 1, "D1", "P1", "1");
    // Value rows at any depth below the field list count; "F" is a field only.
    std::string fields = Field("R", "DOCNO", "ftString", "4", "[ДокНом]") + Field("F", "EMPTY", "ftString", "3") +
                         "<R FNAME=\"LAST\" FTYPE=\"ftString\" FSIZE=\"2\" FKEY=\"0\">"
                         "<Группа><R FNAME=\"EMPTY\" FVALUE=\"\"/></Группа></R>" +
                         Field("R", "ND", "ftBCD", "6", "", "FPRECISION=\"1\" FKEY=\"0\"");
    EXPECT_EQ(Run(Pat(fields)), Success());
    const std::string bytes = Bytes();
    // 32 header bytes and the two bytes 0D 1A, then four 32-byte descriptors: 162 in all. The
    // record adds a deletion flag and 4 + 3 + 2 + 6 bytes, and the end marker makes 179.
    const size_t header = 34 + 4 * 32;
    ASSERT_EQ(bytes.size(), header + 1 + 4 + 3 + 2 + 6 + 1);
    // ND must be blanks, not a zero, so that a reader can tell a missing number from 0.
    EXPECT_EQ(bytes.substr(header, 16), " D1  " "   " "  " "      ");
}

TEST_F(DbfWriterTest, LevelChoosesTheVersionAndTheAllowedTypes) {
    AddRow(0, 1, "D1", "P1", "1");
    // LEVEL 5 is dBase IV: F is allowed, 32-byte descriptors, version byte 3.
    EXPECT_EQ(Run(Pat(Field("R", "AMOUNT", "ftFloat", "8", "[ПоЗакупке]"), "<ТипФайла LEVEL=\"5\"/>")), Success());
    std::string bytes = Bytes();
    EXPECT_EQ(bytes[0], '\x03');
    EXPECT_EQ(bytes.substr(8, 2), std::string("\x42\x00", 2));  // header length 34 + 32
    // The type byte follows the 11-byte name in the first descriptor, which starts at 32.
    EXPECT_EQ(bytes.substr(32 + 11, 1), "F");
    EXPECT_EQ(ReadBack(Path()).back(), "1.0");
    // LEVEL 7 is dBase 7 and allows I and @.
    EXPECT_EQ(Run(Pat(Field("R", "ID", "ftInteger", "4", "[ДокНом]x", "FKEY=\"0\"") , "<ТипФайла LEVEL=\"7\"/>")),
              std::string(kCtx) + "Не определено значение для поля ID. Проверьте схему выгрузки.");
    // The run above failed because "D1x" is no integer; the plain 41 is accepted.
    EXPECT_EQ(Run(Pat(Field("R", "ID", "ftInteger", "4", "41"), "<ТипФайла LEVEL=\"7\"/>")), Success());
    bytes = Bytes();
    EXPECT_EQ(bytes[0], '\x04');
    // The offset is the 68-byte dBase 7 header, one 48-byte descriptor, the two bytes 0D 1A and
    // the deletion flag. Integers are stored high byte first with the sign bit flipped, so 41 (hex
    // 29) becomes 80 00 00 29.
    EXPECT_EQ(bytes.substr(68 + 48 + 2 + 1, 4), std::string("\x80\x00\x00\x29", 4));
}

struct CreateCase {
    const char* name;
    const char* fileType;
    const char* fields;
    const char* rootAttrs;
    const char* message;  // after the record context
};

// Adds the parameter through WithParamInterface because DbfWriterTest already is a fixture;
// TestWithParam would bring in a second Test base.
class DbfCreateFailureTest : public DbfWriterTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(DbfCreateFailureTest, FailsBeforeAnyRecord) {
    const CreateCase& c = GetParam();
    // One row is enough to give the message its record context, which the expected text relies on.
    AddRow(0, 1, "D1", "P1", "1");
    std::string xml = Pat(c.fields, c.fileType, "<Операция/>", c.rootAttrs);
    EXPECT_EQ(Run(xml), std::string(kCtx) + c.message);
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

// The case name becomes part of the test name, so it must be unique and limited to letters, digits
// and underscores. In NoFileName the attribute is present, but "(),"  yields no usable name.
// NoFileType passes an empty string so that Pat omits the node.
INSTANTIATE_TEST_SUITE_P(
    Creation, DbfCreateFailureTest,
    ::testing::Values(
        CreateCase{"Level3Float", "<ТипФайла/>", "<R FNAME=\"A\" FTYPE=\"ftFloat\" FSIZE=\"5\" FKEY=\"0\"/>",
                   "FILENAME=\"out.dbf\"",
                   "Создание Dbf файла : Недопустимый тип поля для выбранной версии DBF : ftFloat"},
        CreateCase{"Level5Integer", "<ТипФайла LEVEL=\"5\"/>",
                   "<R FNAME=\"A\" FTYPE=\"ftInteger\" FSIZE=\"4\" FKEY=\"0\"/>", "FILENAME=\"out.dbf\"",
                   "Создание Dbf файла : Недопустимый тип поля для выбранной версии DBF : ftInteger"},
        CreateCase{"Level5DateTime", "<ТипФайла LEVEL=\"5\"/>",
                   "<R FNAME=\"A\" FTYPE=\"ftDateTime\" FSIZE=\"8\" FKEY=\"0\"/>", "FILENAME=\"out.dbf\"",
                   "Создание Dbf файла : Недопустимый тип поля для выбранной версии DBF : ftDateTime"},
        CreateCase{"UnknownType", "<ТипФайла/>", "<R FNAME=\"ABC\" FTYPE=\"ftMemo\" FSIZE=\"4\" FKEY=\"0\"/>",
                   "FILENAME=\"out.dbf\"", "Создание Dbf файла : Неизвестный тип поля ABC"},
        CreateCase{"MissingSize", "<ТипФайла/>", "<R FNAME=\"A\" FTYPE=\"ftString\" FKEY=\"0\"/>",
                   "FILENAME=\"out.dbf\"", "Создание Dbf файла : Не найден атрибут FSIZE"},
        CreateCase{"MissingKey", "<ТипФайла/>", "<R FNAME=\"A\" FTYPE=\"ftString\" FSIZE=\"3\"/>",
                   "FILENAME=\"out.dbf\"", "Создание Dbf файла : Не найден атрибут FKEY"},
        CreateCase{"NoFileName", "<ТипФайла/>", "<R FNAME=\"A\" FTYPE=\"ftString\" FSIZE=\"3\" FKEY=\"0\"/>",
                   "FILENAME=\"(),\"", "Создание Dbf файла : Не указан файл для выгрузки данных"},
        CreateCase{"NoFileType", "", "<R FNAME=\"A\" FTYPE=\"ftString\" FSIZE=\"3\" FKEY=\"0\"/>",
                   "FILENAME=\"out.dbf\"", "Создание Dbf файла : Не найден узел ТипФайла"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pat always writes the field list, so the empty pair is cut out of the finished text. The search
// must match that text exactly; if it did not, replace would throw.
TEST_F(DbfWriterTest, MissingFieldListIsNamedInQuotes) {
    std::string xml = Pat("");
    xml.replace(xml.find("<ФайлОпераций>"), std::string("<ФайлОпераций></ФайлОпераций>").size(), "");
    // Without records there is no record to name.
    EXPECT_EQ(Run(xml), "Ошибка : Создание Dbf файла : Не найден узел \"ФайлОпераций\"");
}

// A is defined by an "F" element, so the table has a field but nothing supplies a value. The
// folder listing includes hidden names, so a leftover temporary would fail the test as well.
TEST_F(DbfWriterTest, NoValueRowsFailsAndLeavesNoTable) {
    AddRow(0, 1, "D1", "P1", "1");
    EXPECT_EQ(Run(Pat(Field("F", "A", "ftString", "3"))), std::string(kCtx) + "Не задано ни одного поля для выгрузки");
    EXPECT_TRUE(OutNames().empty());  // the table begun is dropped
}

// The amount 6 is split by rate into 1.5, 0 and 4.5. SUMMA is the key, so the middle part is
// dropped, while the rate 0 survives because RATE is not a key. The same amount is written with a
// point in a numeric field and with a comma in text.
TEST_F(DbfWriterTest, VatSplitDropsTheRateWhoseKeyIsZero) {
    AddRow(0, 1, "D1", "P1", "6", "", "1.5", "0", "4.5");
    std::string fields = Field("R", "RATE", "ftBCD", "2", "[СтавкаНДС]", "FPRECISION=\"0\" FKEY=\"0\"") +
                         Field("R", "SUMMA", "ftBCD", "8", "[ПоЗакупке]", "FPRECISION=\"2\" FKEY=\"1\"") +
                         Field("R", "TEXT", "ftString", "12", "[СтавкаНДС]:[ПоЗакупке]");
    EXPECT_EQ(Run(Pat(fields, "<ТипФайла/>", "<Операция ДелитьОперациюПоНДС=\"ДА\"/>")), Success());
    EXPECT_EQ(ReadBack(Path()), (std::vector<std::string>{"RATE N 2 0", "SUMMA N 8 2", "TEXT C 12 0", "0|1.5|0:1,5",
                                                          "20|4.5|20:4,5"}));
}

// D1 and D3 go because SUMMA is zero; for D3 the filled key NAME does not save the record. D2
// stays although its key NAME is blank, since a blank is not a zero amount.
TEST_F(DbfWriterTest, KeyFieldDropsZeroAmountsButNotBlanks) {
    AddRow(0, 1, "D1", "P1", "0");
    AddRow(0, 2, "D2", "P1", "2");
    AddRow(0, 3, "D3", "P1", "0", "x");
    // The key is evaluated before TAIL, which is not reached for a dropped record.
    std::string fields = Field("R", "DOCNO", "ftString", "4", "[ДокНом]") +
                         Field("R", "SUMMA", "ftBCD", "8", "[ПоЗакупке]", "FPRECISION=\"2\" FKEY=\"1\"") +
                         Field("R", "NAME", "ftString", "4", "[Товар]", "FKEY=\"1\"");
    EXPECT_EQ(Run(Pat(fields)), Success());
    EXPECT_EQ(ReadBack(Path()), (std::vector<std::string>{"DOCNO C 4 0", "SUMMA N 8 2", "NAME C 4 0", "D2|2.0|"}));
}

// NUM evaluates to "0" for the first row, whose name is empty, and to "abc0" for the second. The
// export therefore fails after one good record, when there is already something to clean up. The
// old file must survive byte for byte, so the new table may take its name only on success.
TEST_F(DbfWriterTest, FailurePartWayLeavesThePreviousFileAndNoTemporary) {
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "1", "abc");
    const std::string good = std::string("previous good table");
    out.Write("out.dbf", good);
    std::string fields = Field("R", "DOCNO", "ftString", "4", "[ДокНом]") + Field("R", "NUM", "ftBCD", "6", "[Товар]0",
                                                                                 "FPRECISION=\"1\" FKEY=\"0\"");
    EXPECT_EQ(Run(Pat(fields)), "Ошибка : Строка Doctype=1 DocDate=03.03.2024 Doc_ID=2 DocNo=D2 : "
                                "Не определено значение для поля NUM. Проверьте схему выгрузки.");
    EXPECT_EQ(Bytes(), good);
    EXPECT_EQ(OutNames(), std::vector<std::string>{"out.dbf"});
}

TEST_F(DbfWriterTest, RecordFailures) {
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "1");
    // A value row naming a field the table lacks.
    EXPECT_EQ(Run(Pat(Field("R", "A", "ftString", "3", "x") + "<Г><R FNAME=\"B\" FVALUE=\"y\"/></Г>")),
              std::string(kCtx) + "Создание Dbf файла : Не найден атрибут FNAME");
    // Here the stray row is nested inside the sound definition of C, so the table can be created
    // and the unknown field B surfaces only when values are filled in. Directly under the list, as
    // above, the wrapper itself is taken for a definition without FNAME.
    EXPECT_EQ(Run(Pat(Field("R", "A", "ftString", "3", "x") + "<R FNAME=\"C\" FTYPE=\"ftString\" FSIZE=\"3\" FKEY=\"0\"><R FNAME=\"B\" FVALUE=\"y\"/></R>")),
              std::string(kCtx) + "В структуре файла не найдено поле B");
    EXPECT_TRUE(OutNames().empty());
    // An unknown export object.
    std::string xml = Pat(Field("R", "A", "ftString", "3", "x"));
    // The 9 is the length of OBJID="0". The row still belongs to object 0, which the pattern then
    // no longer offers.
    xml.replace(xml.find("OBJID=\"0\""), 9, "OBJID=\"9\"");
    EXPECT_EQ(Run(xml), std::string(kCtx) + "Не найден объект выгрузки : 0");
}

TEST_F(DbfWriterTest, TotalRowTakesTheTotalsOperationId) {
    AddRow(0, 1, "D1", "P1", "1");
    // Turns the row into a totals row before Run opens the query, so the identifier comes from
    // ДокументИтогиИд instead of ИдОперации.
    Exec("update OPS set DOC_TOTAL = 2");
    std::string fields = Field("R", "OPID", "ftString", "10", "[ОперацияИД]");
    EXPECT_EQ(Run(Pat(fields, "<ТипФайла/>", "<Операция ИдОперации=\"OP\" ДокументИтогиИд=\"TOT\"/>")), Success());
    EXPECT_EQ(ReadBack(Path()).back(), "TOT");
}

TEST_F(DbfWriterTest, GivenFileNameAndExistingFileReplaced) {
    AddRow(0, 1, "D1", "P1", "1");
    // The old file is longer than the new table, so bytes left over from it would show in the
    // size. The expected 71 bytes are 34 of header, 32 of descriptor, 4 of record with its
    // deletion flag and the end marker.
    out.Write("given.dbf", std::string(500, 'x'));
    EXPECT_EQ(Run(Pat(Field("R", "A", "ftString", "3", "x")), "given.dbf"), Success("given.dbf"));
    EXPECT_EQ(Bytes("given.dbf").size(), 34u + 32u + 4u + 1u);
}

}  // namespace
}  // namespace lgx
