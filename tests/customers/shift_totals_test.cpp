// The shift payment totals of codes 10, 12 and 15 cover the receipts of the
// run's period only, on purpose: a shift that crosses the period's edge gets
// the totals of its receipts inside the period, equal to its rows there, and
// two exports of neighbouring days count each receipt once.
//
// Department 905 (hostdb/fixture_doc_sums_a.sql): shift 1 of 04.03 is made
// to run past midnight, its receipt 900254 (mixed payment, cash 20.00, card
// 15.00) dated 05.03.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

class ShiftTotalsTest : public CustomerRunTest {};

struct ShiftCase {
    int code;
    const char* shiftType;  // DOCTYPE of the shift's rows (mixed payments for 12)
    std::vector<const char*> fields;
    // The totals on shift 1's first record, per period.
    std::vector<std::string> firstDay, secondDay, bothDays;
};

TEST_F(ShiftTotalsTest, AShiftAcrossThePeriodsEdgeGetsTheTotalsOfItsReceiptsInThePeriod) {
    Exec("update KM_SMEN set CLOSEDATE = '2024-03-05 02:00:00' where SMEN_ID = 9025");
    Exec("update DOCS set DOCDATE = '2024-03-05', CLOSEDATE = '2024-03-05 00:30:00' where DOC_ID = 900254");
    const std::vector<ShiftCase> cases = {
        {10, "98", {"SDOCR", "SDOCE", "SDOCA"}, {"695", "2400", "100"}, {"20", "15", "0"}, {"715", "2415", "100"}},
        {12, "97", {"NALSUM", "BNALSUM"}, {"615", "900"}, {"20", "15"}, {"635", "915"}},
        {15, "40", {"NALSUM", "BNALSUM", "AVNSSUM"}, {"695", "2400", "100"}, {"20", "15", "0"},
         {"715", "2415", "100"}},
    };
    struct Period {
        const char* from;
        const char* to;
        std::vector<std::string> ShiftCase::*expected;
    };
    const std::vector<Period> periods = {{"04.03.2024", "04.03.2024", &ShiftCase::firstDay},
                                         {"05.03.2024", "05.03.2024", &ShiftCase::secondDay},
                                         {"04.03.2024", "05.03.2024", &ShiftCase::bothDays}};
    for (const ShiftCase& c : cases)
        for (const Period& p : periods) {
            SCOPED_TRACE(std::to_string(c.code) + " " + p.from + "-" + p.to);
            fs::remove_all(out());
            const std::string status = Export(c.code, "905", "", p.from, p.to);
            ASSERT_EQ(status.rfind("Выполнено (", 0), 0u) << status;
            ASSERT_EQ(Files(out()).size(), 1u);
            const DbfRead t = ReadDbf(out() + Files(out())[0], "cp866");
            ASSERT_TRUE(t.error.empty()) << t.error;
            std::vector<std::map<std::string, std::string>> shift1;
            for (const auto& r : t.Where("DOCTYPE", c.shiftType))
                if (r.at("DOCNUM") == "1") shift1.push_back(r);
            ASSERT_FALSE(shift1.empty());
            std::vector<std::string> totals;
            for (const char* f : c.fields) totals.push_back(shift1[0].at(f));
            EXPECT_EQ(totals, c.*p.expected);
        }
}

}  // namespace
}  // namespace lgx::test
