/*
 * Runs the text export end to end against an embedded database and compares the resulting file
 * byte for byte with what a pattern should give. A test fills OPS through AddRow, builds pattern
 * XML with Pat, and calls Run, which opens the result set, exports into the test's own folder and
 * returns the message; Bytes then reads the file back. The result set stays open between Run
 * calls, so rows must be added before the first one. Failing exports are checked for their message
 * and for the folder left as it was. The decimal separator and the yes/no texts live outside the
 * writer, so some tests also look at them after a run.
 */
#include "writers/txt_writer.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infra/format.h"
#include "infra/text_encoder.h"
#include "support/temp_dir.h"
#include "writers/writer_test_db.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

// A pattern with one export object (OBJID 0) and the given output parameters.
std::string Pat(const std::string& params, const std::string& oper = "<Операция/>",
                const std::string& rootAttrs = "FILENAME=\"out.txt\"") {
    // The three arguments land in separate places: file name attributes on the root, the operation
    // inside the export object, output settings in their own section. A test can vary one and keep
    // the defaults of the others.
    return "<BUHPATTERN " + rootAttrs +
           "><Настройки/><ОбъектыВыгрузки><Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"1\">" + oper +
           "</Приход></ОбъектыВыгрузки><ПараметрыВыгрузки>" + params + "</ПараметрыВыгрузки></BUHPATTERN>";
}

// Directory iteration has no defined order, so comparing the result with a list is reliable only
// for an empty folder or a single name, which is how the tests use it.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

class TxtWriterTest : public testing::WriterDb {
protected:
    // An already open result set is reused, which lets a test install a special query first or
    // export the same rows twice with different patterns. Rows inserted after the first call stay
    // unseen until qrData is reset. An empty fileName leaves the naming to the pattern.
    std::string Run(const std::string& xml, std::string fileName = "", const TExportProgressEvent& progress = {}) {
        TIBCQueryEx& q = qrData ? *qrData : OpenData();
        ExportOutcome o = ExportToTXT(Pattern(xml), q, static_cast<int>(q.RecordCount()), out.dir(), fileName, progress);
        fileName_ = o.OutputName;
        return o.Message;
    }
    std::string Bytes(const std::string& name = "out.txt") { return ReadFileText(out / name); }
    // The success message carries the full path, so comparing with it also checks which name the
    // writer chose.
    std::string Success(const std::string& name = "out.txt") { return "Файл сформирован успешно " + (out / name); }

    TempDir out;
    // Output path reported by the latest Run.
    std::string fileName_;
};

// No row is added, yet the header can still use [ИНН], because that value comes from the
// organisation row the fixture inserts and not from OPS. The group needs a record to open, so
// neither of its texts appears.
TEST_F(TxtWriterTest, EmptyResultWritesHeaderAndFooterOnly) {
    // Header lines from "R" children, a grouping level that never opens, the footer.
    std::string params =
        "<Заголовок><R>H1</R><Строка>H2 [ИНН]</Строка></Заголовок>"
        "<Группировка><ДокНом><Заголовок>Док</Заголовок><Подвал>Конец</Подвал><Агрегаты/></ДокНом></Группировка>"
        "<Документы>[ДокНом]</Документы><Подвал>END</Подвал>";
    EXPECT_EQ(Run(Pat(params)), Success());
    EXPECT_EQ(fileName_, out / "out.txt");
    EXPECT_EQ(Bytes(), "H1\r\nH2 7701000001\r\nEND\r\n");
}

// Text placed directly in the header element is evaluated as a whole, here with the first record,
// so [ДокНом] becomes D1. The expected bytes are the Windows-1251 form of the Cyrillic word.
TEST_F(TxtWriterTest, HeaderWithoutRChildrenIsOneExpression) {
    AddRow(0, 1, "D1", "P1", "1");
    EXPECT_EQ(Run(Pat("<Заголовок>Шапка [ДокНом]</Заголовок><Документы>x</Документы>")), Success());
    EXPECT_EQ(Bytes(), "\xD8\xE0\xEF\xEA\xE0 D1\r\nx\r\n");
}

