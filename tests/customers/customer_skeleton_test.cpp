// The shared pieces of the customer exporters: table layouts as text, SQL
// lines, and the file names every single-table member builds from the run's
// period and clock.
#include <gtest/gtest.h>

#include "customers/customer_module.h"
#include "customers/dbf_copy_exporter.h"
#include "customers/dbf_table_def.h"
#include "infra/format.h"

namespace lgx {
namespace {

TEST(DbfTableDefTest, ParsesTheLayoutNotation) {
    const auto f = ParseDbfFields("DEP_NAME C(30), DOC_DATE D,SUM N(15,2) , OK L, Q N(12)");
    std::vector<std::string> got;
    for (const auto& d : f) got.push_back(DbfFieldTitle(d));
    EXPECT_EQ(got, (std::vector<std::string>{"DEP_NAME C(30)", "DOC_DATE D", "SUM N(15,2)", "OK L", "Q N(12)"}));
    for (const char* bad : {"NAME", "NAME C", "NAME N(x)", "NAME C(5", "NAME N(15,-2)"})
        EXPECT_THROW(ParseDbfFields(bad), ELgxError) << bad;
}

TEST(SqlLinesTest, SplitsAtLineBreaks) {
    EXPECT_EQ(SqlLines("select 1\r\nfrom X\nwhere 1 = 1"),
              (std::vector<std::string>{"select 1", "from X", "where 1 = 1"}));
    EXPECT_TRUE(SqlLines("").empty());
}

// Every single-table DBF member names its file by the period or by the date
// of the run; the clock is fixed at 07.03.2024 14:05. (Members 10 and 12 read
// the period back from their query: their names are checked by whole runs.)
TEST(CustomerFileNameTest, NamesFollowThePeriodAndTheRunDate) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {5, "01310324.dbf"},          {6, "01032024-31032024.dbf"}, {8, "Ledgrix.dbf"},
        {9, "Dunmar.dbf"},            {11, "20240307.dbf"},          {13, "20240307.dbf"},
        {15, "20240307.dbf"},
        {16, "20240307.dbf"},         {17, "07032024.dbf"},          {18, "20240703.dbf"},
    };
    TExpParams p;
    p.B_Date = EncodeDate(2024, 3, 1);
    p.E_Date = EncodeDate(2024, 3, 31);
    for (const Case& c : cases) {
        const TCustomerExporterInfo* info = FindCustomerExporter(c.code);
        ASSERT_NE(info, nullptr) << c.code;
        ASSERT_NE(info->Create, nullptr) << info->ModuleName;
        std::unique_ptr<TCustomerExporter> m = info->Create();
        auto* member = dynamic_cast<TDbfCopyExporter*>(m.get());
        ASSERT_NE(member, nullptr) << info->ModuleName;
        member->SetClock([] { return EncodeDateTime(2024, 3, 7, 14, 5, 0, 0); });
        member->BeginRun(p);
        EXPECT_EQ(member->OutFileName(), c.name) << info->ModuleName;
    }
}

}  // namespace
}  // namespace lgx
