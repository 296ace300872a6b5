/*
 * Checks how the outcome of a run becomes a status text and where WriteStatus puts it. Without a
 * callback the text goes, on one line, into the result section of an ini file, beside the scheme
 * name and the time; with one it is reported as two lines instead. RunOutcome turns a message and
 * a flag into the outcome that both functions take.
 */
#include "delivery/progress_log.h"

#include <gtest/gtest.h>

#include <regex>

#include "infra/ini_file.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

// With callback set, line breaks in the message survive; without it each CRLF becomes one blank,
// as an ini value has to fit on a line.
struct StatusCase {
    const char* message;
    bool failed;
    bool callback;
    const char* status;
};

// The outcome of a run that ended well or failed with the message.
ExportOutcome RunOutcome(const std::string& message, bool failed) {
    // Each failure gets the same step, so the table varies only the message, the flag and the
    // callback.
    return failed ? ExportOutcome::Failure(outcome_step::kSelection, message) : ExportOutcome::Done(message);
}

TEST(StatusText, DoneOrFailure) {
    // A failure whose text already holds the word "ошибка" in any letter case is kept as it is;
    // otherwise "Ошибка : " is put in front. A success is wrapped as "Выполнено (...)", trailing
    // blank included.
    const StatusCase cases[] = {
        {"/out/bank.txt Выгружено 120 строк ", false, false, "Выполнено (/out/bank.txt Выгружено 120 строк )"},
        {"Ошибка : Строка 5", true, false, "Ошибка : Строка 5"},
        {"Данные не выгружены : ОШИБКА формата", true, false, "Данные не выгружены : ОШИБКА формата"},
        {"строка\r\nошибка", true, false, "строка ошибка"},
        {"строка\r\nошибка", true, true, "строка\r\nошибка"},
        {"a\r\nb", false, false, "Выполнено (a b)"},
        // A run that failed with a text lacking the word is not recorded as done.
        {"Список отделов пуст", true, false, "Ошибка : Список отделов пуст"},
        {"Ошибка загрузки схемы", true, false, "Ошибка загрузки схемы"},
        {"line1\r\nline2", true, false, "Ошибка : line1 line2"},
        // The outcome decides, not the word: paths and names may hold it.
        {"/out/Ошибка/bank.txt Выгружено 3 строк ", false, false, "Выполнено (/out/Ошибка/bank.txt Выгружено 3 строк )"},
        {"/out/ОШИБКА.dbf", false, true, "Выполнено (/out/ОШИБКА.dbf)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusText(RunOutcome(c.message, c.failed), c.callback), c.status) << c.message;

    // An empty period of a customer exporter is no failure; one that fails names its step.
    EXPECT_EQ(StatusText(ExportOutcome::NoData(""), false), "Выполнено ()");
    // The NoData class does not turn a Failure into a success: the prefix is still added.
    EXPECT_EQ(StatusText(ExportOutcome::Failure(outcome_step::kSelection, "Нет данных", TOutcomeClass::NoData), false),
              "Ошибка : Нет данных");
}

TEST(WriteStatus, WritesTheResultSectionAndKeepsTheRest) {
    test::TempDir tmp;
    std::string ini = tmp.Write("Ledgrix.ini", "[PARAMS]\r\nPATTERN=Банк\r\n; comment\r\n[DEPS]\r\n1001\r\n");
    WriteStatus(ini, "Банк", RunOutcome("Ошибка выборки\r\nстрока 2", true));
    IniFile f = IniFile::Load(ini);
    EXPECT_EQ(f.ReadString("Результат", "Схема"), "Банк");
    EXPECT_EQ(f.ReadString("Результат", "Статус"), "Ошибка выборки строка 2");
    // The hour may have one digit or two; minutes and seconds have two.
    EXPECT_TRUE(std::regex_match(f.ReadString("Результат", "Дата-время выгрузки"),
                                 std::regex(R"(\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d)")));
    EXPECT_NE(f.Text().find("[PARAMS]\r\nPATTERN=Банк\r\n; comment\r\n[DEPS]\r\n1001\r\n"), std::string::npos);

    WriteStatus(ini, "Банк", RunOutcome("/out/bank.txt Выгружено 3 строк ", false));
    f = IniFile::Load(ini);
    EXPECT_EQ(f.ReadString("Результат", "Статус"), "Выполнено (/out/bank.txt Выгружено 3 строк )");
    // Still three keys after the second write: values are replaced, not appended.
    EXPECT_EQ(f.ReadSection("Результат").size(), 3u);
}

TEST(WriteStatus, WithACallbackReportsTwoLines) {
    std::vector<std::string> lines;
    // The folder does not exist, so the report must not depend on the ini file.
    WriteStatus("/nonexistent/x.ini", "P", RunOutcome("готово", false), [&](const std::string& s) { lines.push_back(s); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(48, '-'));
    EXPECT_EQ(lines[1], "Статус : Выполнено (готово)");
}

}  // namespace
}  // namespace lgx