// "#" separates candidate lines and "$" separates a line from its condition. Traced: a has 1 and
// stays, b has 0 and goes, the empty candidate writes nothing, c has no condition and stays, d has
// -5 and goes, e has x, which is no amount, and goes. That leaves a and c.
TEST_F(TxtWriterTest, CandidatesKeptByTheirConditions) {
    AddRow(0, 1, "D1", "P1", "1");
    EXPECT_EQ(Run(Pat("<Документы>a$1#b$0##c#d$-5#e$x#</Документы>")), Success());
    EXPECT_EQ(Bytes(), "a\r\nc\r\n");
}

// One condition text, the decimal separator set in the pattern, and whether the line guarded by
// the condition is written.
struct ConditionCase {
    const char* cond;
    const char* separator;  // "" keeps the default comma
    bool kept;
};

class TxtConditionTest : public TxtWriterTest, public ::testing::WithParamInterface<ConditionCase> {};

// M has no condition and is written in both outcomes, so a dropped L shows as "M" alone and can't
// be confused with an export that wrote nothing.
TEST_P(TxtConditionTest, KeepsOnlyPositiveAmounts) {
    const ConditionCase& c = GetParam();
    AddRow(0, 1, "D1", "P1", "1");
    std::string sep = *c.separator ? std::string("<РазделительДробнойЧасти>") + c.separator + "</РазделительДробнойЧасти>" : "";
    EXPECT_EQ(Run(Pat(sep + "<Документы>L$" + c.cond + "#M</Документы>")), Success());
    EXPECT_EQ(Bytes(), c.kept ? "L\r\nM\r\n" : "M\r\n");
}

// Comma and point both count as the decimal mark whichever one the pattern sets. The exponent form
// "1e3" and the leading space in " 1" do not pass as amounts: the line is dropped without an
// error.
INSTANTIATE_TEST_SUITE_P(Conditions, TxtConditionTest,
                         ::testing::Values(ConditionCase{"1,5", "", true}, ConditionCase{"1.5", "", true},
                                           ConditionCase{"1,5", ".", true}, ConditionCase{"1.5", ".", true},
                                           ConditionCase{"0,01", "", true}, ConditionCase{"0", "", false},
                                           ConditionCase{"0,00", ".", false}, ConditionCase{"-5", "", false},
                                           ConditionCase{"1e3", "", false}, ConditionCase{" 1", "", false}));

// Unlike the x condition above, which just drops its line, a text of digits with both separators
// stops the export. The message starts with the record's context; AddRow derives the date from
// docId, so document 1 gets 2024-03-02, shown as 02.03.2024.
TEST_F(TxtWriterTest, ConditionThatIsNoNumberFailsTheRun) {
    AddRow(0, 1, "D1", "P1", "1");
    std::string res = Run(Pat("<Документы>L$1.234,5</Документы>"));
    EXPECT_EQ(res.rfind("Ошибка : Строка 1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : ", 0), 0u) << res;
    EXPECT_TRUE(FilesIn(out.path()).empty());
}

// The setting is ".;" but only its first character reaches the number, giving 12.5. The separator
// is a global setting, so the last check makes sure the export put the comma back for whoever
// formats numbers next.
TEST_F(TxtWriterTest, DecimalSeparatorGovernsNumbersAndIsRestored) {
    AddRow(0, 1, "D1", "P1", "12.50");
    EXPECT_EQ(Run(Pat("<Документы>[ДокНом];[ПоЗакупке]</Документы>")), Success());
    EXPECT_EQ(Bytes(), "D1;12,5\r\n");
    EXPECT_EQ(Run(Pat("<РазделительДробнойЧасти>.;</РазделительДробнойЧасти><Документы>[ДокНом];[ПоЗакупке]</Документы>")),
              Success());
    EXPECT_EQ(Bytes(), "D1;12.5\r\n");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
}

