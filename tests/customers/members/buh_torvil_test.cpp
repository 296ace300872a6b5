// TdmBuhTorvil (code 20): one dBase IV table (code page 866) per host document
// type, named with the run's start time, exported by the program from
// department 904 of the generated host database (hostdb/fixture_per_type.sql)
// and read back by dbfread and dbf.
#include <time.h>

#include <regex>

#include <gtest/gtest.h>

#include "customers/per_type_run.h"

namespace lgx::test {
namespace {

// The local time as "yyyymmddhhnnss", comparable as text.
std::string LocalStamp() {
    // Fixed-width, zero-padded fields running from year down to second make text order equal time
    // order, so two stamps can be compared as plain strings.
    const time_t now = ::time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &t);
    return buf;
}

// "ddmmyyyyhhnnss" in the same order.
std::string Comparable(const std::string& ddmmyyyyhhnnss) {
    // For example "20032024153045" is cut into "2024", "03", "20" and "153045" and gives
    // "20240320153045". The input needs at least 8 characters, or substr(8) throws; the 14-digit
    // group of the regex in ExportAndTime ensures that.
    return ddmmyyyyhhnnss.substr(4, 4) + ddmmyyyyhhnnss.substr(2, 2) + ddmmyyyyhhnnss.substr(0, 2) +
           ddmmyyyyhhnnss.substr(8);
}

// The table names contain a time that is known only once the export has run, so the tests take it
// from ExportAndTime and build the expected names from it.
class BuhTorvilTest : public PerTypeRunTest {
protected:
    // Exports the period and returns the run's time from the returned name,
    // checking that it lies within the run.
    std::string ExportAndTime(const std::string& from, const std::string& to) {
        // The two stamps must enclose the Export call, since they are the bounds for the time in
        // the file name.
        const std::string before = LocalStamp();
        const std::string status = Export(20, "904", "", from, to);
        const std::string after = LocalStamp();
        std::smatch m;
        // The returned name has a literal asterisk where each table has its type's prefix. Group 1
        // is the folder before it, group 2 the 14 digits of the run's time.
        const std::regex re("Выполнено \\((.*)\\*_BODIES_ALLINONE_([0-9]{14})\\.dbf\\)");
        // ASSERT macros need a function returning void, so a mismatch is recorded here and an
        // empty string returned; callers must check for it before building names. The match
        // results point into status, which therefore has to be a named variable.
        EXPECT_TRUE(std::regex_match(status, m, re)) << status << LogText();
        if (m.empty()) return {};
        EXPECT_EQ(m[1].str(), out());
        const std::string time = m[2].str();
        // Both bounds are inclusive because the stamps resolve only to seconds: a run that starts
        // and ends within one second gives three equal values.
        EXPECT_LE(before, Comparable(time));
        EXPECT_GE(after, Comparable(time));
        return time;
    }
};

TEST_F(BuhTorvilTest, WritesOneTablePerTypeWithTheValuesOfItsDocumentLines) {
    const std::string time = ExportAndTime("01.03.2024", "31.03.2024");
    ASSERT_FALSE(time.empty());
    const std::string s = "_BODIES_ALLINONE_" + time + ".dbf";
    // The vectors are compared position by position, so the names have to stand in alphabetical
    // order.
    const std::vector<std::string> files = {"FNDPART" + s, "PRIHOD" + s, "RETPRIH" + s, "SALES" + s,
                                            "TRAPTEKA" + s};
    EXPECT_EQ(Files(out()), files);
    // The tables stay in the work folder under the same names after they have been copied to the
    // output folder.
    EXPECT_EQ(Files(WorkFolder()), files);

    // Each entry gives the table, its number of fields and some fields by zero-based position, so
    // 43 is the last of the 44 in PRIHOD.
    CheckLayouts(out(), "cp866", 0x03,
                 {{"PRIHOD" + s, 44, {{0, "GLKEY:C:25:0"}, {7, "COMMENT:C:250:0"}, {8, "APT_KEY:C:25:0"},
                                      {43, "MARK:N:20:5"}}},
                  {"RETPRIH" + s, 40, {{22, "RVNDR_DATE:D:8:0"}, {37, "OWNR_KEY:C:25:0"}, {39, "PRIHOD:C:25:0"}}},
                  {"FNDPART" + s, 40, {{37, "OWNR_KEY:C:25:0"}, {38, "VNDR1:C:100:0"}, {39, "VNDR2:D:8:0"}}},
                  {"TRAPTEKA" + s, 44, {{20, "RGLKEY:N:20:5"}, {35, "VND_COD:C:100:0"}, {43, "MARK:N:20:5"}}},
                  {"SALES" + s, 64, {{21, "KASSANAME:C:25:0"}, {53, "CHDATE:C:8:0"}, {63, "PAYM:N:20:5"}}}});

    // The expected name breaks off in the middle of a word, which shows that a long name is cut
    // and does not fail the export.
    const std::string supplier =
        "Общество с ограниченной ответственностью \"Поставщик лекарственных средств и изделий медицинского "
        "назначения для аптек торговой сети номер девятьсот че";  // the first 150 characters
    // Each entry names a table, the key field and value that select a record, and the fields to
    // compare. Sums without tax follow from those with it: at 10 percent, 1500 / 1.1 gives 1363.64
    // in PRIHOD, while FNDPART keeps four decimals, 150 / 1.1 = 136.3636. In sale 900212 the
    // discount is taken off, 180 - 18 = 162. The return 900215 points to sale 900211 through
    // PARENT and has its quantity in RAMOUNT2 instead of RAMOUNT1.
    CheckRecords(out(), "cp866",
                 {{"PRIHOD" + s, "RGLKEY", "990030",
                   {{"GLKEY", "900200"}, {"OUTNAME", "П-904"}, {"PARENT", ""}, {"CREATED", "2024-03-01"},
                    {"LSTWRT", "2024-03-01"}, {"IDSTATE", "3"}, {"ROWS", "3"}, {"COMMENT", "Приход поставщика 904"},
                    {"APT_KEY", "A904"}, {"APT_NAME", "Аптека 904"}, {"VNDR_KEY", "П9020"},
                    {"VNDR_NAME", supplier}, {"VNDR_INN", "7704009020"}, {"OTD_KEY", "904"},
                    {"OTD_NAME", "Аптека 904"}, {"OSBNDS", "3000"}, {"OSSNDS", "3400"}, {"VNDR_DOC", "Н-904"},
                    {"VNDR_DATE", "2024-02-28"}, {"RSBNDS", "4060.61"}, {"RSSNDS", "4600"},
                    {"PAID_DATE", "2024-03-05"}, {"PAID_SUMM", "3400"}, {"RNUM", "1"}, {"RAMOUNT", "10"},
                    {"ROSBNDS", "1000"}, {"ROSSNDS", "1100"}, {"RRSBNDS", "1363.64"}, {"RRSSNDS", "1500"},
                    {"RNOMKEY", "90020"}, {"RNOMNAME1", "Нурофен таб. 200мг №10"},
                    {"RNOMNAME2", "Нурофен таблетки 200 мг, 10 шт."}, {"RPRZKEY", "900"},
                    {"RPRZNAME1", "АО \"Эталонфарм\""}, {"RPRZNAME2", "Россия"}, {"NDS1", "10"}, {"NDS2", "100"},
                    {"OWNR_KEY", "904"}, {"USN", "0"}, {"CHF_DATE", "2024-02-28"}, {"CHF_NUM", "СФ-904"},
                    {"MARK", "1"}}},
                  {"PRIHOD" + s, "RGLKEY", "990032", {{"RAMOUNT", "5"}, {"RNUM", "3"}}},
                  {"RETPRIH" + s, "RGLKEY", "990030",
                   {{"GLKEY", "900201"}, {"PARENT", "900200"}, {"COMMENT", "Возврат брака"}, {"VNDR_KEY", "П9020"},
                    {"RVNDR_DOC", "Н-904"}, {"RVNDR_DATE", "2024-02-28"}, {"RAMOUNT1", "2"}, {"RAMOUNT2", "2"},
                    {"OSBNDS", "200"}, {"ROSBNDS", "200"}, {"ROSSNDS", "220"}, {"RRSSNDS", "300"},
                    {"RRSBNDS", "272.73"}, {"PRIHOD", "900200"}}},
                  {"TRAPTEKA" + s, "RGLKEY", "990031",
                   {{"GLKEY", "900202"}, {"APTK_FROM", "A904"}, {"APTK_TO", "A900"}, {"APTN_FROM", "Аптека 904"},
                    {"APTN_TO", "Аптека Эталон"}, {"OTDK_FROM", "904"}, {"OTDK_TO", "900"},
                    {"OTDN_FROM", "Аптека 904"}, {"OTDN_TO", "Аптека Эталон"}, {"RAMOUNT", "1"}, {"RAMOUNT2", "1"},
                    {"ROSBNDS", "50"}, {"ROSSNDS", "60"}, {"RRSSNDS", "80"}, {"VND_COD", "П9020"},
                    {"PRH_DAT1", "2024-03-01"}, {"PRH_NUM1", "П-904"}, {"PRH_DAT2", "2024-02-28"},
                    {"PRH_NUM2", "Н-904"}}},
                  // Only the surplus: goods found.
                  {"FNDPART" + s, "RGLKEY", "990030",
                   {{"GLKEY", "900210"}, {"RAMOUNT1", "1"}, {"RAMOUNT2", "8"}, {"ROSBNDS", "100"},
                    {"ROSSNDS", "110"}, {"RRSSNDS", "150"}, {"RRSBNDS", "136.3636"}, {"OSBNDS", "100"},
                    {"VNDR_KEY", "П9020"}, {"VNDR1", "N-904"}, {"VNDR2", "2027-06-30"}}},
                  {"SALES" + s, "GLKEY", "900211",
                   {{"RGLKEY", "990030"}, {"RAMOUNT1", "1"}, {"RAMOUNT2", "0"}, {"KASSAKEY", "9041"},
                    {"KASSANAME", "Касса №1 торгового зала а"}, {"SMENANUM1", "7"}, {"SMENADATE1", "2024-03-20"},
                    {"SMENADATE2", "2024-03-20"}, {"KASSIRKEY", "9020"}, {"KASSIRNAME", "Торвилова Т.Т."},
                    {"PRSSNDS1", "150"}, {"PRSSNDS2", "0"}, {"PAYM", "1"}, {"CHDATE", "20032024"},
                    {"RPRSSNDS1", "150"}, {"ROSSNDS", "110"}, {"RRSSNDS", "150"}, {"VNDR1", "N-904"}}},
                  {"SALES" + s, "GLKEY", "900212",
                   {{"RGLKEY", "990033"}, {"RAMOUNT1", "2"}, {"RPRSSNDS1", "180"}, {"RPRSSNDS2", "18"},
                    {"RRSSNDS", "162"}, {"PRSSNDS2", "162"}, {"PAYM", "2"}}},
                  {"SALES" + s, "GLKEY", "900215", {{"PARENT", "900211"}, {"RAMOUNT1", "0"}, {"RAMOUNT2", "1"}}}});

    // Left out: the annulled sale and its annulment, the inventory lines without a surplus.
    EXPECT_EQ(ReadDbf(out() + "SALES" + s, "cp866").rows.size(), 3u);
    // The lookup by key above would not notice additional records; the count does.
    EXPECT_EQ(ReadDbf(out() + "FNDPART" + s, "cp866").rows.size(), 1u);
}

TEST_F(BuhTorvilTest, DaysOfSaleReceiptsOnlyGiveTheSalesTableAlone) {
    // A leftover table of another type with an older time. The lists below hold only if the run
    // clears it from the work folder and does not copy it to the output.
    tmp_.Write("tmp/Ledgrix/PRIHOD_BODIES_ALLINONE_01012024000000.dbf", "old");
    const std::string time = ExportAndTime("20.03.2024", "20.03.2024");
    ASSERT_FALSE(time.empty());
    const std::vector<std::string> files = {"SALES_BODIES_ALLINONE_" + time + ".dbf"};
    EXPECT_EQ(Files(out()), files);
    EXPECT_EQ(Files(WorkFolder()), files);
}

TEST_F(BuhTorvilTest, AnUnknownTypeStopsTheRunAndCopiesNothing) {
    std::string fileName;
    // RDB$DATABASE has a single row, so each select yields one record. The known type 40 comes
    // first, so that a table has already been started when type 12 stops the run; the message ends
    // with the rejected type.
    EXPECT_EQ(RunOnRows(20,
                        "select 40 as DOCTYPE, cast('1' as varchar(25)) as GLKEY from RDB$DATABASE"
                        " union all select 12, '2' from RDB$DATABASE",
                        fileName),
              "Ошибка :Тип документа не реализован : 12");
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(Files(out()), std::vector<std::string>{});
    // The table started for the first row remains in the work folder although nothing reaches the
    // output. The size must be asserted before work[0] is read.
    const auto work = Files(WorkFolder());
    ASSERT_EQ(work.size(), 1u);
    // The run's time is not returned on failure, so the name can only be matched by pattern.
    EXPECT_TRUE(std::regex_match(work[0], std::regex("SALES_BODIES_ALLINONE_[0-9]{14}\\.dbf"))) << work[0];
}

}  // namespace
}  // namespace lgx::test
