// The demo patterns imported with "-L" and exported through the program on the
// generated host database, the files read back by a reader nobody here wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app_process.h"
#include "support/command_output.h"
#include "support/markdown_blocks.h"

namespace lgx::test {
namespace {

class DemoExportTest : public AppProcessTest {
protected:
    // Imports the demo pattern, exports March 2024 of departments 1, 2 and 4
    // with it; returns the status.
    std::string ImportAndExport(const std::string& pattern, const std::string& deps = "1\n2\n4\n") {
        const std::string file = std::string(LGX_SOURCE_DIR) + "/demo/patterns/" + pattern + ".xml";
        EXPECT_EQ(Run("-L '" + file + "'"), 0);
        tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=EXS_USER\nPASSWORD=x\nPATTERN=" + pattern +
                                          "\nTYPE_ID=3\nTYPE_V1=01.03.2024\nTYPE_V2=31.03.2024\nOUTDIR=" + out() +
                                          "\n[DEPS]\n" + deps);
        EXPECT_EQ(Run(""), 0);
        return Status();
    }
    std::string out() const { return tmp_ / "out/"; }

    // Runs a Python snippet with Debian's interpreter; returns what it printed.
    static std::string Python(const std::string& code) {
        return ::lgx::test::CommandOutput("/usr/bin/python3 -c \"" + code + "\" 2>&1");
    }
};

TEST_F(DemoExportTest, TextPatternWritesTheWholeMonth) {
    const std::string status = ImportAndExport("Бухгалтерия_TXT");
    const std::string file = out() + "obor_20240301_20240331.txt";
    EXPECT_EQ(status.rfind("Выполнено (" + file + " Выгружено ", 0), 0u) << status << "\n" << LogText();
    const std::string text = ReadFileText(file);
    // Windows-1251: "ОБОРОТЫ" is CE C1 CE D0 CE D2 DB, lines end with CR LF.
    EXPECT_EQ(text.rfind("\xCE\xC1\xCE\xD0\xCE\xD2\xDB", 0), 0u);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
}

TEST_F(DemoExportTest, SpreadsheetPatternIsReadBackByXlrd) {
    const std::string status = ImportAndExport("Реестр_XLS");
    const std::string file = out() + "reestr_20240301-20240331.xls";
    ASSERT_EQ(status.rfind("Выполнено (" + file + " Выгружено ", 0), 0u) << status << "\n" << LogText();
    const std::string rows = status.substr(status.find("Выгружено ") + std::string("Выгружено ").size());
    const std::string read = Python("import xlrd; s = xlrd.open_workbook('" + file +
                                    "').sheet_by_index(0); print(s.name, s.nrows - 3, s.cell_value(2, 0))");
    // The header is row 3; every exported record is one row below it.
    EXPECT_EQ(read, "Реестр " + rows.substr(0, rows.find(' ')) + " Код операции\n") << read;
}

TEST_F(DemoExportTest, DbfPatternIsReadBackByDbfread) {
    // The demo chain leaves one supplier without INN on purpose; this pattern
    // checks INN, so the run would stop at the reference check.
    Exec("update PARTNERS set INN = '7700000000' where INN is null or INN = ''");
    const std::string status = ImportAndExport("Бухгалтерия_DBF", "1\n");
    const std::string file = out() + "oper_010324.dbf";
    ASSERT_EQ(status.rfind("Выполнено (" + file + " Выгружено ", 0), 0u) << status << "\n" << LogText();
    const std::string read = Python("import dbfread; t = dbfread.DBF('" + file +
                                    "', encoding='cp866'); r = list(t); print(len(r) > 0, ','.join(t.field_names), "
                                    "r[0]['DEP_ID'], r[0]['DEP_CODE'])");
    EXPECT_EQ(read, "True OPER,KODOP,DOCNO,DOCDATE,DEP_ID,DEP_CODE,PARTNER,INN,NDS,SSUM,SNDS,RSUM,RNDS,COMMENT 1 О0001\n")
        << read;
}

// The DBF pattern splits every operation by VAT rate and keys on the purchase
// sum: lines at 18 % (data before the change of the rate) must give records
// with the rate 18 next to those at 10 %, and no record is lost.
TEST_F(DemoExportTest, DbfSplitKeepsTheLinesAtEighteenPercent) {
    Exec("update PARTNERS set INN = '7700000000' where INN is null or INN = ''");
    for (const char* table : {"MEDICINE", "ITEMS", "DOCITEM", "TOV_ITEMS"})
        Exec(std::string("update ") + table + " set NDS = 18 where NDS = 20");
    const std::string status = ImportAndExport("Бухгалтерия_DBF", "1\n");
    const std::string file = out() + "oper_010324.dbf";
    ASSERT_EQ(status.rfind("Выполнено (" + file + " Выгружено ", 0), 0u) << status << "\n" << LogText();
    const std::string read = Python("import dbfread; t = dbfread.DBF('" + file +
                                    "', encoding='cp866'); print(sorted(set(int(r['NDS']) for r in t)))");
    EXPECT_EQ(read, "[0, 10, 18]\n") << read;  // the chain also sells goods at 0 %
}

// The commands demo/README.md shows in its example block, run in order from a
// folder that holds the demo patterns as the repository does; only the output
// folder of "-PATH:" is moved into the test's own folder.
TEST_F(DemoExportTest, ReadmeCommandsRunAsWritten) {
    std::filesystem::create_directory_symlink(std::string(LGX_SOURCE_DIR) + "/demo", tmp_ / "demo");
    std::filesystem::create_directories(out());
    tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=EXS_USER\nPASSWORD=x\n");
    std::vector<std::string> commands;
    for (const std::string& line :
         FencedBlockLines(ReadFileText(std::string(LGX_SOURCE_DIR) + "/demo/README.md"), "sh example"))
        if (line.rfind("Ledgrix ", 0) == 0) commands.push_back(line.substr(8));
    ASSERT_EQ(commands.size(), 2u);
    for (std::string& args : commands) {
        if (size_t p = args.find("-PATH:/tmp/out"); p != std::string::npos) args.replace(p + 6, 8, out());
        ASSERT_EQ(Run(args), 0) << args;
    }
    const std::string status = Status();
    EXPECT_EQ(status.rfind("Выполнено (" + out() + "obor_20240301_20240331.txt Выгружено ", 0), 0u)
        << commands[1] << "\n" << status << "\n" << LogText();
}

}  // namespace
}  // namespace lgx::test
