// What TdmBuhSintar (13), TdmBuhHembra (17) and TdmBuhZelmar (18) share:
// file names after today's date, and a period without documents.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lgx::test
