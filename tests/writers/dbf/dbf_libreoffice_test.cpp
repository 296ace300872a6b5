// LibreOffice reads a dBase III table with code page 866 text (its dBase
// import with character set 30, IBM 866) and converts it to CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "writers/dbf/dbf_table.h"
#include "writers/dbf/dbf_test_reader.h"
#include "writers/dbf/dbf_test_util.h"

namespace lgx {
namespace {

// Writes a two-record table, has LibreOffice convert it to CSV and looks for the expected header
// and rows in the text. FindSoffice returns the first of the known paths that exists, or an empty
// string, on which the test is skipped. The table must be closed before the conversion starts,
// since another process reads it.
std::string FindSoffice() {
    for (const char* p : {"/usr/bin/soffice", "/usr/local/bin/soffice", "/usr/lib/libreoffice/program/soffice",
                          "/opt/libreoffice/program/soffice"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

TEST(DbfLibreOffice, ReadsAnOemDBase3Table) {
    std::string soffice = FindSoffice();
    if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed; the conversion check is skipped";
    auto dir = test::FreshTestDir();
    auto table = dir / "LO.DBF";
    {
        TDbfTable t;
        t.SetFileName(table.string());
        // Must agree with the import filter's character set below, or the Cyrillic names would
        // come out as other letters.
        t.SetOem(true);
        t.AddField("NAME", 'C', 20);
        t.AddField("SUM", 'N', 12, 2);
        t.AddField("CNT", 'N', 9);
        t.AddField("DT", 'D');
        t.AddField("OK", 'L');
        t.Create();
        t.Append();
        t.SetText("NAME", "Аптека №1 Ёлка");
        t.SetText("SUM", "-1234,5");
        t.SetText("CNT", "42");
        t.SetText("DT", "07.03.2024");
        t.SetText("OK", "T");
        t.Post();
        // Sets two of the five fields; the others stay blank and must arrive as empty cells.
        t.Append();
        t.SetText("NAME", "Склад");
        t.SetText("SUM", "0,1");
        t.Post();
        t.Close();
    }
    // A private profile, so that a LibreOffice already running elsewhere does
    // not take the conversion over.
    std::string cmd = soffice + " -env:UserInstallation=file://" + (dir / "profile").string() +
                      " --headless --infilter=dBase:30"
                      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1'"
                      " --outdir '" + dir.string() + "' '" + table.string() + "' > '" + (dir / "soffice.log").string() +
                      "' 2>&1";
    int rc = std::system(cmd.c_str());
    // The converter's own output went to the log, so a failure shows it here.
    ASSERT_EQ(rc, 0) << test::ReadWholeFile((dir / "soffice.log").string());
    std::string csv = test::ReadWholeFile((dir / "LO.csv").string());
    SCOPED_TRACE(csv);
    EXPECT_NE(csv.find("\"NAME,C,20\",\"SUM,N,12,2\",\"CNT,N,9,0\",\"DT,D\",\"OK,L\""), std::string::npos);
    // The match ends after CNT, so the way dates and logical values are shown does not matter.
    EXPECT_NE(csv.find("\"Аптека №1 Ёлка\",-1234.50,42,"), std::string::npos);
    // "0,1" is stored with the two decimals of SUM as 0.10, and the three commas after it enclose
    // the blank CNT and DT and precede the blank OK.
    EXPECT_NE(csv.find("\"Склад\",0.10,,,"), std::string::npos);
}

}  // namespace
}  // namespace lgx
