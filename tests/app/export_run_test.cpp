// Whole export runs of the built program against a generated host database:
// the import switch, the pattern checks, the settings and the two dispatchers.
#include <gtest/gtest.h>

#include <algorithm>

#include "customers/customer_run.h"
#include "pattern_run.h"
#include "delivery/ftp_test_server.h"
#include "infra/ini_file.h"
#include "infra/text_encoder.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;

using test::DocsTxt;
using test::kNoReports;
using test::PatternText;

// Stores an export pattern in the database, runs the program against it and judges the run by
// three traces: the status in app/Ledgrix.ini, the log below data/ and the files in the output
// folder. RunWith clears all three before it starts the program, so what a test reads afterwards
// comes from that run. Tests that need earlier files, or the exact bytes of the INI file, to
// survive call Store and Run themselves. The exit code is 0 for failed runs too, so status and log
// carry the result.
class ExportRunTest : public test::PatternRunTest {
protected:
    // Runs with a fresh log and status; returns the log.
    std::string RunWith(const PatternText& p, const std::string& args = "") {
        Store(p);
        // Removes the logs of earlier runs together with the work folders, so LogText and the
        // checks on Tmp and Trash see this run alone.
        fs::remove_all(tmp_.path() / "data");
        IniFile ini = IniFile::Load(tmp_ / "app/Ledgrix.ini");
        // Without this a run that wrote no status would pass with the one left by the run before
        // it. The other settings in the file stay, so a test may write its own INI file first.
        for (const char* key : {"Схема", "Дата-время выгрузки", "Статус"}) ini.DeleteKey("Результат", key);
        ini.Save();
        // The folder is removed whole, so the program has to create it itself, and a test that
        // places an earlier file there can't use RunWith.
        fs::remove_all(out_);
        EXPECT_EQ(Run(args), 0);
        return LogText();
    }
    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        // A run that wrote nothing may leave no output folder at all; the error code turns that
        // into an empty list.
        std::error_code ec;
        for (auto& e : fs::directory_iterator(out_, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A plain substring search: callers add the leading space and the closing line break where the
    // whole end of a line matters.
    static bool Has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }
};

TEST_F(ExportRunTest, DocumentWiseCodeWithoutExporterEndsWithoutFileAndError) {
    PatternText p;
    p.settings = kNoReports;
    std::string log = RunWith(p);
    // The parentheses hold the names and counts of what was exported. Empty ones mean the run
    // succeeded without making a file.
    EXPECT_EQ(Status(), "Выполнено ()") << log;
    EXPECT_EQ(Status("Схема"), "Тест");
    for (const char* line :
         {" Режим выгрузки данных.\n", " Тестовая схема\n", " Версия схемы : 1.2\n",
          " Дата редактирования : 01.03.2024\n", " Выгрузка данных ...\n", " Выгрузка данных :\n",
          "  формат выгрузки   : Тест\n", "  отделы            : 900\n", " finished successful\n"})
        EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
    EXPECT_TRUE(Has(log, "  каталог выгрузки  : " + out_ + "\n")) << log;
    EXPECT_FALSE(Has(log, "Контроль ТО"));
    EXPECT_TRUE(OutFiles().empty());
    // The work folders are made even for a run that has nothing to put into them.
    EXPECT_TRUE(fs::is_directory(WorkDir() + "Tmp"));
    EXPECT_TRUE(fs::is_directory(WorkDir() + "Trash"));
    EXPECT_TRUE(Has(log, " Внимание! Нет модуля выгрузки для кода 4 (КодВыгрузки): файлы не сформированы.\n")) << log;

    // The first code after the last exporter: nothing runs either.
    p.params = "<КодВыгрузки>23</КодВыгрузки>";
    log = RunWith(p);
    EXPECT_EQ(Status(), "Выполнено ()") << log;
    EXPECT_TRUE(OutFiles().empty());
    EXPECT_TRUE(Has(log, " Внимание! Нет модуля выгрузки для кода 23 (КодВыгрузки): файлы не сформированы.\n")) << log;
}

TEST_F(ExportRunTest, FailuresStopTheRunAndAreRecordedAsFailures) {
    // Each case changes a single thing in a pattern or on the command line, so the expected status
    // points to that one cause.
    struct Case {
        const char* what;
        // Filled by position: settings, params, type, objects, root element, departments. Members
        // left out at the end keep their defaults, which is why a case that changes the
        // departments has to spell out the ones before them.
        PatternText p;
        const char* args;
        std::string status;
    } cases[] = {
        {"wrong root", {kNoReports, "<КодВыгрузки>4</КодВыгрузки>", "ПоДокументам", "", "OTHERPATTERN"}, "",
         "Ошибка :  Схема не предназначена для выгрузки данных в БП"},
        {"no pattern of that name", {kNoReports}, "'/PATTERN:Нет такой'",
         "Ошибка загрузки шаблона : Не найден шаблон Нет такой"},
        {"separator in the department list", {kNoReports}, "'/DEPS:900;901'",
         "Ошибка : Неверное значение списка отделов: \"900;901\" (ожидаются целые числа через запятую)"},
        {"no departments", {kNoReports, "<КодВыгрузки>4</КодВыгрузки>", "ПоДокументам", "", "BUHPATTERN", ""}, "",
         "Ошибка : Список отделов пуст"},
        {"goods kinds that are not numbers", {kNoReports, "<КодВыгрузки>4</КодВыгрузки><ВидТовара>1) or (1=1</ВидТовара>"},
         "",
         "Ошибка : Неверное значение списка видов товара (ВидТовара): \"1) or (1=1\" (ожидаются целые числа через "
         "запятую)"},
        {"no export code", {kNoReports, ""}, "", "Ошибка : Не найден узел КодВыгрузки"},
        {"pharmacy code that is not a number",
         {kNoReports, "<КодВыгрузки>9</КодВыгрузки><КодАптеки>12a</КодАптеки><КодУчётный>7</КодУчётный>"}, "",
         "Данные не выгружены : Ошибка. '12a' is not a valid integer value"},
        {"no pharmacy code", {kNoReports, "<КодВыгрузки>9</КодВыгрузки><КодУчётный>7</КодУчётный>"}, "",
         "Данные не выгружены : Ошибка. Не найден узел КодАптеки"},
        {"repeated free setting",
         {kNoReports, "<КодВыгрузки>4</КодВыгрузки><Прочие><А к=\"1\"/><А к=\"2\"/></Прочие>"}, "",
         "Ошибка : Duplicates not allowed"},
        {"output file name with a folder part", {kNoReports}, "'/FNAME:../../x.txt'",
         "Ошибка : Неверное имя файла выгрузки \"../../x.txt\": ожидается имя файла без папки (OUTFNAME, /FNAME)"},
        {"negative day count", {kNoReports}, "/T:1 /T1:-5", "Ошибка : неверный параметр кол-ва дней выгрузки -5"},
        {"no operations", {kNoReports, "<Документы>[ДокНом]</Документы>", "TXT формат", ""}, "",
         "Ошибка подготовки запроса : В схеме нет ни одной операции для выгрузки (ОбъектыВыгрузки пуст или у всех "
         "операций пуст DEPSTR)"},
        {"unknown operation kind",
         {kNoReports, "<Документы>[ДокНом]</Документы>", "TXT формат",
          "<Приход OBJID=\"0\" DOCTYPE=\"-7\" DEPSTR=\"900\"><Операция/></Приход>"},
         "", "Ошибка подготовки запроса : Неизвестный вид операции DOCTYPE=-7 объекта выгрузки 0 (Приход)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log = RunWith(c.p, c.args);
        // Compared whole and not by a part, because the status is what the user gets to see: the
        // prefix tells at which stage the run stopped.
        EXPECT_EQ(Status(), c.status) << log;
        EXPECT_TRUE(Has(log, " finished by error\n")) << log;
        // A bad value has to be refused before it becomes part of a query. The goods kinds "1) or
        // (1=1" would otherwise close the bracket of a list and change the condition.
        EXPECT_FALSE(Has(log, "SQL error")) << log;
        EXPECT_FALSE(fs::exists(tmp_.path() / "x.txt"));
    }
}

// Values that would wrap in the type they go into (taken modulo 2^32 or 2^16
// they are small valid numbers: 4294967304 is 8, 4294967297 is 1, 65576 is 40)
// and names with a folder part: each stops the run naming the setting and the
// value, and nothing is written.
TEST_F(ExportRunTest, SettingsThatCannotBeHeldStopTheRunNamingThem) {
    // The message ends with the range of the type that takes the value, so the expected texts also
    // fix which settings are held in 32 bits and which in 16.
    const std::string int32Range = " (ожидается целое число от -2147483648 до 2147483647)";
    const std::string int16Range = " (ожидается целое число от -32768 до 32767)";
    // Starts from DocsTxt, which on its own runs through and writes a file, so a failure comes
    // from the one change made here.
    auto txt = [](auto&& change) {
        PatternText p = DocsTxt();
        change(p);
        return p;
    };
    // The counterpart for patterns that select their exporter by export code: the whole parameter
    // text is replaced, the type stays at its default.
    auto docs = [](const std::string& params) {
        PatternText p;
        p.settings = kNoReports;
        p.params = params;
        return p;
    };
    // A field size of 4294967306 is 2^32 + 10 and would pass as a plausible 10 if it wrapped. The
    // field is otherwise valid, so nothing else can stop the run.
    PatternText dbf = txt([](PatternText& p) {
        p.type = "DBF формат";
        p.fileName = "docs.dbf";
        p.params = "<ТипФайла/><ФайлОпераций><R FNAME=\"DOCNO\" FTYPE=\"ftString\" FSIZE=\"4294967306\" "
                   "FVALUE=\"[ДокНом]\" FKEY=\"0\"/></ФайлОпераций>";
    });
    // Just the first row is out of range; the first column and the sheet name are valid, so the
    // message must name the row.
    PatternText xls = txt([](PatternText& p) {
        p.type = "XLS формат";
        p.fileName = "docs.xls";
        p.params = "<Колонки><C COLNAME=\"N\" COLTYPE=\"СТРОКА\" COLVALUE=\"[ДокНом]\"/></Колонки>"
                   "<Лист ПерваяСтрокаДанных=\"4294967297\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/>";
    });
    // Further wrapped values: the accounting code -4294967290 plus 2^32 is 6, and 65537 modulo
    // 2^16 is 1. The code with twenty digits doesn't fit 64 bits either, so it also covers a
    // failure of the number parsing itself.
    const struct Case {
        const char* what;
        PatternText p;
        const char* args;
        std::string status;  // the whole status, or a part of it after "..."
    } cases[] = {
        {"export code", docs("<КодВыгрузки>4294967304</КодВыгрузки>"), "",
         "Ошибка : Неверное значение узла КодВыгрузки: \"4294967304\"" + int32Range},
        {"export code beyond 64 bits", docs("<КодВыгрузки>99999999999999999999</КодВыгрузки>"), "",
         "Ошибка : Неверное значение узла КодВыгрузки: \"99999999999999999999\"" + int32Range},
        {"pharmacy code",
         docs("<КодВыгрузки>9</КодВыгрузки><КодАптеки>4294967297</КодАптеки><КодУчётный>7</КодУчётный>"), "",
         "Данные не выгружены : Ошибка. Неверное значение узла КодАптеки: \"4294967297\"" + int32Range},
        {"accounting code",
         docs("<КодВыгрузки>9</КодВыгрузки><КодАптеки>1</КодАптеки><КодУчётный>-4294967290</КодУчётный>"), "",
         "Данные не выгружены : Ошибка. Неверное значение узла КодУчётный: \"-4294967290\"" + int32Range},
        {"sheet row of code 19",
         docs("<КодВыгрузки>19</КодВыгрузки><Прочие><Лист ПерваяСтрокаДанных=\"4294967297\" "
              "ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/></Прочие>"),
         "", "...Неверное значение параметра Лист_ПерваяСтрокаДанных: \"4294967297\"" + int32Range},
        {"goods-report interval", txt([](PatternText& p) { p.settings += " ИнтервалРасчетаТО=\"65537\""; }), "",
         "Ошибка : Неверное значение атрибута ИнтервалРасчетаТО узла Настройки: \"65537\"" + int16Range},
        {"starting inventory",
         txt([](PatternText& p) { p.params += "<СтартоваяИнвентаризация КодСправочника=\"4294967297\"/>"; }), "",
         "Ошибка : Неверное значение атрибута КодСправочника узла СтартоваяИнвентаризация: \"4294967297\"" +
             int32Range},
        {"operation code",
         txt([](PatternText& p) {
             // DOCTYPE stays at a valid 1 here, which leaves the operation code as the one value
             // that can't be held.
             p.objects =
                 "<Приход OBJID=\"0\" DOCTYPE=\"1\" КодОперацииВК=\"65576\" DEPSTR=\"900\"><Операция/></Приход>";
         }),
         "", "...Неверное значение атрибута КодОперацииВК узла Приход: \"65576\"" + int16Range},
        {"document type",
         txt([](PatternText& p) {
             // Wrapped to 16 bits this would be 1, the document type the other receipts in these
             // tests use, and the run would export as if nothing were wrong.
             p.objects = "<Приход OBJID=\"0\" DOCTYPE=\"65537\" DEPSTR=\"900\"><Операция/></Приход>";
         }),
         "", "...Неверное значение атрибута DOCTYPE узла Приход: \"65537\"" + int16Range},
        {"DBF field size", dbf, "", "...Неверное значение атрибута FSIZE узла R: \"4294967306\"" + int32Range},
        {"XLS first row", xls, "",
         "...Неверное значение атрибута ПерваяСтрокаДанных узла Лист: \"4294967297\"" + int32Range},
        {"period type", DocsTxt(), "/T:65537",
         "Ошибка : Неверное значение параметра /T: \"65537\"" + int16Range},
        {"day count before 1900", DocsTxt(), "/T:1 /T1:99999999999",
         "Ошибка : неверный параметр кол-ва дней выгрузки 99999999999"},
        {"pattern file name with a folder part", txt([](PatternText& p) { p.fileName = "../../esc.txt"; }), "",
         "...Неверное имя файла выгрузки \"../../esc.txt\": ожидается имя файла без папки (FILENAME схемы)"},
        {"pattern file name of a DBF table with a folder part",
         txt([](PatternText& p) {
             // The backslash has to count as a folder separator too, even on a system that takes
             // it as an ordinary character of a file name.
             p.type = "DBF формат";
             p.fileName = "..\\esc.dbf";
             p.params = "<ТипФайла/><ФайлОпераций><R FNAME=\"DOCNO\" FTYPE=\"ftString\" FSIZE=\"20\" "
                        "FVALUE=\"[ДокНом]\" FKEY=\"0\"/></ФайлОпераций>";
         }),
         "", "...Неверное имя файла выгрузки \"..\\esc.dbf\": ожидается имя файла без папки (FILENAME схемы)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log = RunWith(c.p, c.args);
        const std::string status = Status();
        // The three dots are a mark of this table and are cut off before the search. They stand
        // for a prefix that depends on the stage at which the setting is read.
        if (c.status.rfind("...", 0) == 0) {
            EXPECT_NE(status.find(c.status.substr(3)), std::string::npos) << status << "\n" << log;
            // A partial match alone would also accept a success that merely mentions the text, so
            // the status must not begin as a success.
            EXPECT_EQ(status.rfind("Выполнено", 0), std::string::npos) << status;
        } else {
            EXPECT_EQ(status, c.status) << log;
        }
        EXPECT_TRUE(Has(log, " finished by error\n")) << log;
        EXPECT_TRUE(OutFiles().empty()) << log;
        std::error_code ec;
        // OutFiles sees the output folder alone; this walk covers the rest of the temporary tree,
        // work folders included, for a file with one of the "esc." names.
        for (auto& e : fs::recursive_directory_iterator(tmp_.path(), ec))
            EXPECT_EQ(e.path().filename().string().find("esc."), std::string::npos) << e.path();
    }
}

// The program's INI file in UTF-8 with one line another editor wrote in 1251:
// the Cyrillic pattern name reads right, the status goes into the section
// that is there, the file keeps one "[Результат]" and the foreign line its bytes.
TEST_F(ExportRunTest, IniFileWithALineIn1251KeepsItsPatternAndOneStatus) {
    // In 1251 these letters are bytes that don't form valid UTF-8, so the file as a whole can't be
    // read as UTF-8 and the encoding has to be settled line by line.
    const std::string comment = TTextEncoder(CodePage::Ansi1251).Encode("; дописано в другом редакторе");
    // The file ends with the result of an earlier run. Its text "вчера" differs from each expected
    // status, so a run that failed to write its own would be noticed.
    const std::string before = "[PARAMS]\r\nUSERNAME=SYSDBA\r\nPASSWORD=masterkey\r\nPATTERN=Тест\r\n" + comment +
                               "\r\nTYPE_ID=3\r\nTYPE_V1=01.03.2024\r\nTYPE_V2=11.03.2024\r\nOUTDIR=" + out_ +
                               "\r\n[Результат]\r\nСхема=Тест\r\nДата-время выгрузки=01.01.2027 1:00:00\r\n"
                               "Статус=Выполнено (вчера)\r\n";
    const struct Case {
        const char* what;
        const char* args;
        std::string status;
        std::string tail{};  // more lines at the end of the file
    } cases[] = {
        {"a run that succeeds", "", "Выполнено ()"},
        {"a run that fails", "/T:1 /T1:-5", "Ошибка : неверный параметр кол-ва дней выгрузки -5"},
        // A second section in 1251, as a writer that read the file whole as 1251 left it.
        {"a second status section", "", "Выполнено ()",
         TTextEncoder(CodePage::Ansi1251).Encode("[Результат]\r\nСтатус=Ошибка : позавчера\r\n")},
    };
    PatternText p;
    p.settings = kNoReports;
    // RunWith would load and save the INI file on its way and so rewrite the very bytes this test
    // is about; Store and Run leave it alone.
    Store(p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tmp_.Write("app/Ledgrix.ini", before + c.tail);
        EXPECT_EQ(Run(c.args), 0);
        // Read as raw bytes and not through IniFile, because the number of section headers and the
        // encoding of the lines would not show there.
        const std::string text = test::ReadFileText(tmp_ / "app/Ledgrix.ini");
        EXPECT_EQ(Status(), c.status) << text << "\n" << LogText();
        EXPECT_EQ(Status("Схема"), "Тест");
        size_t headers = 0;
        const std::string header = "[Результат]";
        // The header is searched in both encodings, whose bytes differ, so none is counted twice.
        // The third case starts with two headers, one of each kind, and must end with one.
        for (const std::string& h : {header, TTextEncoder(CodePage::Ansi1251).Encode(header)})
            for (size_t at = text.find(h); at != std::string::npos; at = text.find(h, at + 1)) ++headers;
        EXPECT_EQ(headers, 1u) << text;
        // Everything before the first UTF-8 header is compared byte by byte, which takes in the
        // 1251 line and the line endings.
        EXPECT_EQ(text.substr(0, text.find("[Результат]")), before.substr(0, before.find("[Результат]")))
            << "the lines the run does not write keep their bytes";
    }
}

// The upload target is matched exactly: "FTP" selects the server, "ftp" means the local folder
// without a warning. "FTP" without its connection element falls back to the local folder and says
// so in the log.
TEST_F(ExportRunTest, UploadTargetAndWarnings) {
    const std::string ftpWarn = "Внимание! Ошибка чтения параметров FTP. Выгрузка в локальный каталог.";
    struct Case {
        const char* what;
        std::string params;
        bool ftp;
        bool warned;
    } cases[] = {
        {"lower case ftp is local", "<Выгрузка>ftp</Выгрузка><FTP Host=\"127.0.0.1\" User=\"u\" Dir=\"/in\"/>",
         false, false},
        {"FTP without its element", "<Выгрузка>FTP</Выгрузка>", false, true},
        {"FTP", "<Выгрузка>FTP</Выгрузка><FTP Host=\"127.0.0.1\" User=\"u\" Dir=\"/in\"/>", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PatternText p;
        p.settings = kNoReports;
        // Code 4 has no exporter, so the run gets as far as choosing the target but has no file to
        // send.
        p.params = "<КодВыгрузки>4</КодВыгрузки>" + c.params;
        std::string log = RunWith(p);
        EXPECT_EQ(Status(), "Выполнено ()") << log;
        EXPECT_EQ(Has(log, ftpWarn), c.warned) << log;
        // The log names either the local folder or the server, never both; the case that falls
        // back must name the folder.
        EXPECT_EQ(Has(log, "  каталог выгрузки  : " + out_ + "\n"), !c.ftp) << log;
        EXPECT_EQ(Has(log, "  выгрузка пакетов на FTP сервер u@127.0.0.1 каталог /in ...\n"), c.ftp) << log;
        // Nothing was written, so nothing is uploaded.
        EXPECT_EQ(Has(log, " Исходящих файлов 0\n"), c.ftp) << log;
    }
}

// The value is compared by its exact letters: "Нет" runs the check, while "нет" in lower case
// counts as another value and skips it like "Да". Without the attribute the check runs.
TEST_F(ExportRunTest, GoodsReportCheckRunsOnlyForNetOrWithoutTheAttribute) {
    struct Case {
        const char* settings;
        bool checked;
    } cases[] = {
        {"НеПроверятьТО=\"Да\"", false},
        {"НеПроверятьТО=\"нет\"", false},
        {"НеПроверятьТО=\"Нет\"", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        PatternText p;
        // Takes the place of kNoReports, with which the other tests leave the goods-report check
        // out. The status isn't tested, since what the check finds doesn't matter here.
        p.settings = c.settings;
        std::string log = RunWith(p);
        EXPECT_EQ(Has(log, " Контроль ТО\n"), c.checked) << log;
    }
}

TEST_F(ExportRunTest, AllThreeIncompatibleSwitchesOnGiveTwoWarnings) {
    PatternText p;
    // The switches are attributes added to the same element, hence the leading space in front of
    // the first.
    p.settings = std::string(kNoReports) +
                 " РасходПоПриходнымНакладным=\"Да\" НоменклатураТО=\"Да\" ДетализироватьПоКатегориям=\"Да\"";
    std::string log = RunWith(p);
    // РасходПоПриходнымНакладным wins over the other two and switches both off.
    EXPECT_TRUE(Has(log, "Внимание! \"НоменклатураТО = ВЫКЛ\". Параметр несовместим с \"РасходПоПриходнымНакладным\"\n"));
    EXPECT_TRUE(Has(log,
                    "Внимание! \"ДетализироватьПоКатегориям = ВЫКЛ\". Параметр несовместим с "
                    "\"РасходПоПриходнымНакладным\"\n"));
    // НоменклатураТО is off by now, so its own conflict with ДетализироватьПоКатегориям no longer
    // arises and gives no third warning.
    EXPECT_FALSE(Has(log, "Параметр несовместим с \"НоменклатураТО\""));
    EXPECT_EQ(Status(), "Выполнено ()") << log;
}

TEST_F(ExportRunTest, EmptyWordsOfTheDepartmentListAreSkipped) {
    // EXS_USER skips the access check, which takes only plain lists.
    tmp_.Write("app/Ledgrix.ini",
               "[PARAMS]\nUSERNAME=EXS_USER\nPASSWORD=x\nPATTERN=Тест\nTYPE_ID=3\nTYPE_V1=01.03.2024\n"
               "TYPE_V2=11.03.2024\nOUTDIR=" + out_ + "\n");
    PatternText p;
    p.settings = kNoReports;
    // RunWith deletes nothing but the result keys from the INI file, so the user name written
    // above is still in force.
    std::string log = RunWith(p, "/DEPS:900,,901");
    // The log shows the list as it was given, with the empty word between the commas; skipping it
    // affects the selection and not the text.
    EXPECT_TRUE(Has(log, "  отделы            : 900,,901\n")) << log;
    EXPECT_EQ(Status(), "Выполнено ()") << log;
}

TEST_F(ExportRunTest, ImportSwitchForms) {
    std::string file = tmp_.Write("Импорт.xml", PatternText{kNoReports}.Xml());
    struct Case {
        std::string args;
        bool imports;
        std::string status;  // after a run whose "-L" file cannot be read; empty: none written
    } cases[] = {
        {"-L '" + file + "'", true, ""},
        {"/l '" + file + "'", true, ""},
        // "-L" always imports: a missing file is an error naming it, nothing is exported.
        {"-L '" + file + ".missing'", false, "Ошибка : Не найден файл схемы " + file + ".missing"},
        {"-L /data/x.xml", false, "Ошибка : Не найден файл схемы /data/x.xml"},
        {"-L", false, "Ошибка : Не указан файл схемы для загрузки (-L)"},
        {"-Lx '" + file + "'", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Clears what an import of the case before has stored, so each form of the switch starts
        // from the same table.
        Exec("delete from PRINT_FORMS");
        fs::remove_all(tmp_.path() / "data");
        IniFile ini = IniFile::Load(tmp_ / "app/Ledgrix.ini");
        ini.DeleteKey("Результат", "Статус");
        ini.Save();
        // The table holds one row named x and not the pattern of the import file, so the export
        // run of "-Lx" is asked for its mode line and not for a result.
        Exec("insert into PRINT_FORMS (REP_NAME, REP_XML, CREATOR, DELETED) values ('x', '<a/>', 0, 0)");
        EXPECT_EQ(Run(c.args), 0);
        std::string log = LogText();
        EXPECT_EQ(Has(log, "Режим загрузки схемы"), c.imports) << log;
        // There are three outcomes, and the third is neither mode. "-L" alone has imports false
        // and a status, so exports is false as well: a broken import must not turn into an export.
        // "-Lx" has imports false and no status, so exports is true.
        const bool exports = !c.imports && c.status.empty();
        EXPECT_EQ(Has(log, "Режим выгрузки данных."), exports) << log;
        if (c.imports) {
            EXPECT_TRUE(Has(log, " finished successful\n")) << log;
        }
        if (!c.status.empty()) {
            EXPECT_EQ(Status(), c.status) << log;
            // Cuts the prefix off the status and looks for the rest in the log; for "-L" alone
            // that is "Не указан файл схемы для загрузки (-L)".
            EXPECT_TRUE(Has(log, c.status.substr(std::string("Ошибка : ").size()))) << log;
            EXPECT_TRUE(Has(log, " finished by error\n")) << log;
        }
    }
}

// The records are selected and counted as for a real export, yet no file is made and the run still
// counts as done.
TEST_F(ExportRunTest, XmlFormatSelectsAndChecksButWritesNothing) {
    PatternText p;
    p.settings = kNoReports;
    p.type = "XML формат 1С ver 8";
    p.objects = "<Приход DOCTYPE=\"1\" DEPSTR=\"900\"><Операция/></Приход>";
    p.params = "";
    std::string log = RunWith(p);
    EXPECT_TRUE(Has(log, "   Отобрано записей ")) << log;
    EXPECT_TRUE(Has(log, " Идёт процесс выгрузки ...\n")) << log;
    EXPECT_TRUE(Has(log, " Выгрузка не реализована\n")) << log;
    // A file name would stand between the bracket and the word "Выгружено"; here its place is
    // empty. The number after it depends on the data, so just the beginning is compared.
    EXPECT_EQ(Status().rfind("Выполнено ( Выгружено ", 0), 0u) << Status() << "\n" << log;
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(ExportRunTest, TextFileOfTheSelectedDocuments) {
    std::string log = RunWith(DocsTxt());
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"docs.txt"}) << log;
    std::string text = test::ReadFileText(out_ + "docs.txt");
    // The department follows a semicolon in the exported line, so finding it proves that a record
    // was written and not just an empty file.
    EXPECT_NE(text.find(";900"), std::string::npos) << text;
    // With a file the status begins with its full path, followed by the count, which is left out
    // of the comparison.
    EXPECT_EQ(Status().rfind("Выполнено (" + out_ + "docs.txt Выгружено ", 0), 0u) << Status() << "\n" << log;
}

TEST_F(ExportRunTest, OutputFolderNamedErrorIsNoFailure) {
    // The word "Ошибка" in the output path is part of a name, not a result:
    // the run writes its file and records it as done.
    const std::string folder = tmp_ / "Ошибка/";
    tmp_.Write("app/Ledgrix.ini",
               "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=masterkey\nPATTERN=Тест\nTYPE_ID=3\nTYPE_V1=01.03.2024\n"
               "TYPE_V2=11.03.2024\nOUTDIR=" + folder + "\n");
    PatternText customer;
    customer.settings = kNoReports;
    // Export code 8 leads to a customer exporter, so the second case checks the other of the two
    // ways a result is put together.
    customer.params = "<КодВыгрузки>8</КодВыгрузки>";
    struct Case {
        const char* what;
        PatternText p;
        std::string file;
        // The pattern-driven export adds a count after the path, while the customer exporter
        // closes the bracket right behind it.
        std::string statusTail;  // after the file's path
        std::string logLine;     // the export's result in the log
    } cases[] = {
        {"pattern-driven file", DocsTxt(), "docs.txt", " Выгружено ",
         " Файл сформирован успешно " + folder + "docs.txt\n"},
        {"customer exporter", customer, "Ledgrix.dbf", ")", "  Выгружено "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // RunWith empties out_, which is not the folder used here, so a file of the case before
        // has to be removed by hand.
        fs::remove_all(folder);
        std::string log = RunWith(c.p);
        EXPECT_TRUE(fs::exists(folder + c.file)) << log;
        EXPECT_EQ(Status().rfind("Выполнено (" + folder + c.file + c.statusTail, 0), 0u) << Status() << "\n" << log;
        EXPECT_TRUE(Has(log, c.logLine)) << log;
        // A search for the word "Ошибка" anywhere in the result would take the folder name for a
        // failure and leave this text in the log.
        EXPECT_FALSE(Has(log, "Данные не выгружены")) << log;
        EXPECT_TRUE(Has(log, " finished successful\n")) << log;
    }
}

TEST_F(ExportRunTest, DbfRunThatFailsInARecordKeepsThePreviousFile) {
    PatternText p;
    p.settings = kNoReports;
    p.type = "DBF формат";
    p.fileName = "docs.dbf";
    p.objects = "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"900\"><Операция/></Приход>";
    // The second field takes a text that is no number: the first record fails.
    p.params = "<ТипФайла/><ФайлОпераций>"
               "<R FNAME=\"DOCNO\" FTYPE=\"ftString\" FSIZE=\"20\" FVALUE=\"[ДокНом]\" FKEY=\"0\"/>"
               "<R FNAME=\"NUM\" FTYPE=\"ftBCD\" FSIZE=\"6\" FPRECISION=\"1\" FVALUE=\"x[ДокНом]\" FKEY=\"0\"/>"
               "</ФайлОпераций>";
    // Not RunWith, which would delete the output folder and with it the earlier file this test
    // wants to see kept.
    Store(p);
    const std::string good = "the previous good table";
    tmp_.Write("out/docs.dbf", good);
    EXPECT_EQ(Run(""), 0);
    std::string log = LogText();
    // The message goes on with the number of the record, so the comparison stops before it; the
    // name of the field is looked for separately.
    EXPECT_EQ(Status().rfind("Данные не выгружены : Ошибка : Строка ", 0), 0u) << Status() << "\n" << log;
    EXPECT_NE(Status().find("Не определено значение для поля NUM. Проверьте схему выгрузки."), std::string::npos)
        << Status();
    // The new table must not touch the old one until its records are complete, so after a failure
    // the old content is still there byte for byte.
    EXPECT_EQ(test::ReadFileText(out_ + "docs.dbf"), good);
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"docs.dbf"}) << "no temporary file is left";
}

// A text pattern writing dep_<department>.txt per department from the
// receipts of departments 900 and 1.
PatternText PerDepartmentTxt(const std::string& deps, const std::string& params) {
    PatternText p;
    // Switches to one file per department; the leading space keeps the attribute apart from those
    // of kNoReports.
    p.settings = std::string(kNoReports) + " ОтдФайлНаОтдел=\"Да\"";
    p.type = "TXT формат";
    // The placeholder is replaced for each department: 900 gives dep_900.txt and 1 gives
    // dep_1.txt. Without it the departments would share one name.
    p.fileName = "dep_[ОтделИД].txt";
    p.deps = deps;
    // Receipts come from departments 900 and 1 alone, so a list that also has 901 contains a
    // department without data.
    p.objects = "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"900,1\"><Операция/></Приход>";
    p.params = params;
    return p;
}

TEST_F(ExportRunTest, OneFilePerDepartmentFailsAfterAllFilesWhenOneHasNoData) {
    std::string log =
        RunWith(PerDepartmentTxt("900,901,1", "<Кодировка>UTF-8</Кодировка><Документы>[ДокНом];[ОтделИД]</Документы>"));
    // 901 stands in the middle of the list, so dep_1.txt shows that the run went on after the
    // empty department. The names come sorted and not in the order of the list.
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"dep_1.txt", "dep_900.txt"})) << log;
    // The run counts as failed although two files were made; the status joins the missing data
    // with the message of the last file, dep_1.txt.
    EXPECT_EQ(Status(), "Данные не выгружены : Ошибка. Нет данных для выгрузки. Файл сформирован успешно " + out_ +
                            "dep_1.txt")
        << log;
}

// One file per department: the files of all departments replace their
// previous files together, or none does. A department whose file cannot be
// put in place (here the second one's is read-only) leaves the first
// department's previous file as it was too.
TEST_F(ExportRunTest, OneFilePerDepartmentReplacesEveryFileOrNone) {
    struct Case {
        const char* type;
        const char* ext;
        const char* params;
    } cases[] = {
        {"TXT формат", "txt", "<Кодировка>UTF-8</Кодировка><Документы>[ДокНом];[ОтделИД]</Документы>"},
        {"DBF формат", "dbf",
         "<ТипФайла/><ФайлОпераций><R FNAME=\"DOCNO\" FTYPE=\"ftString\" FSIZE=\"20\" FVALUE=\"[ДокНом]\" "
         "FKEY=\"0\"/></ФайлОпераций>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The order matters: 900 is handled before 1, so the department whose file can't be
        // replaced comes after one that could be.
        PatternText p = PerDepartmentTxt("900,1", c.params);
        p.type = c.type;
        p.fileName = std::string("dep_[ОтделИД].") + c.ext;
        // first and second follow the order of the departments, while OutFiles sorts by name; that
        // is why the expected lists below start with second.
        const std::string first = std::string("dep_900.") + c.ext, second = std::string("dep_1.") + c.ext;
        std::string log = RunWith(p);
        // This first run proves that the pattern works and makes both files, so the failure
        // further down is due to the read-only file.
        ASSERT_EQ(Status().rfind("Выполнено ( Выгружено ", 0), 0u) << Status() << "\n" << log;
        ASSERT_EQ(OutFiles(), (std::vector<std::string>{second, first})) << log;
        if (std::string(c.ext) == "dbf") {
            for (const std::string& f : {first, second}) {
                // Reads the tables back in code page 866 to make sure they are well formed and
                // hold records before they are overwritten.
                const test::DbfRead t = test::ReadDbf(out_ + f, "cp866");
                EXPECT_TRUE(t.error.empty()) << t.error;
                EXPECT_FALSE(t.rows.empty()) << f;
            }
        }

        // Known texts take the place of the real files, so that a replaced file can be told from
        // one that was left alone.
        tmp_.Write("out/" + first, "previous " + first);
        tmp_.Write("out/" + second, "previous " + second);
        ASSERT_TRUE(SetReadOnlyFile(out_ + second, true));
        // Run keeps the output folder as prepared; RunWith would remove both earlier files.
        EXPECT_EQ(Run(""), 0);
        log = LogText();
        EXPECT_EQ(Status().rfind("Данные не выгружены : ", 0), 0u) << Status() << "\n" << log;
        EXPECT_NE(Status().find("Файлы папки выгрузки не заменены, прежние оставлены как были"), std::string::npos)
            << Status();
        // The decisive check: the first department's new file was ready, yet its earlier file must
        // be there unchanged.
        EXPECT_EQ(test::ReadFileText(out_ + first), "previous " + first);
        EXPECT_EQ(test::ReadFileText(out_ + second), "previous " + second);
        EXPECT_EQ(OutFiles(), (std::vector<std::string>{second, first})) << "no temporary is left";
        // Gives the file back its normal state before the next case and the clean-up remove the
        // folder.
        ASSERT_TRUE(SetReadOnlyFile(out_ + second, false));
    }
}

// Text Windows-1251 cannot hold, in a run writing one file per department:
// the files hold the nearest equivalents, the run succeeds, and its log has
// one warning line for both files with the number of changed lines.
TEST_F(ExportRunTest, TextsTheCodePageCannotHoldAreNamedInOneWarningPerRun) {
    // The stored pattern is Windows-1251 text: the characters as references.
    const std::string log = RunWith(PerDepartmentTxt("900,1", "<Документы>[ДокНом] &#8804; &#10003; №</Документы>"));
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"dep_1.txt", "dep_900.txt"})) << log;
    EXPECT_EQ(Status().rfind("Выполнено (", 0), 0u) << Status() << "\n" << log;
    size_t lines = 0;
    for (const char* name : {"dep_1.txt", "dep_900.txt"}) {
        const std::string text = test::ReadFileText(out_ + name);
        // Each record ends with a line break, so this counts the records of both files; the step
        // of 2 moves past the pair just found.
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
        EXPECT_NE(text.find(" <= ? \xB9\r\n"), std::string::npos) << text;  // "№" is Windows-1251's own
    }
    // The count is per changed value and not per character: each line has two replaced characters
    // but counts once. The total covers both files, and the example quoted is record 1.
    const std::string warning = "Внимание! Заменены символы, которых нет в кодировке файла (на ближайшие подобные или "
                                "\"?\"): значений " + std::to_string(lines) + ", первые: Windows-1251 запись 1 \"";
    const size_t at = log.find(warning);
    EXPECT_NE(at, std::string::npos) << log;
    // Searches on from behind the first warning, so a second one, say for the second file, would
    // be found.
    EXPECT_EQ(log.find("Внимание! Заменены символы", at + 1), std::string::npos) << log;
}

