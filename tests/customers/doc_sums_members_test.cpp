// What TdmBuhSintar (13), TdmBuhHembra (17) and TdmBuhZelmar (18) share:
// file names after today's date, and a period without documents.
#include <gtest/gtest.h>

#include <set>

#include "customer_run.h"
#include "customers/dbf_copy_exporter.h"
#include "customers/exporter_registry.h"
#include "infra/format.h"

namespace lgx::test {
namespace {

// Checks three exporters, picked by code, in two ways. One test creates each from the registry,
// fixes its clock, starts a run and compares the file name; the other runs the whole program over
// a period without documents and examines status, log and output folder.
struct NameCase {
    int code;
    const char* name;
};

TEST(DocSumsMembersFileName, IsTodaysDateInTheMembersOrder) {
    // 25 March 2024, 23:59: day and month cannot be taken for each other.
    const DateTime clock = EncodeDateTime(2024, 3, 25, 23, 59, 0, 0);
    TExpParams params;
    // The period lies in February and the clock in March, so a name built from the period would
    // fail.
    params.B_Date = EncodeDate(2024, 2, 1);
    params.E_Date = EncodeDate(2024, 2, 29);
    for (const NameCase& c : {NameCase{13, "20240325.dbf"}, NameCase{17, "25032024.dbf"},
                              NameCase{18, "20242503.dbf"}}) {
        const TCustomerExporterInfo* info = FindCustomerExporter(c.code);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->Create, nullptr) << c.code;
        std::unique_ptr<TCustomerExporter> member = info->Create();
        auto* dbf = dynamic_cast<TDbfCopyExporter*>(member.get());
        ASSERT_NE(dbf, nullptr) << c.code;
        // Set before BeginRun, so that the run starts with the fixed time already in place.
        dbf->SetClock([clock] { return clock; });
        dbf->BeginRun(params);
        EXPECT_EQ(dbf->OutFileName(), c.name) << c.code;
    }
}

class DocSumsMembersRun : public CustomerRunTest {};

const std::string kNoData = "  Нет данных для выгрузки";

TEST_F(DocSumsMembersRun, APeriodWithoutDocumentsWritesNoFile) {
    int runs = 0;
    for (int code : {13, 17, 18}) {
        // Department 906 has no documents in February.
        const std::string status = Export(code, "906", "", "01.02.2024", "29.02.2024");
        ++runs;
        EXPECT_EQ(status.find("Ошибка"), std::string::npos) << code << ": " << status;
        const std::string log = LogText();
        int noData = 0;
        // The log still holds the earlier runs of this test, so the count must rise by one per
        // code: 1, 2, then 3.
        for (size_t p = log.find(kNoData); p != std::string::npos; p = log.find(kNoData, p + 1)) ++noData;
        EXPECT_EQ(noData, runs) << code;
        EXPECT_TRUE(Files(out()).empty()) << code;
    }
}

// Department 906 has two return receipts on 07.03: receipt 1 refunded in
// cash, receipt 3 refunded to the card. The exports of cash returns (13, 16,
// 18) take the first only; 17 exports every return receipt.
TEST_F(DocSumsMembersRun, CashReturnsAreTheReturnReceiptsRefundedInCash) {
    struct Case {
        int code;
        const char* returnType;  // DOCTYPE of a return receipt's records
        std::set<std::string> receipts;
    };
    const std::vector<Case> cases = {
        {13, "98", {"1"}},
        {16, "42", {"1"}},
        {18, "98", {"1"}},
        {17, "4", {"1", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fs::remove_all(out());
        const std::string status = Export(c.code, "906");
        ASSERT_EQ(status.rfind("Выполнено (", 0), 0u) << status;
        ASSERT_EQ(Files(out()).size(), 1u);
        const DbfRead t = ReadDbf(out() + Files(out())[0], "cp866");
        ASSERT_TRUE(t.error.empty()) << t.error;
        std::set<std::string> receipts;
        for (const auto& r : t.Where("DOCTYPE", c.returnType)) receipts.insert(r.at("DOCNUM"));
        EXPECT_EQ(receipts, c.receipts);
    }
}

// A document-sum or item statement the database refuses stops the run
// before anything is written, naming the statement.
TEST_F(DocSumsMembersRun, AStatementTheDatabaseCannotPrepareStopsTheRun) {
    struct Case {
        int code;
        const char* change;  // the column only that statement reads
        const char* statement;
        const char* column;
    };
    const std::vector<Case> cases = {
        {13, "alter table ITEMS drop OLD_IID", "qrItem", "OLD_IID"},
        {18, "alter table BILLS drop AVANS_PAY", "qrDocSum", "AVANS_PAY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Exec(c.change);
        fs::remove_all(out());
        const std::string status = Export(c.code, "906");
        EXPECT_EQ(status.rfind("Данные не выгружены : Ошибка. Ошибка подготовки запроса :  " + std::string(c.statement) +
                                   " ",
                               0),
                  0u)
            << status;
        EXPECT_NE(status.find(c.column), std::string::npos) << status;
        EXPECT_TRUE(Files(out()).empty());
        for (const std::string& f : Files(TempFolder()))
            EXPECT_EQ(f.find(".dbf"), std::string::npos) << "no table is begun: " << f;
    }
}

}  // namespace
}  // namespace lgx::test
