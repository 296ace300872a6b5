/*
 * Checks how a run's parameters are put together and how they are reported at its start. ReadIni
 * fills a TExpParams from an INI file and then from command-line switches; the cases write a small
 * INI into a temporary folder, read it and compare either a field or the text of the ELgxError
 * that stopped it. StartParamsLines turns the same structure into log lines, so its tests set the
 * fields by hand and need no file.
 */
#include "app/run_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/errors.h"
#include "infra/format.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

using test::TempDir;

// The shared input mixes the forms a key can take: spaces around name and value, a department with
// no "=" at all, and departments out of numeric order. TYPE_V2, OUTFNAME and the FTP keys are left
// out, so that tests can see what an absent key gives.
const char* kIni =
    "[PARAMS]\r\n"
    "USERNAME = exporter \r\n"
    "PASSWORD=secret\r\n"
    "OUTDIR=/srv/out\r\n"
    "PATTERN=Банк\r\n"
    "TYPE_ID=2\r\n"
    "TYPE_V1=05.2024\r\n"
    "[DEPS]\r\n"
    "1002=Аптека 2\r\n"
    "1001\r\n"
    " 1005 = x\r\n";

TEST(ReadIni, ReadsParamsAndDepartmentsInFileOrder) {
    TempDir tmp;
    std::string ini = tmp.Write("Ledgrix.ini", kIni);
    TExpParams p;
    // Set beforehand so that the last expectation proves ReadIni resets the flag; with the default
    // value the test could not tell a reset from an untouched field.
    p.IgnoreBad = true;
    ReadIni(p, ini, {});
    EXPECT_EQ(p.UserName, "exporter");
    EXPECT_EQ(p.Password, "secret");
    EXPECT_EQ(p.OutPath, "/srv/out");  // the INI folder is used unchanged
    EXPECT_EQ(p.OutFName, "");
    EXPECT_EQ(p.PatternName, "Банк");
    EXPECT_EQ(p.TypeId, 2);
    EXPECT_EQ(p.TypeV1, "05.2024");
    EXPECT_EQ(p.TypeV2, "");
    // The order is that of the file, not sorted, and only the part before "=" counts: "1002=Аптека
    // 2" gives 1002, " 1005 = x" gives 1005.
    EXPECT_EQ(p.SDeps, "1002,1001,1005");
    EXPECT_FALSE(p.IgnoreBad);
}

// What ReadIni made of a file and switches: the field's value, or the error.
template <class F>
std::string ReadOutcome(const std::string& ini, const std::vector<std::string>& args, F field) {
    TempDir tmp;
    TExpParams p;
    try {
        ReadIni(p, tmp.Write("Ledgrix.ini", ini), args);
    } catch (const ELgxError& e) {
        // The error text takes the place of the value, so one expected string per table row covers
        // both results. An exception of another type is not caught here and fails the test.
        return e.what();
    }
    return std::to_string(field(p));
}