TEST_F(ExportRunTest, FtpTargetUploadsFromTmpAndMovesToTrash) {
    test::FtpServer server;
    // The folder has to exist on the server under the name the pattern gives in Dir.
    fs::create_directories(server.root() / "in");
    // A file of an earlier run that never got uploaded is kept aside, beside
    // one of the same name kept by a run before it; neither is uploaded.
    tmp_.Write("data/ZRV/Ledgrix/Tmp/old.txt", "stale");
    tmp_.Write("data/ZRV/Ledgrix/Unsent/old.txt", "older");
    PatternText p;
    p.settings = kNoReports;
    p.type = "TXT формат";
    p.fileName = "docs.txt";
    p.objects = "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"900\"><Операция/></Приход>";
    p.params = "<Выгрузка>FTP</Выгрузка><FTP Host=\"127.0.0.1\" Port=\"" + std::to_string(server.port()) +
               "\" User=\"" + test::FtpServer::kUser + "\" Password=\"" + test::FtpServer::kPass +
               "\" Dir=\"/in\"/><Кодировка>UTF-8</Кодировка><Документы>[ДокНом];[ОтделИД]</Документы>";
    // RunWith would remove data/ together with the two files laid out above, so the pattern is
    // stored and run directly.
    Store(p);
    EXPECT_EQ(Run(""), 0);
    std::string log = LogText();
    const std::string tmpDir = WorkDir() + "Tmp/";
    // The status names the file on the server, not the upload folder it has left.
    EXPECT_EQ(Status().rfind("Выполнено (ftp://127.0.0.1:" + std::to_string(server.port()) +
                                 "/in/docs.txt Выгружено ",
                             0),
              0u)
        << Status() << "\n" << log;
    // old.txt is already taken in the Unsent folder, so the file gets a number in its name instead
    // of overwriting the older one.
    EXPECT_TRUE(Has(log, " Неотправленный файл прошлой выгрузки перенесён в " + WorkDir() + "Unsent/old (2).txt\n"))
        << log;
    EXPECT_EQ(test::ReadFileText(WorkDir() + "Unsent/old (2).txt"), "stale");
    EXPECT_EQ(test::ReadFileText(WorkDir() + "Unsent/old.txt"), "older");
    EXPECT_FALSE(fs::exists(server.root() / "in/old.txt"));
    // One outgoing file and not two: the leftover was moved aside before the upload folder was
    // counted.
    EXPECT_TRUE(Has(log, " Исходящих файлов 1\n")) << log;
    EXPECT_TRUE(Has(log, " Выгружено файлов 1\n")) << log;
    EXPECT_NE(test::ReadFileText((server.root() / "in/docs.txt").string()).find(";900"), std::string::npos);
    // A file leaves Tmp once it has been uploaded and goes to Trash. The leftover was never
    // uploaded, so it must not turn up in Trash.
    EXPECT_TRUE(fs::is_empty(tmpDir));
    EXPECT_TRUE(fs::exists(WorkDir() + "Trash/docs.txt"));
    EXPECT_FALSE(fs::exists(WorkDir() + "Trash/old.txt"));
    EXPECT_FALSE(Has(log, test::FtpServer::kPass)) << "the FTP password stays out of the log";
}

