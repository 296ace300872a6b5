// The templates on the generated host database: every base template alone and
// joined with every other, every wrapper around the codes it serves, and the
// sums of the hand-made fixture's documents (department 900, March 2024).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/format.h"
#include "host_db.h"
#include "selection_fixture.h"

namespace lgx::testing {
namespace {

// Opens the selection queries on the host database and checks the shape and the contents of what
// they return. Each test creates a PatternSelection, sets its params, loads one or more export
// objects with Load and passes it to Open, which builds the SQL, fills in the parameters and runs
// it; that order matters, since the SQL is built from what was loaded. The first two tests check
// that the queries open, and how many columns they give, while the later ones compare rows with
// known figures. The shape table feeds only the first test, through ObjOf.
struct Shape {
    // Printed when a check fails, and also compared by the first test to find the one shape
    // excused from returning rows.
    const char* name;
    const char* attrs;
    // Passed to Obj apart from attrs, as its second argument; empty where the shape needs none.
    const char* opAttrs;
};

// One export object per base template (and both kinds of qrBase).
const Shape kShapes[] = {
    {"qrBase 40", R"(DOCTYPE="40")", ""},
    {"qrBase", R"(DOCTYPE="1")", ""},
    {"qrSYM", R"(DOCTYPE="12")", R"(ОбработатьСимметричныйТипДвижения="ДА")"},
    {"qrSaleSmen", R"(DOCTYPE="-1")", ""},
    {"qrSalePart", R"(DOCTYPE="-2")", ""},
    {"qrMovePart", R"(DOCTYPE="-3")", ""},
    {"qrSaleAvans", R"(DOCTYPE="-4" КодОперацииВК="95")", ""},
    {"qrGiftCards", R"(DOCTYPE="-6")", ""},
    {"qrSaleCorrect", R"(DOCTYPE="20" КодОперацииВК="74")", ""},
    {"qrInventDiff", R"(DOCTYPE="19" КодОперацииВК="71")", ""},
};

// DEPSTR is appended here, so a shape's attrs must not carry one of their own. The "qrBase 40"
// shape, for example, becomes DOCTYPE="40" DEPSTR="900,901" with the default departments.
std::string ObjOf(const Shape& s, const std::string& deps = "900,901", const std::string& extra = "") {
    return Obj(std::string(s.attrs) + " DEPSTR=\"" + deps + "\" " + extra, s.opAttrs);
}

// Open catches nothing, so an error in building or running the SQL reaches the test, which wraps
// the call in a no-throw check and adds the name of the case.
class Templates : public HostDb {
protected:
    // Builds, sets departments 900 and 901 and the period 01.03-10.03.2024, opens.
    void Open(PatternSelection& p, int lastDay = 10) {
        // Has to come before the parameters are set: ParamByName below looks them up by name in
        // the query that this call builds.
        p.sel.CreateSQL();
        // Departments go in one per call, after the list is cleared and before FixDepsParamStr.
        // Both are set for every test, even where an object's DEPSTR names only 900.
        p.sel.ClearDepsParam();
        p.sel.SetDepsParam("900");
        p.sel.SetDepsParam("901");
        p.sel.FixDepsParamStr();
        TIBCQueryEx& q = p.sel.qrData;
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, lastDay));
        q.Open();
    }
};

// Asserts stop the test where later lines read from the opened query; the pair loop uses
// expectations, so one failing pair does not hide the others.
TEST_F(Templates, EveryBaseTemplateAloneAndJoinedWithEveryOther) {
    for (const Shape& a : kShapes) {
        PatternSelection p(&db, &trRead);
        p.params.CombyPaySep = true;
        p.Load({ObjOf(a)});
        ASSERT_NO_THROW(Open(p)) << a.name;
        // Indexes run from 0 to 96. Pinning the count and the names at both ends catches a
        // template that drops or adds a column, or moves one of the two outer ones.
        EXPECT_EQ(p.sel.qrData.FieldCount(), 97u) << a.name;
        EXPECT_EQ(p.sel.qrData.Fields(0).FieldName(), "OBJ_ID");
        EXPECT_EQ(p.sel.qrData.Fields(96).FieldName(), "AVANS_PAY_SUM20");
        // A correction sale only has to open with the right columns. The std::string makes this a
        // comparison of text rather than of pointers.
        if (a.name != std::string("qrSaleCorrect")) {
            EXPECT_GT(p.sel.qrData.RecordCount(), 0u) << a.name;
        }
    }
    // Ten shapes give 100 ordered pairs, so each pair is tried in both orders and each shape with
    // itself. The period ends on 2 March here, and only opening is checked, not rows.
    for (const Shape& a : kShapes)
        for (const Shape& b : kShapes) {
            PatternSelection p(&db, &trRead);
            p.params.CombyPaySep = true;
            p.Load({ObjOf(a), ObjOf(b)});
            EXPECT_NO_THROW(Open(p, 2)) << a.name << " + " << b.name;
        }
}