// The header "Док D1 на 3,5" stands before the rows whose sum it shows (1.5 + 2), so its aggregate
// can be filled in only once the group has ended. When the supplier changes, the document's footer
// comes first, then the supplier's: P1 totals 3.5 + 3 = 6.5 with maximum 3. Aggregates start
// afresh for P2, which gives 4 and 4.
TEST_F(TxtWriterTest, TwoGroupLevelsCloseInnerThenOuter) {
    AddRow(0, 1, "D1", "P1", "1.5");
    AddRow(0, 1, "D1", "P1", "2");
    AddRow(0, 2, "D2", "P1", "3");
    AddRow(0, 3, "D3", "P2", "4");
    std::string params =
        "<Группировка>"
        "<КонтрПоставщикКод><Заголовок>Поставщик [КонтрПоставщикКод]</Заголовок>"
        "<Подвал>Итого [КонтрПоставщикКод]: СумП, макс МаксП</Подвал>"
        "<Агрегаты><СумП SVALUE=\"[ПоЗакупке]\" ATYPE=\"СУММА\"/><МаксП SVALUE=\"[ПоЗакупке]\" ATYPE=\"МАКС\"/></Агрегаты>"
        "</КонтрПоставщикКод>"
        "<ДокНом><Заголовок>Док [ДокНом] на СумД</Заголовок><Подвал>Конец [ДокНом]</Подвал>"
        "<Агрегаты><СумД SVALUE=\"[ПоЗакупке]\" ATYPE=\"СУММА\"/></Агрегаты></ДокНом>"
        "</Группировка>"
        "<Документы>[ДокНом];[ПоЗакупке]</Документы><Подвал>Всего</Подвал>";
    EXPECT_EQ(Run(Pat(params)), Success());
    std::string expected = "Поставщик P1\r\nДок D1 на 3,5\r\nD1;1,5\r\nD1;2\r\nКонец D1\r\n"
                           "Док D2 на 3\r\nD2;3\r\nКонец D2\r\nИтого P1: 6,5, макс 3\r\n"
                           "Поставщик P2\r\nДок D3 на 4\r\nD3;4\r\nКонец D3\r\nИтого P2: 4, макс 4\r\n"
                           "Всего\r\n";
    EXPECT_EQ(Bytes(), TTextEncoder(CodePage::Ansi1251).Encode(expected));
}

// A header depends on its footer: with no footer text, the header is left out too, though it has
// text of its own. Only the two detail lines remain.
TEST_F(TxtWriterTest, GroupWhoseFooterIsMissingOrEmptyLeavesNoHeader) {
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "2");
    // The outer footer is an operation parameter the operation lacks (empty);
    // the inner level has no footer at all.
    std::string params =
        "<Группировка>"
        "<КонтрПоставщикКод><Заголовок>П [КонтрПоставщикКод]</Заголовок><Подвал>[ОперацияКом]</Подвал>"
        "<Агрегаты/></КонтрПоставщикКод>"
        "<ДокНом><Заголовок>Док [ДокНом]</Заголовок><Агрегаты/></ДокНом>"
        "</Группировка><Документы>[ДокНом]</Документы>";
    EXPECT_EQ(Run(Pat(params)), Success());
    EXPECT_EQ(Bytes(), "D1\r\nD2\r\n");
}

// The supplier code is empty, so the group writes neither header nor footer, although both have
// text. The exact comparison would also catch any mark left in the place reserved for the header.
TEST_F(TxtWriterTest, EmptyKeyNeverLeavesAPlaceholder) {
    AddRow(0, 1, "D1", "", "1");
    std::string params =
        "<Группировка><КонтрПоставщикКод><Заголовок>П</Заголовок><Подвал>К</Подвал><Агрегаты/></КонтрПоставщикКод>"
        "</Группировка><Документы>[ДокНом]</Документы>";
    EXPECT_EQ(Run(Pat(params)), Success());
    EXPECT_EQ(Bytes(), "D1\r\n");
}