TEST_F(ExportRunTest, FailedUploadKeepsTheFilesInTmpAndRecordsTheFailure) {
    tmp_.Write("app/Ledgrix.ini",
               "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=masterkey\nPATTERN=Тест\nTYPE_ID=3\nTYPE_V1=01.03.2024\n"
               "TYPE_V2=11.03.2024\nOUTDIR=" + out_ + "\nFTP_RETRY_DELAY=0\n");
    // A port that was free a moment ago: every connection is refused.
    int port;
    {
        // The server is there just to obtain a port number; it is gone at the end of this block,
        // before the program starts.
        test::FtpServer probe;
        port = probe.port();
    }
    PatternText p;
    p.settings = kNoReports;
    p.type = "TXT формат";
    p.fileName = "docs.txt";
    p.objects = "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"900\"><Операция/></Приход>";
    p.params = "<Выгрузка>FTP</Выгрузка><FTP Host=\"127.0.0.1\" Port=\"" + std::to_string(port) +
               "\" User=\"u\" Password=\"secret-pw\" Dir=\"/in\"/><Документы>[ДокНом];[ОтделИД]</Документы>";
    Store(p);
    EXPECT_EQ(Run(""), 0);
    std::string log = LogText();
    // The status of the export, written before the upload, is replaced by the failure.
    EXPECT_EQ(Status(), "Ошибка выгрузки файлов : Всего 1, выгружено 0, ошибок 1") << log;
    EXPECT_TRUE(fs::exists(WorkDir() + "Tmp/docs.txt")) << "a file not uploaded stays in Tmp";
    // Trash is for files that reached the server, so a refused connection must leave nothing
    // there.
    EXPECT_FALSE(fs::exists(WorkDir() + "Trash/docs.txt"));
    EXPECT_TRUE(Has(log, "finished by error")) << log;
    EXPECT_FALSE(Has(log, "secret-pw")) << "the FTP password stays out of the log";
}

}  // namespace
}  // namespace lgx
