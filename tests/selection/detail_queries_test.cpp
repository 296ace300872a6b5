// Per-record detail queries on the fixture documents of department 900: the
// values each operation code loads, the caches by document, party and
// category, receipts by cash register and payment filter, the product code
// of the start inventory, and payment filters that must never reach SQL.
#include <gtest/gtest.h>

// Rows are written with designated initializers that leave the unused columns null.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <optional>
#include <string>
#include <vector>

#include "host_db.h"
#include "infra/errors.h"
#include "pattern/variable_dictionary.h"
#include "selection/detail_queries.h"

namespace lgx::testing {
namespace {

// One row of the operations result as the detail queries read it.
struct Row {
    int16_t code = 0;
    // Null for the per-day rows, which sum up receipts and belong to no single document.
    std::optional<int64_t> doc;
    std::string date = "2024-03-02";
    // Null when the row is not tied to one cash register.
    std::optional<int> kkm;
    std::optional<int64_t> invoice;
    std::optional<int> cat;
    std::optional<int> med;
    // Also the key under which the operation's payment filter is looked up in payments.
    int obj = 0;
    int dep = 900;
};

// A missing value becomes the SQL word null, which the cast around it turns into a null of the
// column's type.
std::string Lit(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : "null"; }
std::string Lit(const std::optional<int>& v) { return v ? std::to_string(*v) : "null"; }

// Feeds literal rows through a real query to TDetailQueries and lets the tests read what it put
// into the dictionaries of vars. The detail object lives on between calls of Walk within a test,
// so caching can be checked across several results.
class DetailQueries : public HostDb {
protected:
    // Opens qrData on the given rows, in order.
    void OpenRows(const std::vector<Row>& rows) {
        // The rows are joined with union all because a plain union would drop repeated rows, and
        // the caching tests depend on those.
        std::string sql;
        for (const Row& r : rows) {
            if (!sql.empty()) sql += " union all ";
            // Each value is cast so that all branches agree on the column types even where one of
            // them is null. RDB$DATABASE has exactly one row, so each branch yields one row.
            sql += "select cast(" + std::to_string(r.obj) + " as smallint) as OBJ_ID, cast(" + Lit(r.doc) +
                   " as bigint) as DOC_ID, cast('" + r.date + "' as date) as DOCDATE, cast(" + std::to_string(r.code) +
                   " as smallint) as DOCTYPE, cast(" + std::to_string(r.dep) + " as integer) as DEP_ID, cast(" +
                   Lit(r.kkm) + " as integer) as KKM_ID, cast(" + Lit(r.invoice) + " as bigint) as INVOICE_DOCID, cast(" +
                   Lit(r.cat) + " as smallint) as CAT_ID, cast(" + Lit(r.med) + " as integer) as MED_ID from RDB$DATABASE";
        }
        qrData.Close();
        qrData.SetSQL(sql);
        qrData.Open();
        qrData.First();
    }
    // Loads the document level of every row in turn (the scroll of a writer).
    void Walk(const std::vector<Row>& rows) {
        OpenRows(rows);
        // The scroll handler is called by hand once for each row, the first included.
        for (; !qrData.Eof(); qrData.Next()) det().AfterScroll(qrData);
    }
    TDetailQueries& det() {
        // Created on first use, so a test can set its parameters beforehand; after det_.reset()
        // the next call builds a new object with no queries opened.
        if (!det_) det_ = std::make_unique<TDetailQueries>(&db, params, maps, &trRead);
        return *det_;
    }
    int Opens(const char* name) {
        const TDetailQuery* q = det().Query(name);
        EXPECT_NE(q, nullptr) << name;
        // The failed expectation does not stop the test, so an unknown name returns -1, which no
        // real count can equal.
        return q ? q->Opens() : -1;
    }
    static std::string Get(const TStrDict& d, const std::string& key) {
        auto it = d.find(key);
        // Separates a key that was not loaded from one that was loaded with an empty value; the
        // tests rely on the difference.
        return it == d.end() ? "<absent>" : it->second;
    }

