#include "delivery/progress_log.h"

#include <gtest/gtest.h>

#include <regex>

#include "infra/ini_file.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

struct StatusCase {
    const char* message;
    bool failed;
    bool callback;
    const char* status;
};

TEST(StatusText, DoneOrFailure) {
    const StatusCase cases[] = {
        {"/out/bank.txt Выгружено 120 строк ", false, false, "Выполнено (/out/bank.txt Выгружено 120 строк )"},
        {"Ошибка : Строка 5", false, false, "Ошибка : Строка 5"},
        {"Данные не выгружены : ОШИБКА формата", false, false, "Данные не выгружены : ОШИБКА формата"},
        {"строка\r\nошибка", false, false, "строка ошибка"},
        {"строка\r\nошибка", false, true, "строка\r\nошибка"},
        {"a\r\nb", false, false, "Выполнено (a b)"},
        // A run that failed with a text lacking the word is not recorded as done.
        {"Список отделов пуст", true, false, "Ошибка : Список отделов пуст"},
        {"Ошибка загрузки схемы", true, false, "Ошибка загрузки схемы"},
        {"line1\r\nline2", true, false, "Ошибка : line1 line2"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusText(c.message, c.failed, c.callback), c.status) << c.message;
}

TEST(WriteStatus, WritesTheResultSectionAndKeepsTheRest) {
    test::TempDir tmp;
    std::string ini = tmp.Write("Ledgrix.ini", "[PARAMS]\r\nPATTERN=Банк\r\n; comment\r\n[DEPS]\r\n1001\r\n");
    WriteStatus(ini, "Банк", "Ошибка выборки\r\nстрока 2");
    IniFile f = IniFile::Load(ini);
    EXPECT_EQ(f.ReadString("Результат", "Схема"), "Банк");
    EXPECT_EQ(f.ReadString("Результат", "Статус"), "Ошибка выборки строка 2");
    EXPECT_TRUE(std::regex_match(f.ReadString("Результат", "Дата-время выгрузки"),
                                 std::regex(R"(\d\d\.\d\d\.\d{4} \d{1,2}:\d\d:\d\d)")));
    EXPECT_NE(f.Text().find("[PARAMS]\r\nPATTERN=Банк\r\n; comment\r\n[DEPS]\r\n1001\r\n"), std::string::npos);

    WriteStatus(ini, "Банк", "/out/bank.txt Выгружено 3 строк ");
    f = IniFile::Load(ini);
    EXPECT_EQ(f.ReadString("Результат", "Статус"), "Выполнено (/out/bank.txt Выгружено 3 строк )");
    EXPECT_EQ(f.ReadSection("Результат").size(), 3u);
}

TEST(WriteStatus, WithACallbackReportsTwoLines) {
    std::vector<std::string> lines;
    WriteStatus("/nonexistent/x.ini", "P", "готово", [&](const std::string& s) { lines.push_back(s); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(48, '-'));
    EXPECT_EQ(lines[1], "Статус : Выполнено (готово)");
}

}  // namespace
}  // namespace lgx