// An absent or non-numeric value gives the default of 120, while an integer outside the range is
// an error and is not clamped. The lower bound differs by key: 1 for the timeout, 0 for the retry
// delay.
TEST(ReadIni, FtpSecondsTakeTheirRangeAndStopTheRunOutsideIt) {
    const struct {
        const char* line;
        std::string outcome;
    } cases[] = {
        {"", "120"},
        {"FTP_TIMEOUT=5\r\n", "5"},
        {"FTP_TIMEOUT=3600\r\n", "3600"},
        {"FTP_TIMEOUT=x\r\n", "120"},
        {"FTP_TIMEOUT=0\r\n", "Неверное значение параметра FTP_TIMEOUT: \"0\" (ожидается целое число от 1 до 3600)"},
        {"FTP_TIMEOUT=3601\r\n",
         "Неверное значение параметра FTP_TIMEOUT: \"3601\" (ожидается целое число от 1 до 3600)"},
        // Would be 1 if taken modulo 2^32.
        {"FTP_TIMEOUT=4294967297\r\n",
         "Неверное значение параметра FTP_TIMEOUT: \"4294967297\" (ожидается целое число от 1 до 3600)"},
        {"FTP_RETRY_DELAY=-1\r\n",
         "Неверное значение параметра FTP_RETRY_DELAY: \"-1\" (ожидается целое число от 0 до 3600)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The timeout is the field read for every row; the FTP_RETRY_DELAY row never gets that
        // far, as its value throws first.
        EXPECT_EQ(ReadOutcome(std::string("[PARAMS]\r\n") + c.line, {}, [](const TExpParams& p) {
                      return p.FTP.FtpTimeoutSec;
                  }),
                  c.outcome);
    }
}

// The pointer to member lets a single loop check a different string field in each row.
struct SwitchCase {
    std::vector<std::string> args;
    std::string TExpParams::*field;
    std::string expected;
};

TEST(ReadIni, CommandLineWinsKeyByKeyOnlyWithAValue) {
    TempDir tmp;
    std::string ini = tmp.Write("Ledgrix.ini", kIni);
    std::string outDir = tmp.dir() + "out";
    // A folder given by /PATH gains a trailing delimiter, unlike one from OUTDIR. Switches work
    // with "/" or "-" and in either case; one without a value, "/DEPS" or "/PATTERN:", leaves the
    // INI value in force.
    const SwitchCase cases[] = {
        {{"/PATH:" + outDir}, &TExpParams::OutPath, outDir + kPathDelim},
        {{"/FNAME:bank.txt"}, &TExpParams::OutFName, "bank.txt"},
        {{"/pattern:Sales"}, &TExpParams::PatternName, "Sales"},
        {{"-PATTERN:Sales"}, &TExpParams::PatternName, "Sales"},
        {{"/DEPS"}, &TExpParams::SDeps, "1002,1001,1005"},
        {{"/DEPS:7,8"}, &TExpParams::SDeps, "7,8"},
        {{"/T1:01.03.2024", "/T2:31.03.2024"}, &TExpParams::TypeV2, "31.03.2024"},
        {{"/PATTERN:"}, &TExpParams::PatternName, "Банк"},
    };
    for (const auto& c : cases) {
        TExpParams p;
        ReadIni(p, ini, c.args);
        EXPECT_EQ(p.*c.field, c.expected) << c.args[0];
    }
}

struct TypeCase {
    std::string ini;
    std::vector<std::string> args;
    std::string outcome;  // the type, or the error
};

// A non-numeric /T gives 1 and does not return to the INI's 3. The order of switches matters too:
// /T:2 before /T1 gives 2, but after /T1 the result is 1. The error names the source of the bad
// value, TYPE_ID or /T.
TEST(ReadIni, IntervalTypeFallsBackToOneAndStopsTheRunOutOfRange) {
    const TypeCase cases[] = {
        {"[PARAMS]\nTYPE_ID=3\n", {}, "3"},
        {"[PARAMS]\nTYPE_ID=abc\n", {}, "1"},
        {"[PARAMS]\n", {}, "1"},
        {"[PARAMS]\nTYPE_ID=3\n", {"/T:2"}, "2"},
        {"[PARAMS]\nTYPE_ID=3\n", {"/T:x"}, "1"},
        {"[PARAMS]\nTYPE_ID=3\n", {"/T:2", "/T1:05.2024"}, "2"},
        {"[PARAMS]\nTYPE_ID=3\n", {"/T1:05.2024", "/T:2"}, "1"},
        // An integer the 16-bit field cannot hold, 65537 being 1 modulo 2^16.
        {"[PARAMS]\nTYPE_ID=65537\n", {},
         "Неверное значение параметра TYPE_ID: \"65537\" (ожидается целое число от -32768 до 32767)"},
        {"[PARAMS]\nTYPE_ID=3\n", {"/T:4294967299"},
         "Неверное значение параметра /T: \"4294967299\" (ожидается целое число от -32768 до 32767)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadOutcome(c.ini, c.args, [](const TExpParams& p) { return p.TypeId; }), c.outcome) << c.ini;
    }
}

TEST(ReadIni, EmptyOutputFolderBecomesTheCurrentFolderAndIsCreated) {
    TempDir tmp;
    TExpParams p;
    // Neither level exists yet, so ReadIni has to create the parent as well.
    std::string made = tmp.dir() + "a/b";
    ReadIni(p, tmp.Write("Ledgrix.ini", "[PARAMS]\nOUTDIR=" + made + "\n"), {});
    EXPECT_TRUE(std::filesystem::is_directory(made));
    TExpParams q;
    ReadIni(q, tmp.Write("Ledgrix.ini", "[PARAMS]\n"), {});
    // Joining with an empty name adds the trailing separator that the expected path must have.
    EXPECT_EQ(q.OutPath, (std::filesystem::current_path() / "").string());
}

TEST(ReadIni, MissingFileNamesTheFullExpectedPath) {
    TempDir tmp;
    TExpParams p;
    std::string ini = tmp / "Ledgrix.ini";
    try {
        ReadIni(p, ini, {});
        // Without this line a ReadIni that accepted the missing file would pass the test
        // unnoticed.
        FAIL() << "no exception";
    } catch (const ELgxError& e) {
        EXPECT_EQ(std::string(e.what()), "не найден файл " + ini);
    }
}

TEST(ReadIni, OutputFileNameWithAFolderPartIsRefused) {
    struct Case {
        const char* iniName;  // OUTFNAME
        std::vector<std::string> args;
        const char* refused;  // the value named in the message; null: accepted
    } cases[] = {
        {"../../x.txt", {}, "../../x.txt"},
        {"sub\\x.txt", {}, "sub\\x.txt"},
        {"..", {}, ".."},
        {"ok.txt", {"/FNAME:/etc/x.txt"}, "/etc/x.txt"},
        {"ok.txt", {}, nullptr},
        {"отчёт (март).txt", {}, nullptr},
        {"../x.txt", {"/FNAME:given.txt"}, nullptr},  // the switch wins before the check
    };
    for (const auto& c : cases) {
        TempDir tmp;
        // OUTDIR points into the temporary folder, so accepted rows leave nothing in the current
        // one.
        std::string ini = tmp.Write("Ledgrix.ini", std::string("[PARAMS]\nOUTDIR=") + tmp.dir() +
                                                       "\nOUTFNAME=" + c.iniName + "\n");
        TExpParams p;
        if (!c.refused) {
            EXPECT_NO_THROW(ReadIni(p, ini, c.args)) << c.iniName;
            continue;
        }
        try {
            ReadIni(p, ini, c.args);
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "accepted " << c.refused;
        } catch (const ELgxError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Неверное имя файла выгрузки \"") + c.refused +
                                                 "\": ожидается имя файла без папки (OUTFNAME, /FNAME)");
        }
    }
}