// UTF-8 output starts with a byte order mark. The value OEM and a missing setting both give the
// same bytes as WIN1251.
TEST_F(TxtWriterTest, EncodingChoosesTheBytes) {
    AddRow(0, 1, "Д1", "P1", "1");
    const std::string params = "<Документы>Итог [ДокНом] №</Документы>";
    EXPECT_EQ(Run(Pat(params + "<Кодировка>UTF-8</Кодировка>")), Success());
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBFИтог Д1 №\r\n");
    EXPECT_EQ(Run(Pat(params + "<Кодировка>WIN1251</Кодировка>")), Success());
    const std::string win = Bytes();
    // The literal is split after \xC4 because a hex escape takes in every hex digit that follows,
    // and the 1 would become part of it.
    EXPECT_EQ(win, "\xC8\xF2\xEE\xE3 \xC4" "1 \xB9\r\n");
    EXPECT_EQ(Run(Pat(params + "<Кодировка>OEM</Кодировка>")), Success());
    EXPECT_EQ(Bytes(), win);
    EXPECT_EQ(Run(Pat(params)), Success());
    EXPECT_EQ(Bytes(), win);
}

// A value with the bytes D0 41 (a lead byte without its continuation, then
// "A"): the bad sequence is one character no file can hold, so the run's
// encoder writes "?" for it and the "A" stays, in either encoding, and the
// run's record of changes names the value by its line.
TEST_F(TxtWriterTest, BadUtf8SequenceMeetsTheEncodersPolicyAndKeepsTheLetterAfterIt) {
    AddRow(0, 1, "D1", "P1", "1");
    // Must come before Run, which would otherwise open the plain query and never see the broken
    // bytes.
    TIBCQueryEx& q = OpenDataWithBrokenMedName();
    const std::string params = "<Документы>[Товар]|[ДокНом]</Документы>";
    EXPECT_EQ(Run(Pat(params)), Success());
    EXPECT_EQ(Bytes(), "?A|D1\r\n");
    EXPECT_EQ(Run(Pat(params + "<Кодировка>UTF-8</Кодировка>")), Success());
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF?A|D1\r\n");

    // An encoder owned by the test is passed in so its record of changes can be read after the
    // export. The sample holds the whole line as it was before encoding, not just the broken
    // field.
    const TTextEncoder run;
    const ExportOutcome outcome = ExportToTXT(Pattern(Pat(params)), q, 1, out.dir(), "run.txt", {}, run);
    EXPECT_FALSE(outcome.Failed()) << outcome.Message;
    EXPECT_EQ(Bytes("run.txt"), "?A|D1\r\n");
    ASSERT_EQ(run.Changes().Count(), 1);
    EXPECT_EQ(run.Changes().Samples()[0].Record, 1);
    EXPECT_EQ(run.Changes().Samples()[0].Value, "\xD0" "A|D1");
}

// After XML unescaping the first name is a"%&(),/<>{b}\]c.txt, and only abc.txt survives. The
// second name contains "[", so it is evaluated with the record and [ДокНом] gives D1.
TEST_F(TxtWriterTest, FileNameFromThePatternIsEvaluatedAndCleaned) {
    AddRow(0, 1, "D1", "P1", "1");
    // A literal name (no "[") with the characters that are deleted.
    EXPECT_EQ(Run(Pat("<Документы>x</Документы>", "<Операция/>",
                      "FILENAME=\"a&quot;%&amp;(),/&lt;&gt;{b}\\]c.txt\"")),
              Success("abc.txt"));
    EXPECT_EQ(fileName_, out / "abc.txt");
    EXPECT_EQ(Run(Pat("<Документы>x</Документы>", "<Операция/>", "FILENAME=\"out_[ДокНом].txt\"")),
              Success("out_D1.txt"));
    EXPECT_EQ(Bytes("out_D1.txt"), "x\r\n");
}