TEST_F(Templates, EveryWrapperAroundTheCodesItServes) {
    struct Case {
        int detail;  // 0 items, 1 invoices, 2 categories
        const char* attrs;
        // Item cases expect 97 + 54 = 151 columns, invoice and category cases 97 + 1 = 98.
        size_t extra;  // columns after the 97 (item columns include EXT_CODE)
    } cases[] = {
        {0, R"(DOCTYPE="1")", 54},
        {0, R"(DOCTYPE="3")", 54},
        {0, R"(DOCTYPE="19")", 54},
        {0, R"(DOCTYPE="19" КодОперацииВК="71")", 54},
        {0, R"(DOCTYPE="19" КодОперацииВК="72")", 54},
        {0, R"(DOCTYPE="11" КодОперацииВК="73")", 54},
        {0, R"(DOCTYPE="40" КодОперацииВК="91")", 54},
        {0, R"(DOCTYPE="40" КодОперацииВК="92")", 54},
        {0, R"(DOCTYPE="40" КодОперацииВК="93")", 54},
        {0, R"(DOCTYPE="40" КодОперацииВК="94")", 54},
        {0, R"(DOCTYPE="-4" КодОперацииВК="95")", 54},
        {0, R"(DOCTYPE="-5" КодОперацииВК="96")", 54},
        {0, R"(DOCTYPE="40" КодОперацииВК="97")", 54},
        {0, R"(DOCTYPE="40")", 54},
        {0, R"(DOCTYPE="-1")", 54},
        {0, R"(DOCTYPE="20" КодОперацииВК="74")", 54},
        {1, R"(DOCTYPE="11")", 1},
        {1, R"(DOCTYPE="12")", 1},
        {1, R"(DOCTYPE="13")", 1},
        {1, R"(DOCTYPE="16")", 1},
        {1, R"(DOCTYPE="20")", 1},
        {1, R"(DOCTYPE="19" КодОперацииВК="71")", 1},
        {1, R"(DOCTYPE="40" КодОперацииВК="93")", 1},
        {1, R"(DOCTYPE="40" КодОперацииВК="94")", 1},
        {1, R"(DOCTYPE="40" КодОперацииВК="97")", 1},
        {1, R"(DOCTYPE="40")", 1},
        {1, R"(DOCTYPE="40" PAYMENTSSTR="2")", 1},
        {1, R"(DOCTYPE="1")", 1},
        {2, R"(DOCTYPE="1")", 1},
        {2, R"(DOCTYPE="6")", 1},
        {2, R"(DOCTYPE="19" КодОперацииВК="71")", 1},
        {2, R"(DOCTYPE="19" КодОперацииВК="72")", 1},
        {2, R"(DOCTYPE="40" КодОперацииВК="97")", 1},
        {2, R"(DOCTYPE="40" PAYMENTSSTR="1")", 1},
        {2, R"(DOCTYPE="-1")", 1},
    };
    for (auto& c : cases) {
        PatternSelection p(&db, &trRead);
        p.params.CombyPaySep = true;
        // The comparisons with detail turn on exactly one of the three detail flags per case;
        // ExtDicInfo goes with items only, which is why EXT_CODE is counted in their 54.
        p.params.TO_Meds = c.detail == 0;
        p.params.ExpenseInvoice = c.detail == 1;
        p.params.DetailCat = c.detail == 2;
        p.params.ExtDicInfo = c.detail == 0;
        // The raw string begins with a space, which keeps DEPSTR apart from the last attribute of
        // the case.
        p.Load({Obj(std::string(c.attrs) + R"( DEPSTR="900")")});
        ASSERT_NO_THROW(Open(p)) << c.detail << " " << c.attrs;
        EXPECT_EQ(p.sel.qrData.FieldCount(), 97 + c.extra) << c.detail << " " << c.attrs;
    }
}

