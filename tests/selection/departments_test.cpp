// The run's departments, the department parameter cycle and the customer
// exporters' filter macros.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/errors.h"
#include "infra/format.h"
#include "host_db.h"
#include "selection_fixture.h"

namespace lgx::testing {
namespace {

using ::testing::HasSubstr;

TEST(DepartmentParams, OneOpeningForAllDepartments) {
    PatternSelection p;
    p.params.SDeps = "3,7";
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="7,9")"), Obj(R"(DOCTYPE="1" DEPSTR="1")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.SetDepsParam("7");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR0"), ",7,");
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR1"), "");
}

TEST(DepartmentParams, OneFilePerDepartment) {
    PatternSelection p;
    p.params.SingleDepFile = true;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="7,9")"), Obj(R"(DOCTYPE="1" DEPSTR="3,7")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR0"), "");
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR1"), ",3,");
    // department 3 had rows: the parameters start again from empty
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("7");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR0"), ",7,");
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR1"), ",7,");
}

TEST(DepartmentParams, AfterAnEmptyResultTheListGrows) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="3,7")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR0"), ",3,");
    p.sel.SetDepsParam("7");  // no reset after a department without rows
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR0"), ",,3,,7,");
}

TEST(DepartmentParams, WordsMatchExactly) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="3, 7")"), Obj(R"(DOCTYPE="1" DEPSTR="13,70")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.SetDepsParam("7");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR0"), ",3,");
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR1"), "");
}

TEST(DepartmentParams, SplitStatementKeepsLaterParametersInTheSecondQuery) {
    PatternSelection p;
    p.params.TO_Meds = true;
    std::vector<std::string> objs;
    objs.push_back(Obj(R"(DOCTYPE="1" DEPSTR="")"));  // skipped: indexes and counts differ
    for (int k = 0; k < 10; ++k) objs.push_back(Obj(R"(DOCTYPE="1" DEPSTR="5")"));
    p.Load(objs);
    p.sel.CreateSQL();
    const std::string sql = p.sel.qrData.SQL();
    const size_t at = sql.find("#BREAK#");
    ASSERT_NE(at, std::string::npos);
    p.sel.qrData.SetSQL(sql.substr(0, at));
    p.sel.qrDataExt.SetSQL(sql.substr(at + 8));
    p.sel.FMultyQuery = true;
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("5");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR9"), ",5,");  // ninth included object
    EXPECT_EQ(p.sel.qrData.FindParam("DEPSTR10"), nullptr);
    EXPECT_EQ(p.Param(p.sel.qrDataExt, "DEPSTR10"), ",5,");
}

TEST(DepartmentParams, ExporterFilterMacros) {
    PatternSelection p;
    p.params.SDeps = "1,5";
    p.params.SMedKinds = "3";
    p.params.SKkmsExclude = "";
    p.params.B_Date = EncodeDate(2024, 3, 1);
    p.params.E_Date = EncodeDate(2024, 3, 31);
    TIBCQueryEx sum(nullptr, "qrDocSum");
    p.sel.qrData.SetSQL("select * from DOCS D where D.DOCDATE between :B_DATE and :E_DATE &SDEPS &SKKM_EXCLUDE");
    sum.SetSQL("select * from DOCS D inner join MEDICINE MED on 1=1 where 1=1 &SDEPS &SMEDKINDS");
    p.sel.SetQrDocParams(&sum);
    EXPECT_EQ(p.Macro("SDEPS"), " and D.DEP_ID in (1,5)");
    EXPECT_EQ(p.Macro("SKKM_EXCLUDE"), "");
    EXPECT_EQ(sum.FindMacro("SMEDKINDS")->value, " and MED.KIND_ID in (3)");
    EXPECT_EQ(sum.FindMacro("SDEPS")->value, " and D.DEP_ID in (1,5)");
    EXPECT_TRUE(p.sel.qrData.ParamByName("B_DATE").IsDate());

    for (const char* bad : {"1,5) or (1=1", "1,,5", "1;5"}) {
        p.params.SDeps = bad;
        EXPECT_THROW(p.sel.SetQrDocParams(&sum), ELgxError) << bad;
    }
    p.params.SDeps = "1";
    p.params.SKkmsExclude = "2 or 1=1";
    EXPECT_THROW(p.sel.SetQrDocParams(&sum), ELgxError);
}

class Departments : public HostDb {
protected:
    // The documents the operations query finds from 1 to 10 March.
    static std::set<int64_t> DocumentsOfMarch1To10(TIBCQueryEx& q) {
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 10));
        q.Open();
        std::set<int64_t> docs;
        for (q.First(); !q.Eof(); q.Next()) docs.insert(q.FBN("DOC_ID").AsInteger());
        return docs;
    }
};

TEST_F(Departments, NamesAndReportStartDates) {
    PatternSelection p(&db, &trRead);
    p.params.SDeps = "900,,901,12345";
    p.sel.BuildDeps();
    ASSERT_EQ(p.sel.FDeps.size(), 3u);
    EXPECT_EQ(p.sel.FDeps[0].DepId, 900);
    EXPECT_EQ(p.sel.FDeps[0].DepName, "Аптека Эталон");
    EXPECT_EQ(p.sel.FDeps[1].DepName, "Склад Эталон");
    EXPECT_EQ(p.sel.FDeps[2].DepName, "");
    EXPECT_EQ(p.sel.FDeps[2].bDate, DateTime{});
    EXPECT_GT(p.sel.FDeps[0].bDate.days, EncodeDate(2024, 3, 1).days);

    p.params.SDeps = "900,x";
    EXPECT_THROW(p.sel.BuildDeps(), EConvertError);
}

TEST_F(Departments, GrownListStillSelectsEveryDepartment) {
    PatternSelection p(&db, &trRead);
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900,901")"), Obj(R"(DOCTYPE="3" DEPSTR="900,901")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("900");
    p.sel.FixDepsParamStr();
    p.sel.SetDepsParam("901");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.Param(p.sel.qrData, "DEPSTR1"), ",,900,,901,");
    EXPECT_EQ(DocumentsOfMarch1To10(p.sel.qrData), (std::set<int64_t>{900001, 900012}));
}

// A whole chain in one export: the list parameter outgrows the 1026 characters
// the department column's cast alone would allow it.
TEST_F(Departments, ChainOfThousandsOfDepartmentsInOneList) {
    auto list = [](int last) {
        std::string deps = "900";
        for (int d = 1000; d <= last; ++d) deps += "," + std::to_string(d);
        return deps;
    };
    for (int last : {2500, 3000}) {
        PatternSelection p(&db, &trRead);
        const std::string deps = list(last);
        p.Load({Obj("DOCTYPE=\"1\" DEPSTR=\"" + deps + "\"")});
        p.sel.CreateSQL();
        p.sel.ClearDepsParam();
        p.sel.SetDepsParam("900");
        for (int d = 1000; d <= last; ++d) p.sel.SetDepsParam(std::to_string(d));
        if (last == 3000) {  // 10,010 characters
            EXPECT_THAT([&] { p.sel.FixDepsParamStr(); },
                        ThrowsMessage<ELgxError>(HasSubstr("Слишком длинный список отделов операции 0 : 10010 символов")));
            continue;
        }
        p.sel.FixDepsParamStr();  // 7,510 characters
        ASSERT_EQ(p.Param(p.sel.qrData, "DEPSTR0").size(), deps.size() + 2);
        EXPECT_EQ(DocumentsOfMarch1To10(p.sel.qrData), (std::set<int64_t>{900001}));
    }
}

}  // namespace
}  // namespace lgx::testing