// A name passed by the caller overrides the pattern's and is neither cleaned nor evaluated: the
// parentheses and even [ДокНом] stay in it.
TEST_F(TxtWriterTest, GivenFileNameIsUsedUnchanged) {
    AddRow(0, 1, "D1", "P1", "1");
    std::string res = Run(Pat("<Документы>x</Документы>"), "my (1) [ДокНом].txt");
    EXPECT_EQ(res, Success("my (1) [ДокНом].txt"));
    EXPECT_EQ(Bytes("my (1) [ДокНом].txt"), "x\r\n");
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"my (1) [ДокНом].txt"});
}

// The new content is shorter than the old, so writing over the file without truncating it would
// leave a visible tail. The folder listing shows that no helper file remains.
TEST_F(TxtWriterTest, ExistingFileIsReplaced) {
    out.Write("out.txt", "old content that is longer\r\n");
    AddRow(0, 1, "D1", "P1", "1");
    EXPECT_EQ(Run(Pat("<Документы>new</Документы>")), Success());
    EXPECT_EQ(Bytes(), "new\r\n");
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"out.txt"});
}

// One record becomes three lines, one for each rate with its own amount, and the footer's sum adds
// them: 1 + 2 + 3 = 6. The blank first line stands where the group's header would be, since the
// pattern defines a footer but no header.
TEST_F(TxtWriterTest, SplitOperationWritesOneRunPerRate) {
    AddRow(0, 1, "D1", "P1", "6", "", "1", "2", "3");
    std::string params =
        "<Группировка><ДокНом><Подвал>Итого СумД</Подвал>"
        "<Агрегаты><СумД SVALUE=\"[ОперацияСумма]\" ATYPE=\"СУММА\"/></Агрегаты></ДокНом></Группировка>"
        "<Документы>[СтавкаНДС]:[ОперацияСумма]</Документы>";
    EXPECT_EQ(Run(Pat(params, "<Операция ДелитьОперациюПоНДС=\"ДА\" Сумма=\"[ПоЗакупке]\"/>")), Success());
    EXPECT_EQ(Bytes(), "\r\n0:1\r\n10:2\r\n20:3\r\n\xC8\xF2\xEE\xE3\xEE 6\r\n");
    // Any other value than "ДА" writes the record once.
    EXPECT_EQ(Run(Pat("<Документы>[ОперацияСумма]</Документы>", "<Операция ДелитьОперациюПоНДС=\"Да\" Сумма=\"[ПоЗакупке]\"/>")),
              Success());
    EXPECT_EQ(Bytes(), "6\r\n");
}

// The rates 18 and 20 are written according to which amounts are not zero, with 18 first: amounts
// 4 and 3 give 1, 2, 4, 3. With neither present, one line with 0 is still written, so the record
// keeps three lines.
TEST_F(TxtWriterTest, SplitRatesFollowTheAmountsOfTheRecord) {
    struct Case {
        const char* what;
        const char* s18;
        const char* s20;
        const char* lines;  // one line per rate written
    } cases[] = {
        {"current data", "0", "3", "1\r\n2\r\n3\r\n"},
        {"data before the change of the rate", "4", "0", "1\r\n2\r\n4\r\n"},
        {"amounts at both rates", "4", "3", "1\r\n2\r\n4\r\n3\r\n"},
        {"a negative amount counts", "-4", "0", "1\r\n2\r\n-4\r\n"},
        {"no amount at either", "0", "0", "1\r\n2\r\n0\r\n"},
    };
    for (const auto& c : cases) {
        Exec("delete from OPS");
        // Without this, Run would export the rows of the previous case again from the result set
        // still open.
        qrData.reset();
        // The amount at 20 goes before the one at 18, following AddRow's parameter order.
        AddRow(0, 1, "D1", "P1", "6", "", "1", "2", c.s20, c.s18);
        EXPECT_EQ(Run(Pat("<Документы>[ПоЗакупке]</Документы>", "<Операция ДелитьОперациюПоНДС=\"ДА\"/>")),
                  Success());
        EXPECT_EQ(Bytes(), c.lines) << c.what;
    }
}