TEST(StartParamsLines, LocalTargetTypeTwo) {
    TExpParams p;
    p.PatternName = "Банк";
    p.OutPath = "/srv/out/";
    p.UserName = "EXPORTER";
    p.SDeps = "1,2";
    p.TypeId = 2;
    p.TypeV1 = "02.2024";
    p.B_Date = EncodeDate(2024, 2, 1);
    p.E_Date = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    // The flag is negative but the printed label is positive, so true appears as "Нет".
    p.NotControlDicLink = true;
    p.DoCalc = true;
    p.Interval = 10;
    const std::vector<std::string> expected = {
        "Выгрузка данных ...",
        "Параметры выгрузки :",
        "  формат выгрузки   : Банк",
        "  каталог выгрузки  : /srv/out/",
        "  файл выгрузки  :  из схемы",
        "  путь к БД         : /db/host.fdb",
        "  пользователь      : EXPORTER",
        "  отделы            : 1,2",
        "  проверять привязки справочников : Нет",
        "  отдельный файл на отдел : Нет",
        "  игнорировать недостоверные ТО : Нет",
        "  контроль границ периода выгрузки : Нет",
        "  дорасчитать ТО с интервалом : 10",
        "  интервал выгрузки : ",
        "    за Февраль 2024",
        "  данные будут выгружены с 01.02.2024 по 29.02.2024",
        "",
        "Выгрузка данных :",
    };
    // Comparing the whole list fixes the order and spacing of the lines as well. The empty
    // OutFName prints as "из схемы", and the end date loses its time of 23:59:59.999.
    EXPECT_EQ(StartParamsLines(p, "/db/host.fdb"), expected);
}

TEST(StartParamsLines, FtpTargetAndTheOtherIntervalForms) {
    TExpParams p;
    p.Target = "FTP";
    p.FTP.FtpUser = "u";
    p.FTP.FtpHost = "srv";
    p.FTP.FtpPassword = "never-shown";
    p.FTP.FtpDir = "/in";
    p.OutFName = "bank.txt";
    p.DoReCalc = true;
    p.TypeId = 3;
    p.TypeV1 = "01.03.2024";
    p.TypeV2 = "31.03.2024";
    auto lines = StartParamsLines(p, "");
    // The indexes follow the layout of the previous test: the FTP line replaces the folder line at
    // 3, and the recalculation line takes place 12 from the interval one.
    EXPECT_EQ(lines[3], "  выгрузка пакетов на FTP сервер u@srv каталог /in ...");
    EXPECT_EQ(lines[4], "  файл выгрузки  : bank.txt");
    EXPECT_EQ(lines[12], "  пересчитать ТО ");
    EXPECT_EQ(lines[14], "    c 01.03.2024 по 31.03.2024");
    for (const auto& l : lines) EXPECT_EQ(l.find("never-shown"), std::string::npos);
    // The same structure is reused: type 1 reads TypeV1 as a number of days, and the TypeV2 left
    // from type 3 does not show.
    p.TypeId = 1;
    p.TypeV1 = "7";
    EXPECT_EQ(StartParamsLines(p, "")[14], "    за 7 дня(ей)");
}

}  // namespace
}  // namespace lgx
