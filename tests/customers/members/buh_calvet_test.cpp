// TdmBuhCalvet (code 22): one dBase III table (Windows-1251) per kind of
// document, exported by the program from department 904 of the generated
// host database (hostdb/fixture_per_type.sql) and read back by dbfread, dbf
// and LibreOffice.
#include <gtest/gtest.h>

#include "customers/per_type_run.h"

namespace lgx::test {
namespace {

// Drives the member in two ways: Export runs it through the program on the host data, while
// OutcomeOnRows and RunOnRows give it a query written in the test. The checks follow the tables
// through two folders. They are built in the working folder and appear in the output folder once
// the run has succeeded, so a stopped run leaves its begun tables in the first and nothing in the
// second. A run also has to clear what an earlier one left in the working folder. Besides the
// folders, the tests compare status texts, layouts, record values and record counts.
class BuhCalvetTest : public PerTypeRunTest {};

TEST_F(BuhCalvetTest, WritesOneTablePerKindWithTheValuesOfItsDocuments) {
    const std::string status = Export(22, "904");
    // The status names every table this run wrote, in the order of the kinds.
    std::string written;
    // The first name gets no separator, so the text is the full paths joined by ", " exactly as
    // the status shows them.
    for (const char* name : {"INVOUCES.dbf", "REPRICES.dbf", "MOVES.dbf", "RETURNS.dbf", "OPTSALES.dbf", "INVENTS.dbf",
                             "CORRECTS.dbf", "SALES.dbf", "SALESRETURN.dbf"})
        written += (written.empty() ? "" : ", ") + out() + name;
    ASSERT_EQ(status, "Выполнено (" + written + ")") << LogText();
    // The same nine names as above, but sorted by name, which is how the folder listings are
    // compared.
    const std::vector<std::string> files = {"CORRECTS.dbf", "INVENTS.dbf",  "INVOUCES.dbf",
                                            "MOVES.dbf",    "OPTSALES.dbf", "REPRICES.dbf",
                                            "RETURNS.dbf",  "SALES.dbf",    "SALESRETURN.dbf"};
    // The whole listing is compared, so an unexpected additional file fails as well as a missing
    // one.
    EXPECT_EQ(Files(out()), files);
    // The tables stay in the working folder after a successful run; they are copied, not moved.
    EXPECT_EQ(Files(WorkFolder()), files);

    // An entry holds the table, its number of fields and a few fields by index from 0, written as
    // name, type, length and decimals. INVOUCES has 24 fields, so index 23 is its last; picking
    // late fields catches one inserted or dropped earlier in the layout.
    CheckLayouts(out(), "cp1251", 0x03,
                 {{"INVOUCES.dbf", 24, {{0, "DOCTYPE:N:9:0"}, {19, "SALLNDS:N:15:4"}, {23, "INVSF:C:20:0"}}},
                  {"RETURNS.dbf", 22, {{20, "SALLOPT:N:15:4"}, {21, "CNROZN:N:15:2"}}},
                  {"OPTSALES.dbf", 20, {{18, "SKDNAME:C:60:0"}, {19, "CROZN:N:15:2"}}},
                  {"MOVES.dbf", 19, {{14, "SKLADINN:C:15:0"}, {17, "CROZNOT:N:15:2"}, {18, "CROZNIN:N:15:2"}}},
                  {"CORRECTS.dbf", 18, {{16, "SKDNAME:C:60:0"}, {17, "CROZN:N:15:2"}}},
                  {"INVENTS.dbf", 20, {{17, "SUBTYPE:N:5:0"}, {19, "SSUPPALL:N:15:4"}}},
                  {"REPRICES.dbf", 18, {{7, "CROZNAFT:N:15:2"}, {9, "SOPTNNDS:N:15:4"}, {17, "SKDNAME:C:60:0"}}},
                  {"SALES.dbf", 20, {{1, "DOCDATE:D:8:0"}, {17, "ISRETURN:N:5:0"}, {19, "CNROZN:N:15:2"}}},
                  {"SALESRETURN.dbf", 18, {{11, "SOPTWNDS:N:15:2"}, {17, "ISRETURN:N:5:0"}}}});

    // An entry names the table, a key field with its value to find the record by, and the fields
    // to compare. Outgoing goods carry a minus in the quantity and the sums alike. For ITEMID
    // 990033 that is -2 * 90 = -180 before the discount, -18 of discount and -2 * 81 = -162 after
    // it. For the return, -200 without VAT and -20 of VAT make SALLNDS -220.
    CheckRecords(out(), "cp1251",
                 {{"INVOUCES.dbf", "CMPCODE", "90020",
                   {{"DOCTYPE", "1"}, {"OBJ2TYPE", "3"}, {"OBJ2CODE", "9020"}, {"OPERCODE", "2"},
                    {"NUMDCM", "П-904"}, {"QNTEND", "10"}, {"SNDSOPT", "100"}, {"SENDROZ", "1500"},
                    {"SOPTNNDS", "1000"}, {"DOCDATE", "2024-03-01"}, {"SKDCODE", "904"},
                    {"CMPNAME", "Нурофен таб. 200мг №10"}, {"CMPART", "NUR-200"}, {"INN", "7704009020"},
                    {"CONTRNM", "ООО \"Поставщик 904\""}, {"SKLADINN", "7704000904"}, {"DOCCODE", "900200"},
                    {"SKDNAME", "Узел 904"}, {"SALLNDS", "3400"}, {"SALLOPT", "400"},
                    {"DATANAKL", "2024-02-28"}, {"INVNUM", "Н-904"}, {"INVSF", "СФ-904"}}},
                  // Sold by blisters: the quantity is in packs.
                  {"INVOUCES.dbf", "CMPCODE", "90022", {{"QNTEND", "5"}, {"SOPTNNDS", "1000"}}},
                  {"RETURNS.dbf", "CMPCODE", "90020",
                   {{"DOCTYPE", "5"}, {"OBJ2TYPE", "3"}, {"OBJ2CODE", "9020"}, {"OPERCODE", "10"},
                    {"NUMDCM", "В-904"}, {"QNTEND", "-2"}, {"SNDSOPT", "-20"}, {"SENDROZ", "-300"},
                    {"SOPTNNDS", "-200"}, {"SALLNDS", "-220"}, {"SALLOPT", "-20"}, {"CNROZN", "150"}}},
                  {"MOVES.dbf", "CMPCODE", "90001",
                   {{"DOCTYPE", "202"}, {"OBJ2TYPE", "4"}, {"OBJ2CODE", "900"}, {"OPERCODE", "2"},
                    {"DOCCODE", "900203"}, {"SKDCODE", "904"}, {"QNTEND", "2"}, {"SENDROZ", "120"},
                    {"CROZNOT", "60"}, {"CROZNIN", "60"}}},
                  {"REPRICES.dbf", "CMPCODE", "90021",
                   {{"DOCTYPE", "23"}, {"OBJ2TYPE", "5"}, {"OBJ2CODE", "904"}, {"OPERCODE", "6"},
                    {"QNTEND", "5"}, {"SNDSOPT", "50"}, {"SOPTNNDS", "250"}, {"CROZNAFT", "90"},
                    {"CROZNBEF", "80"}}},
                  // Every write-off line is outgoing, whatever its subtype and
                  // its stored sign: subtype 310 brings goods back (stored +1).
                  {"CORRECTS.dbf", "DOCCODE", "900206",
                   {{"DOCTYPE", "26"}, {"OBJ2TYPE", "5"}, {"OBJ2CODE", "904"}, {"OPERCODE", "10"},
                    {"QNTEND", "-1"}, {"SNDSOPT", "-10"}, {"SOPTNNDS", "-100"}, {"SENDROZ", "-150"},
                    {"CROZN", "150"}}},
                  {"CORRECTS.dbf", "DOCCODE", "900208",
                   {{"DOCTYPE", "26"}, {"OPERCODE", "10"}, {"QNTEND", "-1"}, {"SNDSOPT", "-10"},
                    {"SOPTNNDS", "-50"}, {"SENDROZ", "-80"}, {"CROZN", "80"}}},
                  {"OPTSALES.dbf", "CMPCODE", "90022",
                   {{"DOCTYPE", "4"}, {"OBJ2TYPE", "1"}, {"OBJ2CODE", "9021"}, {"OPERCODE", "3"},
                    {"QNTEND", "-2"}, {"SENDROZ", "-600"}, {"INN", "7704009021"},
                    {"CONTRNM", "ООО \"Клиника 904\""}, {"CROZN", "300"}}},
                  {"INVENTS.dbf", "CMPCODE", "90020",
                   {{"DOCTYPE", "15"}, {"OBJ2TYPE", "0"}, {"OBJ2CODE", "904"}, {"OPERCODE", "10"},
                    {"QNTEND", "1"}, {"SNDSOPT", "10"}, {"SOPTNNDS", "100"}, {"SENDROZ", "150"},
                    {"SUBTYPE", "191"}, {"SSUPNDS", "10"}, {"SSUPPALL", "110"}}},
                  {"INVENTS.dbf", "CMPCODE", "90022",
                   {{"DOCTYPE", "16"}, {"OPERCODE", "20"}, {"QNTEND", "0.5"}, {"SOPTNNDS", "100"},
                    {"SENDROZ", "150"}}},
                  // From a reservation of the online service.
                  {"SALES.dbf", "ITEMID", "990030",
                   {{"DOCTYPE", "311"}, {"DOCDATE", "2024-03-20"}, {"SALETYPE", "1"}, {"SKDCODE", "904"},
                    {"QNTEND", "-1"}, {"CROZNDSC", "150"}, {"SROZNDSC", "-150"}, {"SDISC", "0"},
                    {"SROZN", "-150"}, {"SOPTNNDS", "-100"}, {"SNDSOPT", "-10"}, {"SOPTWNDS", "-110"},
                    {"SKLADINN", "7704000904"}, {"DTMODIFY", "2024-03-20"}, {"ISRETURN", "0"},
                    {"CNROZN", "150"}}},
                  {"SALES.dbf", "ITEMID", "990033",
                   {{"DOCTYPE", "1"}, {"QNTEND", "-2"}, {"CROZNDSC", "81"}, {"SROZNDSC", "-162"},
                    {"SDISC", "-18"}, {"SROZN", "-180"}, {"SOPTWNDS", "-120"}, {"CNROZN", "90"}}},
                  {"SALESRETURN.dbf", "CMPCODE", "90020",
                   {{"DOCTYPE", "1"}, {"DOCDATE", "2024-03-21"}, {"QNTEND", "1"}, {"SROZN", "150"},
                    {"ISRETURN", "1"}}}});

    // Left out: the annulled sale, the write-off of subtype 313, the inventory
    // line without a difference.
    EXPECT_EQ(ReadDbf(out() + "SALES.dbf", "cp1251").rows.size(), 2u);
    // These are the documents 900206 and 900208 compared above. The lookup by key would not notice
    // a third record, the count does.
    EXPECT_EQ(ReadDbf(out() + "CORRECTS.dbf", "cp1251").rows.size(), 2u);
    // The two records are those of the goods 90020 and 90022 checked above.
    EXPECT_EQ(ReadDbf(out() + "INVENTS.dbf", "cp1251").rows.size(), 2u);
}

TEST_F(BuhCalvetTest, DaysOfSaleReceiptsOnlyGiveTheSalesTableAloneAndNothingStaleStays) {
    // Left by an earlier run in the working folder.
    tmp_.Write("tmp/Ledgrix/INVOUCES.dbf", "old");
    // A file inside a subfolder, so that clearing just the top level of the working folder is not
    // enough.
    tmp_.Write("tmp/Ledgrix/old/MOVES.dbf", "old");
    // The same day is given as start and end, so both bounds have to be inclusive for its sales to
    // be found. The customer return compared in the test above is dated 21.03 and falls outside,
    // hence no SALESRETURN table.
    const std::string status = Export(22, "904", "", "20.03.2024", "20.03.2024");
    ASSERT_EQ(status, "Выполнено (" + out() + "SALES.dbf)") << LogText();
    EXPECT_EQ(Files(out()), std::vector<std::string>{"SALES.dbf"});
    // The full listing shows that the old INVOUCES.dbf is gone, not merely that the new table was
    // added.
    EXPECT_EQ(Files(WorkFolder()), std::vector<std::string>{"SALES.dbf"});
    // The subfolder itself must go too, not only the file in it.
    EXPECT_FALSE(fs::exists(WorkFolder() + "old"));

    // LibreOffice reads the table as the customer's spreadsheet would (34: Windows-1251;
    // the CSV in UTF-8). A private profile keeps other LibreOffice runs out.
    int code = 0;
    // The number 34 has two meanings here: in the input filter it is the character set, in the CSV
    // options it is the code of the double quote, next to 44 for the comma. The single quotes keep
    // the shell from splitting the options at blanks and from reading the parentheses. Error
    // output is merged in, so the log explains a failed conversion.
    const std::string log = CommandOutput(
        "/usr/bin/soffice -env:UserInstallation=file://" + (tmp_ / "lo-profile") +
            " --headless --infilter=dBase:34 --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir '" +
            (tmp_ / "csv") + "' '" + out() + "SALES.dbf' 2>&1",
        &code);
    ASSERT_EQ(code, 0) << log;
    const std::string csv = ReadFileText(tmp_ / "csv/SALES.csv");
    // Attaches the whole CSV text to the failures reported below.
    SCOPED_TRACE(csv);
    // LibreOffice puts the type and size of a dBase field into its heading. Those headings contain
    // commas and are therefore quoted; a date field shows no length.
    EXPECT_NE(csv.find("\"DOCTYPE,N,9,0\",\"DOCDATE,D\",\"SALETYPE,N,5,0\""), std::string::npos);
    EXPECT_NE(csv.find("\"Нурофен таб. 200мг №10\""), std::string::npos);
    EXPECT_NE(csv.find("311,"), std::string::npos);
    // The discounted sum, the discount and the full sum of ITEMID 990033 in neighbouring columns,
    // with the two decimals of their fields.
    EXPECT_NE(csv.find("-162.00,-18.00,-180.00"), std::string::npos);
}

// Rows the host data cannot produce, given to the member in its query.
struct RowsCase {
    std::string name;  // the rows
    std::string sql;
    // The complete text the member returns, compared for equality, so the leading blanks count.
    std::string result;
    std::vector<std::string> workFiles;  // the tables left in the working folder
};

TEST_F(BuhCalvetTest, OutcomeListsEveryTableWithItsRecords) {
    // RDB$DATABASE is Firebird's system table with a single row, so each select built on it gives
    // exactly one row.
    const std::string row = "cast('Н-1' as varchar(20)) as NUMDCM from RDB$DATABASE";
    // Two rows of kind 1 and then one of kind 40. The query has just two columns, so the member
    // must cope with the absence of the others.
    const ExportOutcome o = OutcomeOnRows(
        22, "select 1 as DOCTYPE_SA, " + row + " union all select 1, " + row + " union all select 40, " + row);
    EXPECT_EQ(o.Class, TOutcomeClass::Ok) << o.Message;
    EXPECT_FALSE(o.Failed());
    EXPECT_EQ(o.Message, "  Выгружено 3 записей");
    // The counts are kept per table, 2 and 1, and add up to the 3 records of the message.
    EXPECT_EQ(o.Files, (std::vector<TWrittenFile>{{out() + "INVOUCES.dbf", 2}, {out() + "SALES.dbf", 1}}));
    EXPECT_EQ(o.OutputName, out() + "INVOUCES.dbf, " + out() + "SALES.dbf");
    EXPECT_EQ(Files(out()), (std::vector<std::string>{"INVOUCES.dbf", "SALES.dbf"}));
}

TEST_F(BuhCalvetTest, RowsThatStopTheRunOrNoRowsCopyNothing) {
    const std::string row = "cast('Н-1' as varchar(20)) as NUMDCM from RDB$DATABASE";
    // Kind 5 stops the run at its row: after a row of kind 1 the INVOUCES table has already been
    // begun, as the first row nothing has. In the order 40, 1, 40 both tables exist by the time
    // kind 40 returns, and the run stops instead of reopening SALES. The condition 1 = 0 gives a
    // query with columns but no rows.
    const std::vector<RowsCase> cases = {
        {"unknown kind", "select 1 as DOCTYPE_SA, " + row + " union all select 5, " + row,
         "Ошибка :Тип документа не реализован : 5", {"INVOUCES.dbf"}},
        {"kind without rows before", "select 5 as DOCTYPE_SA, " + row, "Ошибка :Тип документа не реализован : 5", {}},
        {"kind coming back", "select 40 as DOCTYPE_SA, " + row + " union all select 1, " + row +
                                 " union all select 40, " + row,
         "Ошибка :Строки типа документа 40 идут в запросе не подряд", {"INVOUCES.dbf", "SALES.dbf"}},
        {"no rows", "select 1 as DOCTYPE_SA, " + row + " where 1 = 0", "  Нет данных для выгрузки", {}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value that is not empty, so the check below proves that the run clears the
        // name; an empty start would pass even if nothing touched it.
        std::string fileName = "unset";
        EXPECT_EQ(RunOnRows(22, c.sql, fileName), c.result);
        EXPECT_EQ(fileName, "");
        EXPECT_EQ(Files(out()), std::vector<std::string>{});
        // The cases share one folder, so this also checks the clearing between runs: the first
        // case leaves a table and the second expects none.
        EXPECT_EQ(Files(WorkFolder()), c.workFiles);
    }
}

}  // namespace
}  // namespace lgx::test