// The text before the slash stands for true (index 1), the one after it for false (index 0). Both
// remain in the export module after the run, so the second export, which has no such setting, must
// bring back 1 and 0.
TEST_F(TxtWriterTest, ProgressAfterEveryRecordAndYesNoTexts) {
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "1");
    std::vector<std::string> calls;
    auto progress = [&](int total, int pos, const std::string& step) {
        calls.push_back(std::to_string(total) + "/" + std::to_string(pos) + "/" + step);
    };
    EXPECT_EQ(Run(Pat("<ЗначениеЛогическихПолей>Да/Нет</ЗначениеЛогическихПолей><Документы>x</Документы>"), "",
                  progress),
              Success());
    EXPECT_EQ(calls, (std::vector<std::string>{"2/1/100", "2/2/100"}));
    EXPECT_EQ(types->BoolStr[1], "Да");
    EXPECT_EQ(types->BoolStr[0], "Нет");
    EXPECT_EQ(Run(Pat("<Документы>x</Документы>")), Success());
    EXPECT_EQ(types->BoolStr[1], "1");
    EXPECT_EQ(types->BoolStr[0], "0");
}

// A pattern that must fail on the first record, with the exact text expected.
struct BadCase {
    const char* name;
    const char* objId;      // OBJID of the pattern's object
    const char* params;     // output parameters
    const char* rootAttrs;
    const char* expected;   // the result text after the record context
};

class TxtBadInputTest : public TxtWriterTest, public ::testing::WithParamInterface<BadCase> {};

// The existing out.txt must keep its content, which shows that a failed export does not touch the
// file it was going to replace.
TEST_P(TxtBadInputTest, FailsWithTheRecordAndLeavesNoFile) {
    const BadCase& c = GetParam();
    out.Write("out.txt", "kept");
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "2");
    std::string xml = Pat(c.params, "<Операция/>", c.rootAttrs);
    // Nine is the length of OBJID="0". The rows keep object 0, so a pattern that declares only
    // object 7 has nothing to match them.
    if (std::string(c.objId) != "0") xml.replace(xml.find("OBJID=\"0\""), 9, std::string("OBJID=\"") + c.objId + "\"");
    // Gives the last check a known starting value; the aggregate case switches to a point and
    // fails midway, and the comma must be back even then.
    FormatSettings().DecimalSeparator = ",";
    std::string res = Run(xml);
    EXPECT_EQ(res, std::string("Ошибка : Строка ") + c.expected) << res;
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(Bytes(), "kept");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ",");
}

// In the aggregate case [Товар] is empty, so the value to add is just "x". In the file name case
// "(),", cleaning deletes all the characters and leaves no name.
INSTANTIATE_TEST_SUITE_P(
    BadInput, TxtBadInputTest,
    ::testing::Values(
        BadCase{"UnknownObject", "7", "<Документы>x</Документы>", "FILENAME=\"out.txt\"",
                "1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Не найден объект выгрузки : 0"},
        BadCase{"NoDocumentsElement", "0", "<Подвал>x</Подвал>", "FILENAME=\"out.txt\"",
                "1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Не найден узел Документы"},
        BadCase{"AggregateNotANumber", "0",
                "<РазделительДробнойЧасти>.</РазделительДробнойЧасти><Группировка><ДокНом><Агрегаты>"
                "<Сум SVALUE=\"[Товар]x\" ATYPE=\"СУММА\"/></Агрегаты></ДокНом></Группировка><Документы>y</Документы>",
                "FILENAME=\"out.txt\"",
                "1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Ошибка при расчете агрегата Сум :'x' is not a "
                "valid floating point value"},
        BadCase{"EmptyFileName", "0", "<Документы>y</Документы>", "FILENAME=\"(),\"",
                "1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Не указан файл для выгрузки данных"}),
    [](const auto& info) { return std::string(info.param.name); });

// The apostrophe opens a string that never closes, so the template can't be compiled. The message
// names the first record before the compile error.
TEST_F(TxtWriterTest, TemplateThatFailsToCompileNamesTheRecord) {
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "1");
    std::string res = Run(Pat("<Документы>[ДокНом] it's</Документы>"));
    EXPECT_EQ(res.rfind("Ошибка : Строка 1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Ошибка!. Разбор выражения ",
                        0),
              0u)
        << res;
    EXPECT_TRUE(FilesIn(out.path()).empty());
}