TEST_F(Templates, ItemSubQueriesOfAllShapesJoinWithTheExternalCode) {
    PatternSelection p(&db, &trRead);
    p.params.CombyPaySep = true;
    p.params.TO_Meds = true;
    p.params.ExtDicInfo = true;
    // OBJ_ID in the result follows the order of this list, starting from 0, so moving an object
    // changes the numbers checked below.
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900")"), Obj(R"(DOCTYPE="3" DEPSTR="901")"),
            Obj(R"(DOCTYPE="40" DEPSTR="900")"), Obj(R"(DOCTYPE="-4" DEPSTR="900" КодОперацииВК="95")")});
    ASSERT_NO_THROW(Open(p));
    TIBCQueryEx& q = p.sel.qrData;
    ASSERT_NE(q.FindField("EXT_CODE"), nullptr);
    // Reading an absent key yields 0, so an object that returned no lines fails its check below
    // instead of going unnoticed.
    std::map<int64_t, int> linesOfObject;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linesOfObject[q.FBN("OBJ_ID").AsInteger()];
        if (q.FBN("OBJ_ID").AsInteger() == 0 && q.FBN("MED_ID").AsInteger() == 90001) {
            EXPECT_EQ(q.FBN("EXT_CODE").AsString(), "FP-90001");
        }
    }
    EXPECT_EQ(linesOfObject[0], 2);  // the receipt's two lines
    EXPECT_EQ(linesOfObject[1], 1);  // the transfer into 901
    EXPECT_GT(linesOfObject[2], 0);
    EXPECT_EQ(linesOfObject[3], 1);  // the gift card sale
}

TEST_F(Templates, InventoryLinesCarryTheRecordedStock) {
    PatternSelection p(&db, &trRead);
    p.params.TO_Meds = true;
    p.Load({Obj(R"(DOCTYPE="19" DEPSTR="900")")});
    ASSERT_NO_THROW(Open(p));
    TIBCQueryEx& q = p.sel.qrData;
    // The reads below use the current row, so the test stops if the line is not found.
    ASSERT_TRUE(q.Locate("IID", Value(int64_t(990001))));
    // Decimal holds the digits and the scale: {7000, 3} is 7.000 counted against 8.000 recorded.
    // The recorded sums are 8 × 40.00 = 320.00 and 8 × 60.00 = 480.00.
    EXPECT_EQ(q.FBN("MED_FLOATQTTY").AsDecimal(), (Decimal{7000, 3}));
    EXPECT_EQ(q.FBN("MED_FLOATQTTY_REF").AsDecimal(), (Decimal{8000, 3}));
    EXPECT_EQ(q.FBN("MED_SSUM_REF").AsDecimal(), (Decimal{32000, 2}));
    EXPECT_EQ(q.FBN("MED_RSUM_REF").AsDecimal(), (Decimal{48000, 2}));
    // VAT 10 % contained in 480.00 and in 352.00
    EXPECT_EQ(q.FBN("MED_NDSSUM_REF").AsDecimal(), (Decimal{4364, 2}));
    // 352.00 is 320.00 plus 10 %, and 352.00 × 10 / 110 = 32.00. Likewise 480.00 × 10 / 110 =
    // 43.636, rounded to 43.64.
    EXPECT_EQ(q.FBN("MED_SNDSSUM_REF").AsDecimal(), (Decimal{3200, 2}));
}

// Money columns compared as text with two decimals ("" for null).
std::string Money(TIBCQueryEx& q, const std::string& col) {
    // Reads the current row. Null stays distinct from zero, which comes out as "0,00": the dot in
    // the pattern is printed as a comma.
    TField& f = q.FBN(col);
    if (f.IsNull()) return "";
    return FormatFloat("0.00", DecimalToDouble(f.AsDecimal()));
}