    TExpParams params;
    TExportVariables vars;
    std::map<int, std::string> payments;
    // Ties the detail queries to the dictionaries of vars and to payments, so both must be
    // declared before it.
    TDetailMaps maps{vars.DocVars, vars.InvoiceVars, vars.CategoryVars, vars.LineVars, payments};
    TIBCQueryEx qrData{&db, "qrData"};
    // Declared last and therefore destroyed first, while the parameters, maps and queries it works
    // with still exist.
    std::unique_ptr<TDetailQueries> det_;
};

struct DocCase {
    const char* what;
    Row row;
    // Goes into GiftCardSep; the gift card sums are expected only when it is set.
    bool giftSep;
    std::vector<std::pair<std::string, std::string>> expected;  // "<absent>": key must not be there
};

TEST_F(DetailQueries, DocumentLevelValuesByOperationCode) {
    // A key that belongs to the operation but has no value is expected as an empty string, a key
    // of other operations as absent. KKM_NAME shows both: it is empty for code 97 without a
    // register and absent for the supplier receipt. The gift card total of 450 is the sum of its
    // two parts, 300 and 150.
    const std::vector<DocCase> cases = {
        {"supplier receipt",
         {.code = 1, .doc = 900001, .date = "2024-03-01"},
         false,
         {{"DOC_ID", "900001"},
          {"COMMENT", "Эталонный приход"},
          {"ORDER_ID", "77"},
          {"PNDS", "1"},
          {"PAYDATE", "31.03.2024"},
          {"FACTDATE", "29.03.2024"},
          {"DICOUNT", "2"},
          {"RET_REASON", "<absent>"},
          {"KKM_NAME", "<absent>"}}},
        {"return to supplier",
         {.code = 11, .doc = 900017, .date = "2024-03-11"},
         false,
         {{"COMMENT", "Брак упаковки"},
          {"RET_REASON", "Брак"},
          {"FIX_INVOICE_NUM", "ВК-1"},
          {"REF_INVOICE_NUM", "СФ-101"},
          {"REF_INVOICE_DATE", "29.02.2024"},
          {"CLOSEDATE", "<absent>"}}},
        {"write-off", {.code = 20, .doc = 900008, .date = "2024-03-04"}, false,
         {{"COMMENT", "Разбит при выкладке"}, {"CORRECT_REASON", "Бой, порча"}}},
        {"wholesale return",
         {.code = 6, .doc = 900007, .date = "2024-03-03"},
         false,
         {{"COMMENT", ""}, {"DOC_ID_REF", "900002"}, {"DOCNO_REF", "1"}, {"DOCDATE_REF", "02.03.2024"}}},
        {"shift",
         {.code = -1, .doc = 9001, .kkm = 900},
         false,
         {{"KKM_NAME", "Касса 1 Эталон"},
          {"KKM_MODEL", "АТОЛ 30Ф"},
          {"SMENNO", "1"},
          {"USMEN_START", "Эталонова Е.Е."},
          {"COUNT_BILLS", "4"},
          {"COUNT_ARETURN", "1"},
          {"COUNT_RETURN", "0"}}},
        {"sales of the day with gift cards separated",
         {.code = 98, .date = "2024-03-09", .kkm = 900},
         true,
         {{"DOC_ID", ""},
          {"COMMENT", ""},
          {"KKM_NUM", "00109000900"},
          {"GIFTCARDNALSUM", "450"},
          {"GIFTCARDNALSUM10", "300"},
          {"GIFTCARDNALSUM20", "150"},
          {"GIFTCARDBEZNALSUM", "0"}}},
        {"sales of the day, gift cards not separated",
         {.code = 98, .date = "2024-03-09", .kkm = 900},
         false,
         {{"KKM_NAME", "Касса 1 Эталон"}, {"GIFTCARDNALSUM", "<absent>"}}},
        {"sales of the day without a cash register",
         {.code = 97, .date = "2024-03-09"},
         false,
         {{"KKM_ID", ""}, {"KKM_NAME", ""}}},
    };
    for (const DocCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the defaults so that no flag of the previous case carries over.
        params = TExpParams{};
        params.ExtDocInfo = true;
        params.GiftCardSep = c.giftSep;
        det_.reset();
        // The dictionaries belong to the fixture and outlive the detail object, so values of the
        // previous case have to be cleared separately; otherwise the checks for absent keys could
        // fail.
        det().ClearDocMaps();
        Walk({c.row});
        for (const auto& [key, value] : c.expected) EXPECT_EQ(Get(vars.DocVars, key), value) << key;
    }
}

TEST_F(DetailQueries, DocumentQueriesRunOncePerDocument) {
    params.ExtDocInfo = true;
    params.ExpenseInvoice = true;
    params.DetailCat = true;
    // Five rows, but only two documents: the counts below show which queries follow the document
    // and which also depend on the operation code or the party.
    Walk({{.code = 1, .doc = 900001, .cat = 900},
          {.code = 1, .doc = 900001, .cat = 900},
          {.code = 11, .doc = 900017, .invoice = 900001, .cat = 900},
          {.code = 11, .doc = 900017, .invoice = 900001, .cat = 900},
          {.code = 11, .doc = 900017, .invoice = 900001, .cat = 900}});
    EXPECT_EQ(Opens("qrDocParams"), 2);
    // Only code 1 needs this query and only code 11 the next one, so each opens once although two
    // documents are loaded.
    EXPECT_EQ(Opens("qrSuplParams"), 1);
    EXPECT_EQ(Opens("qrRetParams"), 1);
    // The first two rows name no party, and the other three share one party of one document.
    EXPECT_EQ(Opens("qrDocInvoiceParams"), 1);
    EXPECT_EQ(Opens("qrDocCatParams"), 2);  // once per document
    EXPECT_EQ(Get(vars.DocVars, "RET_REASON"), "Брак");
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_DOCID"), "900001");
    // Both documents have category 900, so the 11 shows that the values were loaded again for the
    // second document.
    EXPECT_EQ(Get(vars.CategoryVars, "DOCTYPE"), "11");

    // Another document clears the party and category values even when its
    // code loads none of them.
    Walk({{.code = -1, .doc = 9001, .kkm = 900}});
    EXPECT_EQ(Get(vars.DocVars, "SMENNO"), "1");
    // The value came from document 900017 and must not stay visible on a shift.
    EXPECT_EQ(Get(vars.DocVars, "RET_REASON"), "<absent>");
    EXPECT_TRUE(vars.InvoiceVars.empty());
    EXPECT_TRUE(vars.CategoryVars.empty());

    // Per-day rows carry no document: they load again when their operation,
    // code, register, department or day changes, and the queries keyed by
    // the missing document id are not opened once their columns are known.
    const int before = Opens("qrKKMParams");
    const int docBefore = Opens("qrDocParams");
    // The second row repeats the first in all its fields, so the register is read once for both.
    Walk({{.code = 98, .kkm = 900}, {.code = 98, .kkm = 900}});
    EXPECT_EQ(Opens("qrKKMParams"), before + 1);
    EXPECT_EQ(Get(vars.DocVars, "KKM_NAME"), "Касса 1 Эталон");
    // The comment is present but empty: its column is known from the documents loaded earlier, so
    // it can be blanked without opening the query.
    EXPECT_EQ(Get(vars.DocVars, "COMMENT"), "");
    // The first row equals the last one of the previous walk and loads nothing, as the memory
    // survives a new result. The next four change the operation, the code, the department and the
    // day in turn, which makes four loads. The sixth loses its register and the seventh repeats
    // it.
    Walk({{.code = 98, .kkm = 900},
          {.code = 98, .kkm = 900, .obj = 1},
          {.code = 97, .kkm = 900, .obj = 1},
          {.code = 97, .kkm = 900, .obj = 1, .dep = 901},
          {.code = 97, .date = "2024-03-03", .kkm = 900, .obj = 1, .dep = 901},
          {.code = 97, .date = "2024-03-03", .obj = 1, .dep = 901},
          {.code = 97, .date = "2024-03-03", .obj = 1, .dep = 901}});
    EXPECT_EQ(Opens("qrKKMParams"), before + 1 + 4);  // the null register opens nothing
    // The name of register 900 must be blanked when the register becomes null, not kept from the
    // row before.
    EXPECT_EQ(Get(vars.DocVars, "KKM_NAME"), "");
    EXPECT_EQ(Opens("qrDocParams"), docBefore);
    // A document between rows without one loads them again.
    Walk({{.code = 97, .kkm = 900}, {.code = 1, .doc = 900001}, {.code = 97, .kkm = 900}});
    // The row before the document and the row after it are identical, yet both load, because the
    // document in between replaced their values.
    EXPECT_EQ(Opens("qrKKMParams"), before + 1 + 4 + 2);
    // Document 900001 was loaded earlier in this test and is read again: only the current document
    // is remembered, not all those seen.
    EXPECT_EQ(Opens("qrDocParams"), docBefore + 1);
    // The comment of document 900001 must not pass to the per-day row that follows it.
    EXPECT_EQ(Get(vars.DocVars, "COMMENT"), "");
    EXPECT_EQ(Get(vars.DocVars, "DOC_ID"), "");
}

TEST_F(DetailQueries, PartyAndCategoryTotals) {
    params.ExtDocInfo = true;
    params.ExpenseInvoice = true;
    params.DetailCat = true;
    Walk({{.code = 11, .doc = 900017, .date = "2024-03-11", .invoice = 900001, .cat = 900}});
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_DOCNUM"), "П-1");
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_INVNUM"), "СФ-101");
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_SSUM"), "100");
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_RSUM20"), "180");
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_RSUM10"), "0");
    // The 30 matches 20 percent contained in the 180 of INVOICE_RSUM20: 180 * 20 / 120.
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_NDSSUM"), "30");
    EXPECT_EQ(Get(vars.CategoryVars, "CAT_NAME"), "Эталонная категория");
    EXPECT_EQ(Get(vars.CategoryVars, "CAT_ASUM"), "180");

    // Inventory 900009: 990001 one short (40 / 60), 990002 one over (100 / 150).
    struct Inv {
        int16_t code;
        const char* ssum;
        const char* rsum;
    };
    // The three codes read the same inventory differently: 71 takes what is short, 72 what is
    // over, and 19 both. Code 19 adds the two amounts instead of setting them off: 40 + 100 = 140
    // and 60 + 150 = 210.
    for (const Inv& c : {Inv{71, "40", "60"}, Inv{72, "100", "150"}, Inv{19, "140", "210"}}) {
        SCOPED_TRACE(c.code);
        // Removes the values of the previous code, so that what is checked below was loaded by
        // this one.
        det().ClearDocMaps();
        Walk({{.code = c.code, .doc = 900009, .date = "2024-03-05", .invoice = 900001, .cat = 900}});
        EXPECT_EQ(Get(vars.CategoryVars, "CAT_SSUM"), c.ssum);
        EXPECT_EQ(Get(vars.CategoryVars, "CAT_RSUM"), c.rsum);
        // The key is there but empty, since these codes give no discount sum.
        EXPECT_EQ(Get(vars.CategoryVars, "CAT_DISCSUM"), "");
    }
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_SSUM"), "<absent>");  // code 19 has no party level
    // The document is the same as in the last pass and nothing is cleared in between, so the
    // change of code from 19 to 71 alone must bring the party values in.
    Walk({{.code = 71, .doc = 900009, .date = "2024-03-05", .invoice = 900001, .cat = 900}});
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_SSUM10"), "40");
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_NDSSUM"), "");
}

TEST_F(DetailQueries, ReceiptsOfTheDayByRegisterAndPaymentFilter) {
    params.ExtDocInfo = true;
    params.ExpenseInvoice = true;
    params.DetailCat = true;
    // The key is the operation's number, so rows with obj 1 get this filter and rows with obj 0
    // get none. The text starts with "and" because it is added to existing conditions.
    payments[1] = " and (BL.PAYMENT in (1)) ";
    // 02.03: receipts 900002 (120 cash), 900003 (150 card), 900004 (60 + 150 mixed);
    // 900005 is annulled by 900006.
    struct Case {
        const char* what;
        Row row;
        const char* rsum;
    };
    // Without a filter the day gives 120 + 150 + 210 = 480; the annulled receipt adds nothing.
    // Payment 1 gives 120 alone, so the cash part of the mixed receipt is not counted under it. An
    // unknown combination of register and day gives an empty value, not zero.
    const std::vector<Case> cases = {
        {"the register of the receipts", {.code = 98, .kkm = 900, .invoice = 900001, .cat = 900, .obj = 0}, "480"},
        {"cash only", {.code = 98, .kkm = 900, .invoice = 900001, .cat = 900, .obj = 1}, "120"},
        {"no register: every register", {.code = 98, .invoice = 900001, .cat = 900, .obj = 0}, "480"},
        {"no register, cash only", {.code = 99, .invoice = 900001, .cat = 900, .obj = 1}, "120"},
        {"another register", {.code = 98, .kkm = 901, .invoice = 900001, .cat = 900, .obj = 0}, ""},
        {"returns of 03.03", {.code = 93, .date = "2024-03-03", .invoice = 900001, .obj = 0}, "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walk({c.row});  // per-day rows: no document, so every row loads
        EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_RSUM"), c.rsum);
        // The row with code 93 names no category, so there is no category sum to compare.
        if (c.row.code != 93) {
            EXPECT_EQ(Get(vars.CategoryVars, "CAT_RSUM"), c.rsum);
        }
    }
    // One statement per filter, kept for the run.
    EXPECT_EQ(det().qrBillInvoiceParams.Variants(), 2u);
    // The five rows with codes 98 and 99 use this query, and the row with code 93 does not. They
    // need just two statements, one without a filter and one with payment 1: a missing register
    // does not lead to a further one.
    EXPECT_EQ(det().qrBillInvoiceParams.Opens(), 5);
}

TEST_F(DetailQueries, PaymentFilterThatIsNotAnIntegerListNeverReachesSql) {
    params.ExtDocInfo = true;
    params.ExpenseInvoice = true;
    const Row row{.code = 98, .kkm = 900, .invoice = 900001, .obj = 2};
    // The whole text has to fit the expected form, not just its beginning: the second value starts
    // with a correct list and goes on with another statement. An empty list and a bare list
    // without the condition around it are refused as well.
    for (const char* bad : {" and (BL.PAYMENT in (1) or 1=1) ", " and (BL.PAYMENT in (1)) ; delete from DOCS",
                            " and (BL.PAYMENT in ()) ", "1,2"}) {
        SCOPED_TRACE(bad);
        payments[2] = bad;
        OpenRows({row});
        try {
            // Called directly and not through Walk, so that the exception can be caught around
            // this one step.
            det().PrepareDocParams(qrData);
            ADD_FAILURE() << "no error";
        } catch (const ELgxError& e) {
            // The message has to name the operation, 2 here, so that the faulty filter can be
            // found in the pattern.
            EXPECT_NE(std::string(e.what()).find("Недопустимый фильтр оплат операции 2"), std::string::npos) << e.what();
        }
        // The check must come before the query is opened, so the count stays at zero for each of
        // the four values.
        EXPECT_EQ(det().qrBillInvoiceParams.Opens(), 0);
    }
    // Once the filter is sound the same row loads: the failed party is not taken as loaded.
    payments[2] = " and (BL.PAYMENT in (1, 2)) ";
    OpenRows({row});
    det().PrepareDocParams(qrData);
    // 120 in cash and 150 by card; the mixed receipt of 210 is in neither payment 1 nor 2. The
    // blank after the comma in the list is allowed.
    EXPECT_EQ(Get(vars.InvoiceVars, "INVOICE_RSUM"), "270");  // 900002 and 900003
}

TEST_F(DetailQueries, StartInventoryCodeOnEveryLine) {
    params.TO_Meds = true;
    params.SInventExtCode = 9;
    Walk({{.code = 1, .doc = 900001, .med = 90001}});
    EXPECT_EQ(Get(vars.LineVars, "SCODE"), "НО-000901");
    EXPECT_TRUE(vars.DocVars.empty());  // ExtDocInfo off
    // The same product twice in a row still opens the query twice, which together with the first
    // walk makes three. This query runs for each line and keeps no cache.
    Walk({{.code = 1, .doc = 900001, .med = 90002}, {.code = 1, .doc = 900001, .med = 90002}});
    // A product without a code gets an empty value, so the code of the previous product does not
    // stay in place.
    EXPECT_EQ(Get(vars.LineVars, "SCODE"), "");
    EXPECT_EQ(Opens("qrGetExtCode"), 3);

    // Changed while the detail object is in use, so the setting has to be read for each row and
    // not remembered from the start.
    params.SInventExtCode = -1000;  // the pattern names no start inventory
    Walk({{.code = 1, .doc = 900001, .med = 90001}});
    // The value of the earlier lines must be gone too, not merely left without an update.
    EXPECT_TRUE(vars.LineVars.empty());
    EXPECT_EQ(Opens("qrGetExtCode"), 3);
}

TEST_F(DetailQueries, NoOperationCodeColumnLoadsNoDocumentValues) {
    params.ExtDocInfo = true;
    // The result has a document id but no DOCTYPE column. Without a code there is no telling which
    // queries apply, so nothing is loaded although ExtDocInfo is on.
    qrData.SetSQL("select cast(900001 as bigint) as DOC_ID from RDB$DATABASE");
    qrData.Open();
    det().PrepareDocParams(qrData);
    EXPECT_TRUE(vars.DocVars.empty());
    EXPECT_EQ(Opens("qrDocParams"), 0);
}

}  // namespace
}  // namespace lgx::testing