// A plain file is passed as the output folder, so creating out.txt under it has to fail. The
// export is called directly because Run always writes to the test's folder.
TEST_F(TxtWriterTest, UnwritableOutputFolderFails) {
    AddRow(0, 1, "D1", "P1", "1");
    OpenData();
    std::string notADir = out.Write("plain", "x");
    std::string res = ExportToTXT(Pattern(Pat("<Документы>x</Документы>")), *qrData, 1, notADir, "").Message;
    EXPECT_NE(res.find(" : Ошибка записи файла " + notADir + "/out.txt : "), std::string::npos) << res;
    EXPECT_EQ(res.rfind("Ошибка : Строка 1 : ", 0), 0u) << res;
    EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"plain"});
}

TEST_F(TxtWriterTest, OutcomeNamesTheFileAndItsRecordsOrTheFailedStep) {
    AddRow(0, 1, "D1", "P1", "1");
    AddRow(0, 2, "D2", "P1", "1");
    OpenData();
    // The folder's name is the word that opens failure messages, so success can't be told by
    // looking for that word in the text; the outcome's own fields must carry it.
    const std::string folder = out / "Ошибка";
    std::filesystem::create_directory(folder);
    struct Case {
        const char* what;
        std::string pattern;
        std::string fileName;
        TOutcomeClass cls;
        std::string step;
        std::vector<TWrittenFile> files;
    } cases[] = {
        {"written", Pat("<Документы>[ДокНом]</Документы>"), "", TOutcomeClass::Ok, "",
         {{folder + "/out.txt", 2}}},
        {"the given name", Pat("<Документы>[ДокНом]</Документы>"), "given.txt", TOutcomeClass::Ok, "",
         {{folder + "/given.txt", 2}}},
        {"a record that fails", Pat("<Документы>[ДокНом] it's</Документы>"), "", TOutcomeClass::Error, "write", {}},
        {"no file name", Pat("<Документы>x</Документы>", "<Операция/>", ""), "", TOutcomeClass::Error, "write", {}},
    };
    // The same result set serves all the cases. The second case again reports 2 records, so an
    // export has to start from the first row wherever the previous one stopped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportOutcome o = ExportToTXT(Pattern(c.pattern), *qrData, 2, folder, c.fileName);
        EXPECT_EQ(o.Class, c.cls) << o.Message;
        EXPECT_EQ(o.Failed(), !c.step.empty());
        EXPECT_EQ(o.FailedStep, c.step);
        EXPECT_EQ(o.Files, c.files);
        EXPECT_EQ(o.OutputName, c.files.empty() ? "" : c.files[0].Path);
        if (!c.files.empty()) {
            EXPECT_EQ(o.Message, "Файл сформирован успешно " + c.files[0].Path);
        }
    }
}

// With no rows there is no record to name, so the message goes straight from the prefix to the
// reason.
TEST_F(TxtWriterTest, FailureWithoutRecordsStillReadsAsFailure) {
    std::string res = Run(Pat("<Документы>x</Документы>", "<Операция/>", ""));
    EXPECT_EQ(res, "Ошибка : Не указан файл для выгрузки данных");
}

TEST_F(TxtWriterTest, NoExpressionModuleIsAFailureText) {
    AddRow(0, 1, "D1", "P1", "1");
    // Only the global pointer is cleared. The fixture's own types pointer still works, so opening
    // the data and TearDown are unaffected, and the next SetUp installs the module again.
    dmExportTypes = nullptr;
    std::string res = Run(Pat("<Документы>x</Документы>"));
    EXPECT_EQ(res, "Ошибка : Строка 1 : Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Модуль выражений выгрузки не создан");
    EXPECT_TRUE(FilesIn(out.path()).empty());
}

}  // namespace
}  // namespace lgx