// Each case is loaded alone, its rows are turned into text, sorted and compared with the listed
// columns only. The figures can be cross-checked: the supplier receipt's RATESUM of 310,00 equals
// RSUM 1350,00 less SSUM 900,00 and SNDSSUM 140,00, and the first sales row's 465,00 is 220,00
// cash plus 245,00 by card.
TEST_F(Templates, FixtureSums) {
    struct Case {
        // Labels the failures, but "gift card" also selects a different row order below, so
        // renaming that case changes how it is sorted.
        const char* what;
        std::string object;
        std::string setup;
        bool combySep;
        // column=value pairs per expected row, rows in DOCDATE, DOCTYPE order
        std::vector<std::vector<std::pair<std::string, std::string>>> rows;
    } cases[] = {
        {"supplier receipt", Obj(R"(DOCTYPE="1" DEPSTR="900")"), "", false,
         {{{"DOC_ID", "900001"}, {"DOCTYPE", "1"}, {"SSUM", "900,00"}, {"SSUM10", "400,00"}, {"SSUM20", "500,00"},
           {"SNDSSUM", "140,00"}, {"RSUM", "1350,00"}, {"NDSSUM10", "54,55"}, {"RATESUM", "310,00"},
           {"FACTURA_NUM", "Ф-101"}, {"PARTNER_CODE", "П9001"}, {"DEP_CODE", "A900"}, {"NAL_PAY_SUM", "0,00"},
           {"PARTNER_PAYDATE", "31.03.2024"}}}},
        {"cash and card sales without returns and advances",
         Obj(R"(DOCTYPE="40" DEPSTR="900")", "", "<ИсключитьВозвраты>Да</ИсключитьВозвраты>"), "", true,
         {{{"DOCDATE", "02.03.2024"}, {"DOCTYPE", "98"}, {"ASUM", "465,00"}, {"NAL_PAY_SUM", "220,00"},
           {"BNAL_PAY_SUM", "245,00"}, {"ASUM10", "180,00"}, {"ASUM20", "285,00"}},
          {{"DOCDATE", "06.03.2024"}, {"ASUM", "60,00"}, {"DISCSUM", "60,00"}},
          {{"DOCDATE", "09.03.2024"}, {"ASUM", "450,00"}, {"AVANS_PAY_SUM", "450,00"}}}},
        {"compensation lines of preferential sales", Obj(R"(DOCTYPE="40" DEPSTR="900" SALETYPESSTR="2")"),
         R"(СуммКомпЗап="Да")", true,
         {{{"DOCDATE", "06.03.2024"}, {"ASUM", "120,00"}, {"DISCSUM", "0,00"}, {"NAL_PAY_SUM", "60,00"}}}},
        {"revaluation pair", Obj(R"(DOCTYPE="12" DEPSTR="900")", R"(ОбработатьСимметричныйТипДвижения="ДА")"), "",
         false,
         {{{"DOC_ID", "900016"}, {"DOCTYPE", "12"}, {"DOCNO", "ПЦ-1"}, {"SSUM", "100,00"}, {"RSUM", "150,00"},
           {"SNDSSUM", "30,00"}, {"AKCIZSUM", "180,00"}, {"RSUM20", "150,00"}, {"NAL_PAY_SUM", ""}}}},
        {"shifts: a receipt's payment counted once", Obj(R"(DOCTYPE="-1" DEPSTR="900")"), "", false,
         {{{"DOC_ID", "9001"}, {"DOCTYPE", "-1"}, {"KKM_ID", "900"}, {"ASUM", "465,00"}, {"NAL_PAY_SUM", "340,00"},
           {"BNAL_PAY_SUM", "245,00"}, {"ASUM10", "180,00"}},
          {{"DOC_ID", "9002"}, {"ASUM", "-60,00"}, {"NAL_PAY_SUM", "60,00"}},
          {{"DOC_ID", "9003"}, {"ASUM", "60,00"}},
          {{"DOC_ID", "9004"}, {"ASUM", "500,00"}, {"BNAL_PAY_SUM", "500,00"}},
          {{"DOC_ID", "9005"}, {"ASUM", "450,00"}, {"AVANS_PAY_SUM", "450,00"}}}},
        {"transfer per party", Obj(R"(DOCTYPE="-3" DEPSTR="900")"), "", false,
         {{{"DOC_ID", "900011"}, {"DOCTYPE", "-3"}, {"SSUM", "100,00"}, {"RSUM", "150,00"}, {"PARTNER_ID", "901"},
           {"PARTNER_NODEID", "900"}, {"PPARTNER_ID", "9001"}, {"INVOICE_NUM", "СФ-101"}}}},
        {"inventory shortage", Obj(R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="71")"), "", false,
         {{{"DOC_ID", "900009"}, {"DOCTYPE", "71"}, {"SSUM", "40,00"}, {"SNDSSUM", "4,00"}, {"RSUM", "60,00"},
           {"SSUM10", "40,00"}, {"SSUM20", "0,00"}, {"ASUM", ""}}}},
        {"inventory surplus", Obj(R"(DOCTYPE="19" DEPSTR="900" КодОперацииВК="72")"), "", false,
         {{{"DOC_ID", "900009"}, {"DOCTYPE", "72"}, {"SSUM", "100,00"}, {"RSUM", "150,00"}, {"RSUM20", "150,00"}}}},
        {"advance deposit", Obj(R"(DOCTYPE="-4" DEPSTR="900" КодОперацииВК="95")"), "", true,
         {{{"DOCDATE", "08.03.2024"}, {"DOCTYPE", "95"}, {"ASUM", "500,00"}, {"BNAL_PAY_SUM", "500,00"},
           {"ASUM0", "500,00"}}}},
        {"write-off of one subtype", Obj(R"(DOCTYPE="20" DEPSTR="900" SPISSTR="301")"), "", false,
         {{{"DOC_ID", "900008"}, {"DOCTYPE", "20"}, {"SSUM", "100,00"}, {"RSUM", "150,00"}}}},
        {"write-off of other subtypes", Obj(R"(DOCTYPE="20" DEPSTR="900" SPISSTR="312,313")"), "", false, {}},
        {"gift card", Obj(R"(DOCTYPE="-6" DEPSTR="900")"), "", false,
         {{{"DOCTYPE", "20"}, {"DOCTYPE_NAME", "Списание"}, {"GIFTCARDNUM", "GC-0001"}, {"RSUM", "500,00"},
           {"BNAL_PAY_SUM", "500,00"}, {"NDSSUM", "0,00"}},
          {{"DOCTYPE", "81"}, {"DOCTYPE_NAME", "Полныйрасчет"}, {"ASUM", "450,00"}, {"DOCDATE", "09.03.2024"}},
          {{"DOCTYPE", "82"}, {"DOCTYPE_NAME", "Прочийдоход"}, {"ASUM", "50,00"}, {"ASUM0", "50,00"},
           {"DOCDATE", "08.03.2024"}},
          {{"DOCTYPE", "95"}, {"DOCTYPE_NAME", "Аванс"}, {"ASUM", "500,00"}}}},
    };
    for (auto& c : cases) {
        PatternSelection p(&db, &trRead);
        p.params.CombyPaySep = c.combySep;
        p.Load({c.object}, c.setup);
        ASSERT_NO_THROW(Open(p)) << c.what;
        TIBCQueryEx& q = p.sel.qrData;
        // rows in date, then type order
        std::vector<std::map<std::string, std::string>> got;
        for (q.First(); !q.Eof(); q.Next()) {
            std::map<std::string, std::string> r;
            for (size_t k = 0; k < q.FieldCount(); ++k) {
                TField& f = q.Fields(k);
                // Null is tested first, so it becomes an empty string whatever the type. After
                // that, every ftFMTBcd column gets two decimals and dates get the form used in the
                // table.
                r[f.FieldName()] = f.IsNull() ? ""
                                   : f.DataType() == TFieldType::ftFMTBcd ? Money(q, f.FieldName())
                                   : f.DataType() == TFieldType::ftDate ? FormatDateTime("dd.mm.yyyy", f.AsDateTime())
                                                                        : f.AsString();
            }
            got.push_back(std::move(r));
        }
        // Dates are compared as text with the day first, which is chronological only because the
        // period stays within one month. DOC_ID decides between rows of one date before DOCTYPE
        // does. The lambda takes non-const references because operator[] on a map may insert.
        std::sort(got.begin(), got.end(), [](auto& a, auto& b) {
            return std::tie(a["DOCDATE"], a["DOC_ID"], a["DOCTYPE"]) < std::tie(b["DOCDATE"], b["DOC_ID"], b["DOCTYPE"]);
        });
        // The expected rows of this case are listed by type, 20, 81, 82, 95, while by date type 82
        // (08.03) would precede 81 (09.03). std::stoi throws if DOCTYPE is empty, so each row here
        // must have one.
        if (std::string(c.what) == "gift card") {
            std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return std::stoi(a["DOCTYPE"]) < std::stoi(b["DOCTYPE"]); });
        }
        // Must stop the test on a mismatch, because the loop below indexes the expected rows by
        // the number of rows received. A case with an empty list passes when the query returns
        // nothing.
        ASSERT_EQ(got.size(), c.rows.size()) << c.what;
        for (size_t r = 0; r < got.size(); ++r)
            for (auto& [col, val] : c.rows[r]) {
                // Checked before the value because operator[] would create a missing column as an
                // empty string, and a misspelt name expected to be "" would then pass.
                ASSERT_TRUE(got[r].count(col)) << c.what << ": no column " << col;
                EXPECT_EQ(got[r][col], val) << c.what << ", row " << r << ", " << col;
            }
    }
}

}  // namespace
}  // namespace lgx::testing
