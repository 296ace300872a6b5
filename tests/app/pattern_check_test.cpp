// /CHECK and /PREVIEW through the program as a process, on the generated host
// database: a table of broken patterns (made from the demo patterns with one
// fault each) where the check names the problem and an export with the same
// pattern meets it, a pattern with six problems at once, the clean demo
// patterns, a check that leaves the database, the output folder and the
// status entry as they were, and a preview that prints what the export writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/pattern_check.h"
#include "app_process.h"
#include "infra/text_encoder.h"
#include "platform/codepage.h"
#include "support/command_output.h"

namespace lgx::test {
namespace {

namespace fs = std::filesystem;

using TEdits = std::vector<std::pair<std::string, std::string>>;

// One check line split into its four parts.
struct CheckLine {
    std::string object, field, position, message;
};

CheckLine SplitCheckLine(const std::string& line) {
    CheckLine c;
    std::string* parts[] = {&c.object, &c.field, &c.position};
    size_t from = 0;
    for (std::string* part : parts) {
        const size_t sep = line.find("; ", from);
        if (sep == std::string::npos) return c;
        *part = line.substr(from, sep - from);
        from = sep + 2;
    }
    c.message = line.substr(from);
    return c;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

class PatternCheckTest : public AppProcessTest {
protected:
    static constexpr const char* kPeriod = " -T:3 -T1:01.03.2024 -T2:31.03.2024";

    std::string out() const { return tmp_ / "out/"; }

    // The demo pattern as UTF-8 text with every edit applied once.
    static std::string DemoWith(const std::string& demo, const TEdits& edits) {
        std::string text = CodePageToUtf8(
            ReadFileText(std::string(LGX_SOURCE_DIR) + "/demo/patterns/" + demo + ".xml"), CodePage::Ansi1251);
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            if (at == std::string::npos) throw std::runtime_error("not in " + demo + ": " + from);
            text.replace(at, from.size(), to);
        }
        return text;
    }
    // The pattern file (UTF-8 with a byte-order mark: it may hold any character).
    std::string WritePattern(const std::string& name, const std::string& utf8) {
        return tmp_.Write(name + ".xml", "\xEF\xBB\xBF" + utf8);
    }
    // Runs the program; returns its standard output, standard error into err.
    std::string RunOut(const std::string& args, std::string* err = nullptr) {
        const std::string cmd = "cd '" + tmp_.dir() + "' && LEDGRIX_COMMON_DATA='" + (tmp_ / "data") + "' TMPDIR='" +
                                (tmp_ / "tmp") + "' '" + exe_ + "' " + args + " < /dev/null 2> stderr.txt";
        const std::string text = CommandOutput(cmd);
        if (err) *err = ReadFileText(tmp_ / "stderr.txt");
        return text;
    }
    // The words a run needs besides the pattern: departments, period, folder.
    std::string RunArgs(const std::string& pattern, const std::string& deps = "1,2,4",
                        const char* period = kPeriod) const {
        return "-PATTERN:" + pattern + " -DEPS:" + deps + period + " -PATH:" + out();
    }
    // The demo chain leaves suppliers without INN on purpose; the DBF pattern checks INN.
    void GiveEverySupplierAnInn() { Exec("update PARTNERS set INN = '7700000000' where INN is null or INN = ''"); }

    // The counts of the tables a run can write to, and the newest goods report.
    std::string WrittenTables() {
        std::string counts;
        for (const char* table : {"TOV_REPORTS", "TOV_ITEMS", "PRINT_FORMS", "UPD_EXE"})
            counts += std::string(table) + "=" + QueryRow(std::string("select count(*) from ") + table).at(0) + " ";
        const auto reports = QueryRow("select coalesce(max(REP_ID), 0), coalesce(sum(STATUS), 0) from TOV_REPORTS");
        return counts + "max=" + reports.at(0) + " stale=" + reports.at(1);
    }
    // The files of the output and work folders (the log and the instance lock,
    // which every run takes, left out) and the INI file.
    std::string Written() const {
        std::string list = ReadFileText(tmp_ / "app/Ledgrix.ini");
        std::error_code ec;
        for (const std::string& dir : {out(), WorkDir()})
            for (auto& e : fs::recursive_directory_iterator(dir, ec))
                if (e.path().string().find("/Log") == std::string::npos && e.path().extension() != ".lock")
                    list += "\n" + e.path().string();
        return list;
    }
};

// One broken pattern: the demo it is made from, its fault, what the check
// says about it and how an export with it meets the problem.
struct BrokenPattern {
    const char* name;  // file and stored name
    const char* demo;
    TEdits edits;
    const char* problem;  // part of the check's message
    const char* field;    // the field the check names
    enum class Export {
        Fails,        // the status holds the check's message (problem when it quotes a value)
        ImportFails,  // "-L" refuses the file with the check's message (checked with "-L file /CHECK")
        Substitutes,  // the export writes the file with "?" for what the code page lacks
        Warns,        // the export logs the problem and writes nothing
    } exported = Export::Fails;
    const char* deps = "1,2,4";
    bool positioned = false;  // the check names a line and column, and so does the export
    const char* exportSays = nullptr;  // what the export's message holds, when not the check's
    const char* period = nullptr;      // another period than March 2024
    bool supplierWithoutInn = false;   // the demo chain's supplier without INN stays so
};

std::ostream& operator<<(std::ostream& os, const BrokenPattern& b) { return os << b.name; }

using Export = BrokenPattern::Export;

const BrokenPattern kBroken[] = {
    {"xml_unclosed", "Бухгалтерия_TXT", {{"</Документы>", "</Документ>"}}, "Ошибка разбора XML", "",
     Export::ImportFails, "1,2,4", true},
    {"section_missing", "Бухгалтерия_TXT", {{"<Настройки ", "<Настройка "}}, "Не найден узел Настройки",
     "Настройки"},
    {"too_many_arguments", "Бухгалтерия_TXT", {{"[StrF(ДокНом)];[ДатаДок", "[StrF(ДокНом, 1)];[ДатаДок"}},
     "Слишком много фактических параметров функции StrF", "Документы", Export::Fails, "1,2,4", true},
    {"unknown_variable", "Бухгалтерия_TXT", {{"[StrF(ДокНом)];[ДатаДок", "[StrF(ДокНомер)];[ДатаДок"}},
     "Неизвестный идентификатор: 'ДокНомер'", "Документы", Export::Fails, "1,2,4", true},
    {"unknown_function", "Реестр_XLS", {{"[StrF(ОтделНаименование)]", "[StrX(ОтделНаименование)]"}},
     "Неизвестный идентификатор: 'StrX'", "Отдел", Export::Fails, "1,2,4", true},
    {"dbf_field_too_narrow", "Бухгалтерия_DBF",
     {{"FNAME=\"SSUM\" FTYPE=\"ftBCD\" FSIZE=\"15\"", "FNAME=\"SSUM\" FTYPE=\"ftBCD\" FSIZE=\"5\""}},
     "Не определено значение для поля SSUM. Проверьте схему выгрузки.", "SSUM"},
    {"dbf_field_type", "Бухгалтерия_DBF", {{"FNAME=\"NDS\" FTYPE=\"ftBCD\"", "FNAME=\"NDS\" FTYPE=\"ftNumber\""}},
     "Неизвестный тип поля NDS", "NDS"},
    {"xls_not_a_date", "Реестр_XLS",
     {{"COLTYPE=\"ЧИСЛО\" COLVALUE=\"[ДокументТип]\"", "COLTYPE=\"ДАТА\" COLVALUE=\"[ДокументТип]\""}},
     "is not a valid date", "Код операции"},
    {"xls_sheet_name", "Реестр_XLS",
     {{"НазваниеЛиста=\"Реестр\"", "НазваниеЛиста=\"Реестр документов с первого по последний день\""}},
     "длиннее 31 символа", ""},
    {"code_page", "Бухгалтерия_DBF", {{"<Содержание>Розничная выручка", "<Содержание>«Розничная выручка»"}},
     "Заменены символы, которых нет в кодировке файла", "", Export::Substitutes},
    {"register_list", "Бухгалтерия_TXT",
     {{"<Выгрузка>Локально</Выгрузка>", "<Выгрузка>Локально</Выгрузка><ИсключитьККМ>1;2</ИсключитьККМ>"}},
     "ИсключитьККМ", ""},
    {"goods_reports", "Бухгалтерия_TXT", {}, "дата последнего ТО меньше даты окончания периода выгрузки по отделу ИД=3",
     "", Export::Fails, "1,2,3"},
    {"member_setting_missing", "Дунмар_ПоДокументам", {{"<КодАптеки>12</КодАптеки>", ""}},
     "Не найден узел КодАптеки", ""},
    {"member_code_unknown", "Дунмар_ПоДокументам", {{"<КодВыгрузки>9<", "<КодВыгрузки>4<"}},
     "Нет модуля выгрузки для кода 4", "", Export::Warns},
    {"no_data", "Бухгалтерия_TXT", {}, "Ошибка. Нет данных для выгрузки", "", Export::Fails, "1,2,4", false, nullptr,
     " -T:3 -T1:01.01.2020 -T2:31.01.2020"},
    {.name = "references",
     .demo = "Бухгалтерия_DBF",
     .edits = {},
     .problem = "Не указан ИНН поставщика : ",
     .field = "",
     .exportSays = "Проверка привязок справочников. Есть Ошибки : ",
     .supplierWithoutInn = true},
    // A number of 38 digits passes as a list of integers, but the engine
    // refuses the statement: the check names the operation it comes from.
    {"statement_refused", "Бухгалтерия_TXT",
     {{"SPISSTR=\"301,312,313\"", "SPISSTR=\"301,312,99999999999999999999999999999999999999\""}},
     "СписаниеТовара (OBJID 3)", "", Export::Fails, "1,2,4", false, "Token unknown"},
};

class BrokenPatternTest : public PatternCheckTest, public ::testing::WithParamInterface<BrokenPattern> {};

TEST_P(BrokenPatternTest, CheckNamesTheProblemTheExportMeets) {
    const BrokenPattern& b = GetParam();
    const std::string file = WritePattern(b.name, DemoWith(b.demo, b.edits));
    if (std::string(b.demo) == "Бухгалтерия_DBF" && !b.supplierWithoutInn) GiveEverySupplierAnInn();
    const bool fromFile = b.exported == Export::ImportFails;
    if (!fromFile) {
        ASSERT_EQ(Run("-L '" + file + "'"), 0);
    }
    const std::string written = Written();
    const std::string tables = WrittenTables();

    const std::string args = RunArgs(b.name, b.deps, b.period ? b.period : kPeriod);
    const std::string printed = RunOut(fromFile ? "-L '" + file + "' /CHECK " + args : "/CHECK " + args);
    const std::vector<std::string> lines = Lines(printed);
    ASSERT_EQ(lines.size(), 2u) << printed << "\n" << LogText();
    EXPECT_EQ(lines[1], "Проверка схемы: замечаний 1");
    const CheckLine line = SplitCheckLine(lines[0]);
    EXPECT_NE((b.exportSays ? lines[0] : line.message).find(b.problem), std::string::npos) << lines[0];
    EXPECT_EQ(line.field, b.field) << lines[0];
    EXPECT_EQ(std::regex_match(line.position, std::regex("[0-9]+:[0-9]+")), b.positioned) << lines[0];
    // The same lines go to the log.
    EXPECT_NE(LogText().find(lines[0]), std::string::npos);
    EXPECT_EQ(Written(), written);
    EXPECT_EQ(WrittenTables(), tables);

    // The export meets the same problem.
    // The whole message where it is the export's own, else the part the case names
    // (a data problem's line adds its records; another operation's record may
    // come first, with its own text of the expression).
    std::string wanted = b.problem;
    if (b.exported == Export::ImportFails || (line.field.empty() && b.exported != Export::Substitutes))
        wanted = line.message;
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    if (b.exportSays) {
        EXPECT_NE(line.message.find(b.exportSays), std::string::npos) << lines[0];
        wanted = b.exportSays;
    }
    switch (b.exported) {
        case Export::ImportFails:
            ASSERT_EQ(Run("-L '" + file + "'"), 0);
            EXPECT_NE(LogText().find("Ошибка! Файл " + file + " : " + wanted), std::string::npos) << wanted << "\n"
                                                                                                << LogText();
            break;
        case Export::Fails:
            ASSERT_EQ(Run(args), 0);
            EXPECT_NE(Status().find(wanted), std::string::npos) << wanted << "\n" << Status();
            if (b.positioned) {
                EXPECT_NE(Status().find("позиция : "), std::string::npos) << Status();
            }
            break;
        case Export::Substitutes: {
            // Code page 866 has no «»: the table holds their nearest equivalent,
            // and the log names the changed values.
            ASSERT_EQ(Run(args), 0);
            ASSERT_EQ(Status().rfind("Выполнено (", 0), 0u) << Status();
            const std::string table = ReadFileText(out() + "oper_010324.dbf");
            EXPECT_NE(table.find("\"" + TTextEncoder(CodePage::Oem866).Encode("Розничная выручка") + "\""),
                      std::string::npos);
            EXPECT_NE(LogText().find("Внимание! " + wanted), std::string::npos) << LogText();
            EXPECT_NE(lines[0].find("(записей: "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("CP866 поле COMMENT запись 1, значение \"«Розничная выручка»\""),
                      std::string::npos)
                << lines[0];
            break;
        }
        case Export::Warns:
            ASSERT_EQ(Run(args), 0);
            EXPECT_NE(LogText().find("Внимание! " + wanted), std::string::npos) << LogText();
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, BrokenPatternTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenPattern>& info) { return info.param.name; });

// Six different problems in one pattern: the check lists them all, each with
// its place, where an export stops at the first.
TEST_F(PatternCheckTest, SixProblemsAtOnceAreAllListed) {
    const std::string file = WritePattern(
        "six", DemoWith("Бухгалтерия_TXT", {
                                               {"[StrF(ДокНом)];[ДатаДок", "[StrF(ДокНомер)];[ДатаДок"},
                                               {"[StrF(ОтделКод)]", "[StrF(ОтделКод, 2)]"},
                                               {"SVALUE=\"[IFNULL(ПоЗакупке,0)]\"", "SVALUE=\"[IFNULL(ПоЗакупке)]\""},
                                               {"КОНЕЦ ВЫГРУЗКИ;[НачальнаяДата", "КОНЕЦ ВЫГРУЗКИ;[НачальнаяДатаХ"},
                                               {"ИНН;[ИНН]", "ИНН;[ИННН]"},
                                           }));
    ASSERT_EQ(Run("-L '" + file + "'"), 0);
    const std::string written = Written();
    const std::vector<std::string> lines = Lines(RunOut("/CHECK " + RunArgs("six", "1,2,3,4")));
    ASSERT_EQ(lines.size(), 7u) << LogText();
    EXPECT_EQ(lines.back(), "Проверка схемы: замечаний 6");
    struct Want {
        const char* field;
        const char* message;
        bool positioned;
    };
    const Want want[] = {
        {"", "дата последнего ТО меньше даты окончания периода выгрузки по отделу ИД=3", false},
        {"Заголовок/R", "Неизвестный идентификатор: 'ИННН'", true},
        {"Подвал", "Неизвестный идентификатор: 'НачальнаяДатаХ'", true},
        {"Группировка/ОтделИД/Заголовок", "Слишком много фактических параметров функции StrF", true},
        {"Документы", "Неизвестный идентификатор: 'ДокНомер'", true},
        {"Группировка/ОтделИД/Агрегаты/ЗАКУП_ОТД", "Недостаточно фактических параметров функции IFNULL", true},
    };
    for (size_t i = 0; i < 6; ++i) {
        const CheckLine line = SplitCheckLine(lines[i]);
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(line.field, want[i].field);
        EXPECT_NE(line.message.find(want[i].message), std::string::npos);
        EXPECT_EQ(std::regex_match(line.position, std::regex("[0-9]+:[0-9]+")), want[i].positioned);
    }
    EXPECT_EQ(Written(), written);

    // The run report records the check with its problem count.
    const std::string last = Lines(ReadFileText(WorkDir() + "Log/runs.jsonl")).back();
    EXPECT_NE(last.find("\"kind\":\"check\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"outcome\":\"error\""), std::string::npos) << last;
    EXPECT_NE(last.find("\"details\":{\"problems\":6}"), std::string::npos) << last;

    // The export stops at the first of them.
    ASSERT_EQ(Run(RunArgs("six", "1,2,3,4")), 0);
    EXPECT_NE(Status().find(SplitCheckLine(lines[0]).message), std::string::npos) << Status();
}

// A value too wide for its DBF field in many records: one problem, its count
// and the first three records.
TEST_F(PatternCheckTest, DataProblemIsCountedWithItsFirstThreeRecords) {
    GiveEverySupplierAnInn();
    const std::string file = WritePattern(
        "narrow", DemoWith("Бухгалтерия_DBF", {{"FNAME=\"RSUM\" FTYPE=\"ftBCD\" FSIZE=\"15\"",
                                                 "FNAME=\"RSUM\" FTYPE=\"ftBCD\" FSIZE=\"6\""}}));
    ASSERT_EQ(Run("-L '" + file + "'"), 0);
    const std::vector<std::string> lines = Lines(RunOut("/CHECK " + RunArgs("narrow", "1")));
    ASSERT_EQ(lines.size(), 2u) << LogText();
    const std::regex shape(
        "[^;]+ \\(OBJID [0-9]\\); RSUM; ; Не определено значение для поля RSUM\\. Проверьте схему выгрузки\\. "
        "\\(записей: ([0-9]+)(; ДокНом [^;]* от [0-9.]+, значение \"[0-9,]+\": Поле RSUM N\\(6,2\\): число "
        "[0-9.]+ не помещается в 6 знаков){3}\\)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, shape)) << lines[0];
    EXPECT_GT(std::stoll(m[1]), 3);
}

// The clean demo patterns: nothing to say.
TEST_F(PatternCheckTest, CleanDemoPatternsHaveNoProblems) {
    GiveEverySupplierAnInn();
    for (const char* demo : {"Бухгалтерия_TXT", "Бухгалтерия_DBF", "Реестр_XLS", "Дунмар_ПоДокументам"}) {
        SCOPED_TRACE(demo);
        ASSERT_EQ(Run("-L '" + std::string(LGX_SOURCE_DIR) + "/demo/patterns/" + demo + ".xml'"), 0);
        EXPECT_EQ(RunOut("/CHECK " + RunArgs(demo)), "Проверка схемы: замечаний нет\n") << LogText();
    }
    // A pattern file checked before it is imported.
    EXPECT_EQ(RunOut("-L '" + std::string(LGX_SOURCE_DIR) + "/demo/patterns/Бухгалтерия_TXT.xml' /CHECK " +
                     RunArgs("")),
              "Проверка схемы: замечаний нет\n");
}

// A check of a pattern that would calculate goods reports calculates none and
// writes nothing anywhere; the export with it does, which shows the counts
// can tell.
TEST_F(PatternCheckTest, CheckWritesNothingWhereTheExportWould) {
    const std::string file = WritePattern(
        "calc", DemoWith("Бухгалтерия_TXT", {{"ДорассчитатьНедостающиеТО=\"Нет\" ПересчитатьВсеТОзаПериод=\"Нет\"",
                                              "ДорассчитатьНедостающиеТО=\"Да\" ПересчитатьВсеТОзаПериод=\"Да\""}}));
    ASSERT_EQ(Run("-L '" + file + "'"), 0);
    tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=x\n[Результат]\nСтатус=Выполнено (прошлый)\n");
    const std::string written = Written();
    const std::string tables = WrittenTables();

    EXPECT_EQ(RunOut("/CHECK " + RunArgs("calc", "1,2,3")), "Проверка схемы: замечаний нет\n") << LogText();
    EXPECT_NE(LogText().find("проверка: при выгрузке будет создан отчёт по "), std::string::npos);
    EXPECT_NE(LogText().find("проверка: при выгрузке будет пересчитан ТО № "), std::string::npos);
    EXPECT_EQ(WrittenTables(), tables);
    EXPECT_EQ(Written(), written);

    ASSERT_EQ(Run(RunArgs("calc", "1,2,3")), 0);
    EXPECT_EQ(Status().rfind("Выполнено (", 0), 0u) << Status();
    EXPECT_NE(WrittenTables(), tables);
}

// The preview prints the first lines of the file the export writes, in UTF-8,
// and nothing else on standard output; DBF and XLS records field by field.
TEST_F(PatternCheckTest, PreviewPrintsTheFirstRecordsAsTheFileHoldsThem) {
    const std::string demo = std::string(LGX_SOURCE_DIR) + "/demo/patterns/";
    ASSERT_EQ(Run("-L '" + demo + "Бухгалтерия_TXT.xml'"), 0);
    const std::string written = Written();
    std::string err;
    const std::string preview = RunOut("/PREVIEW:5 " + RunArgs("Бухгалтерия_TXT"), &err);
    EXPECT_NE(err.find("Проверка схемы: замечаний нет"), std::string::npos) << err;
    EXPECT_EQ(Written(), written);

    ASSERT_EQ(Run(RunArgs("Бухгалтерия_TXT")), 0);
    std::string file = CodePageToUtf8(ReadFileText(out() + "obor_20240301_20240331.txt"), CodePage::Ansi1251);
    std::string first;
    for (size_t i = 0, from = 0; i < 5; ++i) {
        const size_t end = file.find("\r\n", from);
        first += file.substr(from, end - from) + "\n";
        from = end + 2;
    }
    EXPECT_EQ(preview, first);
    EXPECT_EQ(Lines(preview).size(), 5u);

    // A number of records out of range is the one problem.
    EXPECT_EQ(RunOut("/PREVIEW:1001 " + RunArgs("Бухгалтерия_TXT"), &err), "");
    EXPECT_NE(err.find("Неверное число записей для просмотра (PREVIEW) : \"1001\""), std::string::npos) << err;
    EXPECT_NE(err.find("Проверка схемы: замечаний 1"), std::string::npos) << err;

    ASSERT_EQ(Run("-L '" + demo + "Реестр_XLS.xml'"), 0);
    const std::vector<std::string> rows = Lines(RunOut("/PREVIEW:2 " + RunArgs("Реестр_XLS")));
    ASSERT_EQ(rows.size(), 24u);  // two records of eleven columns
    EXPECT_EQ(rows[0], "Запись 1");
    EXPECT_EQ(rows[1], "  Код операции = 1");
    EXPECT_EQ(rows[12], "Запись 2");
}

TEST(PatternCheckText, ProblemLinesAndSummary) {
    EXPECT_EQ(ProblemLine({"ПродажаКарта (OBJID 5)", "Документы", 1, 23, "Ошибка!\r\nдве строки"}),
              "ПродажаКарта (OBJID 5); Документы; 1:23; Ошибка!  две строки");
    TProblem data{"Объект", "SUM", 0, 0, "не помещается"};
    data.Records = 7;
    data.Samples = {{"ДокНом 1 от 01.03.2024", "12345", "Поле SUM N(4,0): число 12345 не помещается в 4 знаков"},
                    {"ДокНом 2 от 02.03.2024", "", ""}};
    EXPECT_EQ(ProblemLine(data),
              "Объект; SUM; ; не помещается (записей: 7; ДокНом 1 от 01.03.2024, значение \"12345\": Поле SUM "
              "N(4,0): число 12345 не помещается в 4 знаков; ДокНом 2 от 02.03.2024)");
    EXPECT_EQ(CheckSummary(0), "Проверка схемы: замечаний нет");
    EXPECT_EQ(CheckSummary(3), "Проверка схемы: замечаний 3");
}

TEST(PatternCheckText, PreviewTakesOneToAThousandRecords) {
    EXPECT_EQ(PreviewRecordsOf({"/CHECK"}), 0u);
    EXPECT_EQ(PreviewRecordsOf({"-PATTERN:x", "/PREVIEW:5"}), 5u);
    EXPECT_EQ(PreviewRecordsOf({"-preview:1000"}), 1000u);
    for (const char* bad : {"/PREVIEW:0", "/PREVIEW:1001", "/PREVIEW:", "/PREVIEW:5x", "/PREVIEW:-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(PreviewRecordsOf({bad}), ELgxError);
    }
    EXPECT_TRUE(IsCheckRun({"-L", "x.xml", "/CHECK"}));
    EXPECT_TRUE(IsCheckRun({"/PREVIEW:3"}));
    EXPECT_FALSE(IsCheckRun({"-PATTERN:CHECK", "-L", "CHECK"}));
}

}  // namespace
}  // namespace lgx::test
