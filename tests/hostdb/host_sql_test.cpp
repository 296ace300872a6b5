// Every SQL text the program runs against the host database prepares against the
// generated stand-in: the operation templates with their wrappers, the goods-report
// checks, the detail queries, the pattern and executable tables and the connection's
// queries. Macros are expanded with representative values; one case per statement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostdb_db.h"

namespace hostdb::test {
namespace {

// Composes SQL texts from string pieces and has the server prepare them one by one. A base
// template is Header (columns 1-37) plus Measures (columns 38-97) plus its own FROM clause, so the
// templates share one layout and can be joined by UNION. The wrappers take such a text as the
// derived table TOVD and add medicines, invoices or categories to it. Cases gathers the results
// under unique names, which HostSql runs as separate tests. The last test executes one template
// and compares its sums with the fixture.
struct SqlCase {
    std::string name;
    std::string sql;
};

using ColFn = std::function<std::string(const std::string& name, int rate)>;  // rate -1: total
// The typed null fills a measure that a template has no source for. The cast gives the column the
// same numeric type as in the other branches of a union.
const std::string kNum = "cast(null as numeric(15,2))";

// Columns 38-97 of the shared layout; f gives the expression of a measure or payment.
std::string Measures(const ColFn& measure, const ColFn& payment) {
    // The order of the loops fixes the column positions, and a union matches columns by position,
    // not by name. Ten totals, eight columns for rate 0, thirty for rates 10, 18 and 20 and twelve
    // payments make the sixty columns 38-97.
    std::string s;
    // Appends the expression with its alias: rate -1 gives "SSUM", rate 10 gives "SSUM10". The
    // leading comma lets the text follow Header directly.
    auto add = [&](const std::string& name, int rate, const ColFn& f) {
        s += ", " + f(name, rate) + " as " + name + (rate >= 0 ? std::to_string(rate) : "");
    };
    for (auto n : {"SSUM", "SNDSSUM", "RSUM", "AKCIZSUM", "ASUM", "DISCSUM", "NDSSUM", "TARA", "BM", "RATESUM"})
        add(n, -1, measure);
    // Rate 0 has no SNDSSUM and NDSSUM columns, since there is no VAT to show.
    for (auto n : {"SSUM", "RSUM", "AKCIZSUM", "ASUM", "DISCSUM", "TARA", "BM", "RATESUM"}) add(n, 0, measure);
    // Within a rate TARA and BM come before NDSSUM, whereas in the totals they come after it. The
    // two lists must not be merged into one.
    for (int r : {10, 18, 20})
        for (auto n : {"SSUM", "SNDSSUM", "RSUM", "AKCIZSUM", "ASUM", "DISCSUM", "TARA", "BM", "NDSSUM", "RATESUM"})
            add(n, r, measure);
    // Payments have no column for rate 18. A line at that rate still enters the payment totals,
    // because rate -1 applies no filter.
    for (int r : {-1, 0, 10, 20})
        for (auto n : {"NAL_PAY_SUM", "BNAL_PAY_SUM", "AVANS_PAY_SUM"}) add(n, r, payment);
    return s;
}

// Returns a factor to be placed inside a sum: for "TRD.NDS" and 10 it is " * iif(TRD.NDS = 10, 1,
// 0)", which turns lines of other rates into zero. For a total it is empty, so the sum covers all
// lines.
std::string RateOf(const std::string& field, int r) {
    return r < 0 ? "" : " * iif(" + field + " = " + std::to_string(r) + ", 1, 0)";
}

// Summed measures from a table alias (TRD or DI) as the templates write them.
ColFn Summed(const std::string& a, bool negate, bool docLines) {
    // The captures are by value because the returned function outlives the arguments.
    return [=](const std::string& n, int r) {
        // Report lines and document lines name two measures differently. BM is HELP_MATERIAL in
        // TOV_ITEMS and has no source in DOCITEM, where it becomes a typed null; TARA is read from
        // USUM in DOCITEM. The other measures use the column of the same name.
        std::string src = n == "BM" ? (docLines ? "" : a + ".HELP_MATERIAL")
                        : n == "TARA" ? (docLines ? a + ".USUM" : a + ".TARA")
                                      : a + "." + n;
        if (src.empty()) return kNum;
        // The minus stands before the sum, so it applies to the filtered total as a whole.
        // Summed("DI", true, true) gives for SSUM at rate 10 "-sum(DI.SSUM * iif(DI.NDS = 10, 1,
        // 0))".
        return std::string(negate ? "-" : "") + "sum(" + src + RateOf(a + ".NDS", r) + ")";
    };
}
// Maps the payment names of the layout to the columns of TOV_ITEMS; a name other than the first
// two falls through to AVANS_PAY. As each report line has its own rate, payments can be split by
// rate here: BNAL_PAY_SUM at 20 becomes "sum(TRD.E_PAY * iif(TRD.NDS = 20, 1, 0))".
ColFn Payments(const std::string& a) {
    return [=](const std::string& n, int r) {
        std::string src = n == "NAL_PAY_SUM" ? "CACHE_PAY" : n == "BNAL_PAY_SUM" ? "E_PAY" : "AVANS_PAY";
        return "sum(" + a + "." + src + RateOf(a + ".NDS", r) + ")";
    };
}
// Takes payments from BILLS, where this code has no rate to filter by, so the columns for rates 0,
// 10 and 20 are typed nulls and the totals alone are filled. The alias BL is fixed: a template
// using this must join BILLS under that name.
ColFn BillTotals() {
    return [](const std::string& n, int r) {
        std::string src = n == "NAL_PAY_SUM" ? "CACHE_PAY" : n == "BNAL_PAY_SUM" ? "E_PAY" : "AVANS_PAY";
        return r < 0 ? "sum(BL." + src + ")" : kNum;
    };
}
// Used as the payment source by templates that have no payments. It ignores both arguments, so the
// twelve columns are still present and the layout keeps its width.
ColFn Nulls() {
    return [](const std::string&, int) { return kNum; };
}

// Columns 1-37: the given sources, typed nulls elsewhere.
std::string Header(int n, const std::vector<std::pair<std::string, std::string>>& src) {
    // The order here is the order of the columns after OBJ_ID. Moving or inserting an entry shifts
    // the ordinals used in the GROUP BY of Base and has to match the program's own layout.
    static const std::vector<std::pair<std::string, std::string>> layout = {
        {"REPORT_NUM", "integer"}, {"DOC_ID", "bigint"}, {"DOCNO", "varchar(20)"}, {"DOCDATE", "date"},
        {"DOCTYPE_NAME", "varchar(20)"}, {"DOCTYPE", "smallint"}, {"INVOICE_NUM", "varchar(20)"},
        {"INVOICE_DATE", "date"}, {"DEP_ID", "integer"}, {"PARTNER_ID", "integer"}, {"PARTNER_NAME", "varchar(60)"},
        {"PARTNER_CODE", "varchar(10)"}, {"PARTNER_INN", "varchar(20)"}, {"PARTNER_KPP", "varchar(20)"},
        {"PARTNER_PAYDATE", "date"}, {"PARTNER_NODEID", "integer"}, {"PARTNER_NODENAME", "varchar(60)"},
        {"DEP_CODE", "varchar(10)"}, {"DEP_NAME", "varchar(60)"}, {"ANODE_ID", "integer"}, {"ANODE_NAME", "varchar(60)"},
        {"FACTURA_NUM", "varchar(20)"}, {"PCONTRACTNO", "varchar(100)"}, {"PCONTRACTDATE", "date"},
        {"CONTRACTNO", "varchar(100)"}, {"CONTRACTDATE", "date"}, {"PPARTNER_ID", "integer"},
        {"PPARTNER_NAME", "varchar(60)"}, {"PPARTNER_CODE", "varchar(10)"}, {"PPARTNER_INN", "varchar(20)"},
        {"PPARTNER_KPP", "varchar(20)"}, {"UR_INN", "varchar(20)"}, {"UR_NAME", "varchar(100)"},
        {"USER_NAME", "varchar(60)"}, {"GIFTCARDNUM", "varchar(20)"}, {"KKM_ID", "integer"}};
    // The number n identifies the template in the result. The callers use the same n in the
    // parameter name :DEPSTRn, so each branch of a union can get its own department list.
    std::string s = "select cast(" + std::to_string(n) + " as smallint) as OBJ_ID";
    // A column starts as a typed null and is replaced when src names it. The inner loop does not
    // stop at the first match, so with a repeated name the last source wins. A name missing from
    // the layout is dropped silently, which makes a typing error show up as a null column.
    for (const auto& [name, type] : layout) {
        std::string e = "cast(null as " + type + ")";
        for (const auto& [k, v] : src)
            if (k == name) e = v;
        s += ", " + e + " as " + name;
    }
    return s;
}

// These expressions rely on the aliases PRNDEP, NPRNDEP and F. A template that uses With has to
// join PARTNERS, NODES and FIRMS for the department under these names, or its text will not
// prepare.
const std::vector<std::pair<std::string, std::string>> kDepCols = {
    {"DEP_CODE", "PRNDEP.BUH_CODE"}, {"DEP_NAME", "PRNDEP.PARTNER_NAME"}, {"ANODE_ID", "NPRNDEP.NODE_ID"},
    {"ANODE_NAME", "NPRNDEP.NODE_NAME"}, {"UR_INN", "F.INN"}, {"UR_NAME", "F.FIRM_NAME"}};

// Works on its own copy of the list. The department columns go to the end, and since Header lets
// the last source win, they would override an entry of the same name given by the caller.
std::vector<std::pair<std::string, std::string>> With(std::vector<std::pair<std::string, std::string>> v) {
    v.insert(v.end(), kDepCols.begin(), kDepCols.end());
    return v;
}

const std::string kUserSub =
    " (select first 1 U.USER_NAME  from DOCS D         inner join USERS U on U.USER_ID = D.USER_ID  where D.DOCDATE = "
    "TRD.DOCDATE        and D.DEP_ID = TR.DEP_ID        and D.DOCTYPE = 40        and D.STATUS + 0 = 2)";

// qrBase with its macros expanded: kind 40 (retail, per register and user) or another kind.
std::string Base(int n, int code, const std::string& doctypeFilter, const std::string& extraWhere, bool retail) {
    // DOCTYPE is the constant passed in code, not the type stored in the line, so lines of type
    // 310 can be reported as 20 and retail as 98. The payment date adds PAYPERIOD days to the
    // document date, and a partner without one gets the document date itself: 2024-03-02 with 14
    // days gives 2024-03-16. Retail fills the user and register; other kinds get typed nulls, so
    // both variants have the same columns.
    std::string head = Header(
        n, With({{"REPORT_NUM", "TR.REP_NUM"}, {"DOC_ID", "TRD.DOC_ID"}, {"DOCNO", "TRD.DOCNO"},
                 {"DOCDATE", "TRD.DOCDATE"}, {"DOCTYPE", "cast(" + std::to_string(code) + " as smallint)"},
                 {"INVOICE_NUM", "TRD.INVOICE_NUM"}, {"INVOICE_DATE", "TRD.INVOICE_DATE"}, {"DEP_ID", "TR.DEP_ID"},
                 {"PARTNER_ID", "PRN.PARTNER_ID"}, {"PARTNER_NAME", "PRN.PARTNER_NAME"}, {"PARTNER_CODE", "PRN.BUH_CODE"},
                 {"PARTNER_INN", "PRN.INN"}, {"PARTNER_KPP", "PRN.KPP"},
                 {"PARTNER_PAYDATE", "cast(TRD.DOCDATE + coalesce(PRN.PAYPERIOD, 0) as date)"},
                 {"PARTNER_NODEID", "NCPRNDEP.NODE_ID"}, {"PARTNER_NODENAME", "NCPRNDEP.NODE_NAME"},
                 {"FACTURA_NUM", "PRT.FACTURA_NUM"}, {"PCONTRACTNO", "PRN.CONTRACTNO"},
                 {"PCONTRACTDATE", "PRN.CONTRACTDATE"}, {"CONTRACTNO", "CNTR.CONTRACTNO"},
                 {"CONTRACTDATE", "CNTR.CONTRACTDATE"}, {"USER_NAME", retail ? kUserSub : "cast(null as varchar(60))"},
                 {"KKM_ID", retail ? "TRD.KKM_ID" : "cast(null as integer)"}}));
    // The outer joins keep lines without a partner, contract or invoice, such as retail lines.
    // PARTIES is matched for type 1 alone, where DOC_ID is compared with PART_ID. The department
    // list must have a comma at both ends: ",900," contains ",900,", while ",90," cannot match it.
    // The two filters are pasted after a complete condition, so each starts with "and" or is
    // blank. The ordinals 6 and 36 count from OBJ_ID and mean DOCTYPE_NAME and GIFTCARDNUM.
    return head + Measures(Summed("TRD", false, false), Payments("TRD")) +
           " from TOV_ITEMS TRD left outer join TOV_REPORTS TR on TR.REP_ID = TRD.REP_ID left outer join PARTNERS PRN on "
           "PRN.PARTNER_ID = TRD.PARTNER_ID left outer join DEPARTMENT DCPRNDEP on DCPRNDEP.DEP_ID = PRN.PARTNER_ID and "
           "PRN.PARTNERTYPE = 1 left outer join NODES NCPRNDEP on NCPRNDEP.NODE_ID = DCPRNDEP.NODE_ID left outer join "
           "PARTNERS PRNDEP on PRNDEP.PARTNER_ID = TR.DEP_ID left outer join DEPARTMENT DPRNDEP on DPRNDEP.DEP_ID = "
           "TR.DEP_ID left outer join NODES NPRNDEP on NPRNDEP.NODE_ID = DPRNDEP.NODE_ID left outer join DOCTYPES DCT on "
           "DCT.DOCTYPE = TRD.DOCTYPE left outer join DOCTYPES SUBDCT on SUBDCT.DOCTYPE = TRD.SUBTYPE left outer join "
           "PARTIES PRT on TRD.DOCTYPE = 1 and PRT.PART_ID = TRD.DOC_ID left outer join OPT on OPT.DOC_ID = TRD.DOC_ID "
           "left outer join CONTRACTS CNTR on CNTR.CONTRACT_ID = OPT.CONTRACT_ID left outer join FIRMS F on F.FIRM_ID = "
           "DPRNDEP.FIRM_ID  where TRD.DOCDATE between :B_DATE and :E_DATE and  trd.rectype in (1,2) " + doctypeFilter +
           " and :DEPSTR" + std::to_string(n) + " containing ','||cast(TR.DEP_ID as varchar(1024))||',' " + extraWhere +
           " group by TRD.DOC_ID, TR.REP_NUM, TRD.DOCNO, TRD.DOCDATE, 6, " + (retail ? "TRD.KKM_ID, 36," : "") +
           " TRD.INVOICE_NUM, TRD.INVOICE_DATE, PRT.FACTURA_NUM, PRN.CONTRACTNO, PRN.CONTRACTDATE, CNTR.CONTRACTNO, "
           "CNTR.CONTRACTDATE, PRN.PARTNER_NAME, PRN.BUH_CODE, PRNDEP.BUH_CODE, PRN.PARTNER_ID, TR.DEP_ID, PRN.INN, "
           "PRN.KPP, PRN.PAYPERIOD, PRNDEP.PARTNER_NAME, NCPRNDEP.NODE_ID,NCPRNDEP.NODE_NAME,NPRNDEP.NODE_ID,"
           "NPRNDEP.NODE_NAME,F.INN,F.FIRM_NAME";
}

// Puts document types 12 and 2 side by side in one row. They meet only if number, dates, invoice
// and partner are equal, because these are the grouping columns.
std::string Sym(int n) {
    // Each flag is 1 for its own type and 0 for the other, so a single pass over the lines feeds
    // separate sums.
    const std::string b = "iif(TRD.DOCTYPE = 12, 1, 0)", s = "iif(TRD.DOCTYPE = 2, 1, 0)";
    // Two columns are borrowed for type 2: SNDSSUM holds its NDSSUM and AKCIZSUM its RSUM. The
    // remaining measures come from type 12. A type 12 line with SSUM 100 and a type 2 line with
    // RSUM 180 and NDSSUM 30 in the same group give SSUM 100, AKCIZSUM 180 and SNDSSUM 30.
    ColFn m = [=](const std::string& name, int r) {
        std::string rate = RateOf("TRD.NDS", r);
        if (name == "SNDSSUM") return "sum(TRD.NDSSUM * " + s + rate + ")";
        if (name == "AKCIZSUM") return "sum(TRD.RSUM * " + s + rate + ")";
        std::string src = name == "BM" ? "TRD.HELP_MATERIAL" : "TRD." + name;
        return "sum(" + src + " * " + b + rate + ")";
    };
    // DOC_ID is an aggregate, since the row can combine several documents and the GROUP BY has no
    // DOC_ID. Grouping by it would separate the two types again.
    std::string head = Header(
        n, With({{"REPORT_NUM", "TR.REP_NUM"}, {"DOC_ID", "MAX(TRD.DOC_ID)"}, {"DOCNO", "TRD.DOCNO"},
                 {"DOCDATE", "TRD.DOCDATE"}, {"DOCTYPE", "cast(12 as smallint)"}, {"INVOICE_NUM", "TRD.INVOICE_NUM"},
                 {"INVOICE_DATE", "TRD.INVOICE_DATE"}, {"DEP_ID", "TR.DEP_ID"}, {"PARTNER_ID", "PRN.PARTNER_ID"},
                 {"PARTNER_NAME", "PRN.PARTNER_NAME"}, {"PARTNER_CODE", "PRN.BUH_CODE"}, {"PARTNER_INN", "PRN.INN"},
                 {"PARTNER_KPP", "PRN.KPP"}, {"PARTNER_PAYDATE", "cast(TRD.DOCDATE + coalesce(PRN.PAYPERIOD, 0) as date)"},
                 {"PCONTRACTNO", "PRN.CONTRACTNO"}, {"PCONTRACTDATE", "PRN.CONTRACTDATE"}}));
    // Record type 1 alone is taken, unlike in Base, which also reads type 2. Payments are typed
    // nulls.
    return head + Measures(m, Nulls()) +
           " from TOV_ITEMS TRD left outer join TOV_REPORTS TR on TR.REP_ID = TRD.REP_ID left outer join PARTNERS PRN on "
           "PRN.PARTNER_ID = TRD.PARTNER_ID left outer join PARTNERS PRNDEP on PRNDEP.PARTNER_ID = TR.DEP_ID left outer "
           "join DEPARTMENT DPRNDEP on DPRNDEP.DEP_ID = TR.DEP_ID left outer join NODES NPRNDEP on NPRNDEP.NODE_ID = "
           "DPRNDEP.NODE_ID left outer join DOCTYPES DCT on DCT.DOCTYPE = TRD.DOCTYPE left outer join DOCTYPES SUBDCT on "
           "SUBDCT.DOCTYPE = TRD.SUBTYPE left outer join FIRMS F on F.FIRM_ID = DPRNDEP.FIRM_ID where TRD.DOCDATE between "
           ":B_DATE and :E_DATE and  trd.rectype=1  and TRD.DOCTYPE in (2,12)  and :DEPSTR" + std::to_string(n) +
           " containing ','||cast(TR.DEP_ID as varchar(1024))||',' " +
           " group by TR.REP_NUM, TRD.DOCNO, TRD.DOCDATE, TRD.INVOICE_NUM, TRD.INVOICE_DATE, PRN.PARTNER_NAME, "
           "PRN.BUH_CODE, PRNDEP.BUH_CODE, PRN.PARTNER_ID, TR.DEP_ID, PRN.INN, PRN.KPP, PRN.CONTRACTNO, PRN.CONTRACTDATE, "
           "PRN.PAYPERIOD, PRNDEP.PARTNER_NAME, NPRNDEP.NODE_ID,NPRNDEP.NODE_NAME,F.INN,F.FIRM_NAME";
}

// Department joins for the templates that start from DOCS D. The piece has to follow the alias D
// and precede the join of FIRMS, which each template writes itself because it refers to DPRNDEP.
const std::string kDocDeps =
    " left outer join PARTNERS PRNDEP on PRNDEP.PARTNER_ID = D.DEP_ID left outer join DEPARTMENT DPRNDEP on "
    "DPRNDEP.DEP_ID = D.DEP_ID left outer join NODES NPRNDEP on NPRNDEP.NODE_ID = DPRNDEP.NODE_ID";

// Reads retail documents directly instead of report lines and gives one row for each department,
// day, register and SMEN_ID. DOC_ID carries the SMEN_ID of the bill, so a wrapper must not use it
// to look up a document. The filters on BL and KS stand in WHERE, so documents without a bill or
// register drop out despite the outer joins: a comparison with null is not true.
std::string SaleSmen(int n) {
    // Document lines are summed with the sign reversed, while the payments from BILLS keep theirs.
    return Header(n, With({{"DOC_ID", "cast(BL.SMEN_ID as BIGINT)"}, {"DOCDATE", "D.DOCDATE"},
                           {"DOCTYPE", "cast(-1 as smallint)"}, {"DEP_ID", "D.DEP_ID"}, {"KKM_ID", "KS.KKM_ID"}})) +
           Measures(Summed("DI", true, true), BillTotals()) +
           " from DOCS D left outer join DOCITEM DI on DI.DOC_ID = D.DOC_ID left outer join BILLS BL on BL.DOC_ID = "
           "D.DOC_ID" + kDocDeps + " left outer join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID left outer join FIRMS F on "
           "F.FIRM_ID = DPRNDEP.FIRM_ID where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE + 0 = 40 and D.STATUS = 2 "
           "and :DEPSTR" + std::to_string(n) + " containing ','||cast(D.DEP_ID as varchar(1024))||',' "
           " and (BL.PAYMENT in (1,2))  and (BL.SALETYPE in (1))  and not (KS.kkm_id in (13)) "
           " group by D.DEP_ID, D.DOCDATE, KS.KKM_ID, PRNDEP.BUH_CODE, PRNDEP.PARTNER_NAME,BL.SMEN_ID, NPRNDEP.NODE_ID,"
           "NPRNDEP.NODE_NAME,F.INN,F.FIRM_NAME";
}

// Follows every retail document line through ITEMS to its PARTIES row, so the day's sales are
// split by the supplier's invoice. The supplier goes into the PPARTNER columns and the PARTNER
// columns stay null.
std::string SalePart(int n) {
    // The sums keep the sign of the document lines here, unlike in SaleSmen. There is also no
    // filter on bill or register, so documents without a bill remain, with a null KKM_ID.
    return Header(n, With({{"DOCDATE", "D.DOCDATE"}, {"DOCTYPE", "cast(-2 as smallint)"}, {"INVOICE_NUM", "PR.INVOICE_NUM"},
                           {"INVOICE_DATE", "PR.INVOICE_DATE"}, {"DEP_ID", "D.DEP_ID"}, {"PPARTNER_ID", "PRNSUP.PARTNER_ID"},
                           {"PPARTNER_NAME", "PRNSUP.PARTNER_NAME"}, {"PPARTNER_CODE", "PRNSUP.BUH_CODE"},
                           {"PPARTNER_INN", "PRNSUP.INN"}, {"PPARTNER_KPP", "PRNSUP.KPP"}, {"KKM_ID", "KS.KKM_ID"}})) +
           Measures(Summed("DI", false, true), BillTotals()) +
           " from DOCS D left outer join DOCITEM DI on DI.DOC_ID = D.DOC_ID left outer join BILLS BL on BL.DOC_ID = "
           "D.DOC_ID left outer join ITEMS I on I.IID = DI.IID left outer join PARTIES PR on PR.PART_ID = I.PART_ID" +
           kDocDeps + " left outer join PARTNERS PRNSUP on PRNSUP.PARTNER_ID = PR.PARTNER_ID left outer join KM_SMEN KS on "
           "KS.SMEN_ID = BL.SMEN_ID left outer join FIRMS F on F.FIRM_ID = DPRNDEP.FIRM_ID where D.DOCDATE between :B_DATE "
           "and :E_DATE and D.DOCTYPE + 0 = 40 and D.STATUS = 2 and :DEPSTR" + std::to_string(n) +
           " containing ','||cast(D.DEP_ID as varchar(1024))||',' "
           " group by D.DEP_ID, D.DOCDATE, KS.KKM_ID, PR.INVOICE_NUM, PR.INVOICE_DATE, PRNDEP.BUH_CODE, "
           "PRNDEP.PARTNER_NAME, PRNSUP.PARTNER_ID, PRNSUP.PARTNER_NAME, PRNSUP.INN, PRNSUP.KPP, PRNSUP.BUH_CODE, "
           "PRNSUP.PAYPERIOD, NPRNDEP.NODE_ID,NPRNDEP.NODE_NAME,F.INN,F.FIRM_NAME";
}

// Splits documents of type 13 by the supplier's invoice. It fills both partner groups: PARTNER is
// the other side of the document and PPARTNER the supplier of the goods. The node of the other
// side is found by comparing DEPARTMENT.DEP_ID with D.PARTNER_ID, so a department has the same
// number in both tables.
std::string MovePart(int n) {
    // Type -3 marks rows computed from the documents. The exclusion of partners 5 and 7 also
    // removes documents with no partner, since "not (null in (...))" is unknown. There are no
    // payments for this type, hence Nulls.
    return Header(n, With({{"DOC_ID", "D.DOC_ID"}, {"DOCNO", "D.DOCNO"}, {"DOCDATE", "D.DOCDATE"},
                           {"DOCTYPE", "cast(-3 as smallint)"}, {"INVOICE_NUM", "PR.INVOICE_NUM"},
                           {"INVOICE_DATE", "PR.INVOICE_DATE"}, {"DEP_ID", "D.DEP_ID"}, {"PARTNER_ID", "PRN.PARTNER_ID"},
                           {"PARTNER_NAME", "PRN.PARTNER_NAME"}, {"PARTNER_CODE", "PRN.BUH_CODE"},
                           {"PARTNER_NODEID", "NCPRNDEP.NODE_ID"}, {"PARTNER_NODENAME", "NCPRNDEP.NODE_NAME"},
                           {"PPARTNER_ID", "PRNSUP.PARTNER_ID"}, {"PPARTNER_NAME", "PRNSUP.PARTNER_NAME"},
                           {"PPARTNER_CODE", "PRNSUP.BUH_CODE"}, {"PPARTNER_INN", "PRNSUP.INN"},
                           {"PPARTNER_KPP", "PRNSUP.KPP"}})) +
           Measures(Summed("DI", true, true), Nulls()) +
           " from DOCS D left outer join DOCITEM DI on DI.DOC_ID = D.DOC_ID left outer join ITEMS I on I.IID = DI.IID left "
           "outer join PARTIES PR on PR.PART_ID = I.PART_ID left outer join DEPARTMENT DCPRNDEP on DCPRNDEP.DEP_ID = "
           "D.PARTNER_ID left outer join NODES NCPRNDEP on NCPRNDEP.NODE_ID = DCPRNDEP.NODE_ID" + kDocDeps +
           " left outer join PARTNERS PRNSUP on PRNSUP.PARTNER_ID = PR.PARTNER_ID left outer join PARTNERS PRN on "
           "PRN.PARTNER_ID = D.PARTNER_ID left outer join FIRMS F on F.FIRM_ID = DPRNDEP.FIRM_ID where D.DOCDATE between "
           ":B_DATE and :E_DATE and D.DOCTYPE + 0 = 13 and D.STATUS = 2 and :DEPSTR" + std::to_string(n) +
           " containing ','||cast(D.DEP_ID as varchar(1024))||','  and not (PRN.PARTNER_ID in (5,7)) "
           " group by D.DEP_ID, D.DOC_ID, D.DOCDATE, D.DOCNO, PR.INVOICE_NUM, PR.INVOICE_DATE, PRNDEP.BUH_CODE, "
           "PRNDEP.PARTNER_NAME, PRNSUP.PARTNER_ID, PRNSUP.PARTNER_NAME, PRNSUP.BUH_CODE, PRNSUP.INN, PRNSUP.KPP, "
           "PRN.PARTNER_ID, PRN.PARTNER_NAME, PRN.BUH_CODE, NCPRNDEP.NODE_ID,NCPRNDEP.NODE_NAME,NPRNDEP.NODE_ID,"
           "NPRNDEP.NODE_NAME, F.INN,F.FIRM_NAME";
}

// Selects documents of type 20 with subtype 314 and reports them under type 74, with the sign of
// the lines reversed. Adding 0 to DOCTYPE and SUBTYPE prevents an index on these columns, leaving
// the server to search by other conditions such as the date.
std::string SaleCorrect(int n) {
    return Header(n, With({{"DOC_ID", "D.DOC_ID"}, {"DOCNO", "D.DOCNO"}, {"DOCDATE", "D.DOCDATE"},
                           {"DOCTYPE", "cast(74 as smallint)"}, {"DEP_ID", "D.DEP_ID"}})) +
           Measures(Summed("DI", true, true), Nulls()) +
           " from DOCS D left outer join DOCITEM DI on DI.DOC_ID = D.DOC_ID" + kDocDeps +
           " left outer join FIRMS F on F.FIRM_ID = DPRNDEP.FIRM_ID where D.DOCDATE between :B_DATE and :E_DATE and "
           "D.DOCTYPE + 0 = 20 and D.SUBTYPE + 0 = 314 and D.STATUS = 2 and :DEPSTR" + std::to_string(n) +
           " containing ','||cast(D.DEP_ID as varchar(1024))||',' group by D.DEP_ID, D.DOC_ID, D.DOCDATE, D.DOCNO, "
           "PRNDEP.BUH_CODE, PRNDEP.PARTNER_NAME, NPRNDEP.NODE_ID,NPRNDEP.NODE_NAME, F.INN,F.FIRM_NAME";
}

// Reads the lines of one advance subtype from the reports: 47 is shown as type 95 and another
// subtype as 96. The rows have no DOC_ID, which decides the wrapper they can go into. PAYMENT_ID
// is a grouping column but is not selected, so two payment kinds on one day give two rows with
// equal headers.
std::string SaleAvans(int n, int subtype) {
    return Header(n, With({{"REPORT_NUM", "TR.REP_NUM"}, {"DOCDATE", "TRD.DOCDATE"},
                           {"DOCTYPE", "cast(IIF(TRD.SUBTYPE=47,95,96) as smallint)"}, {"DEP_ID", "TR.DEP_ID"},
                           {"KKM_ID", "TRD.KKM_ID"}})) +
           Measures(Summed("TRD", false, false), Payments("TRD")) +
           " from TOV_ITEMS TRD left outer join TOV_REPORTS TR on TR.REP_ID = TRD.REP_ID left outer join DEPARTMENT "
           "DPRNDEP on DPRNDEP.DEP_ID = TR.DEP_ID left outer join NODES NPRNDEP on NPRNDEP.NODE_ID = DPRNDEP.NODE_ID left "
           "outer join PARTNERS PRNDEP on PRNDEP.PARTNER_ID= TR.DEP_ID left outer join FIRMS F on F.FIRM_ID = "
           "DPRNDEP.FIRM_ID where TRD.DOCDATE between :B_DATE and :E_DATE  and TRD.SUBTYPE=" + std::to_string(subtype) +
           " and  trd.rectype=1 and :DEPSTR" + std::to_string(n) + " containing ','||cast(TR.DEP_ID as varchar(1024))||',' "
           " and (TRD.PAYMENT_ID in (1,2))  group by TR.REP_NUM, TRD.DOCDATE, TRD.SUBTYPE, TRD.KKM_ID, PRNDEP.BUH_CODE, "
           "TR.DEP_ID, PRNDEP.PARTNER_NAME, NPRNDEP.NODE_ID, NPRNDEP.NODE_NAME, TRD.PAYMENT_ID, F.INN,F.FIRM_NAME";
}

// Produces up to four kinds of rows per gift card, each from its own select over the same tables.
// There is no GROUP BY; the expressions are taken from the card, its item and its bill without
// summing.
std::string GiftCards(int n) {
    // What distinguishes the four selects: the shown name and type, the date column, the amount
    // expression and the period condition.
    struct Sel {
        const char* name;
        int type;
        std::string date, amount, cond;
    };
    // The first two rows follow the sale of the card, the last two its use. With GIFT_SUM 1000 and
    // PAY_SUM 800 the type 81 row shows 800 and the type 82 row the remaining 200; a card used in
    // full has no type 82 row. The period ends at :E_DATE + 1 so that times during the last day
    // are included.
    const Sel sels[] = {
        {"Списание", 20, "GSD.DOCDATE", "I.RPRICE", "(G.SALE_DATE between :B_DATE and :E_DATE + 1)"},
        {"Аванс", 95, "GSD.DOCDATE", "I.RPRICE", "(G.SALE_DATE between :B_DATE and :E_DATE + 1)"},
        {"Полныйрасчет", 81, "cast(G.PAY_DATE as DATE)", "G.PAY_SUM", "(G.PAY_DATE between :B_DATE and :E_DATE + 1)"},
        {"Прочийдоход", 82, "GSD.DOCDATE", "G.GIFT_SUM-G.PAY_SUM",
         "(G.PAY_DATE between :B_DATE and :E_DATE + 1) and G.PAY_SUM<G.GIFT_SUM"}};
    std::string out;
    for (const auto& s : sels) {
        const std::string a = s.amount;
        // The amount is put in brackets because it can be a difference. Without them
        // "G.GIFT_SUM-G.PAY_SUM * iif(...)" would apply the rate filter to PAY_SUM alone. Measures
        // not named here, such as TARA and BM, become typed nulls.
        ColFn m = [a](const std::string& name, int r) -> std::string {
            std::string rate = RateOf("I.NDS", r);
            if (name == "SSUM") return "I.SPRICE" + rate;
            if (name == "SNDSSUM") return "I.SNDSSUME" + rate;
            if (name == "RSUM" || name == "ASUM") return "(" + a + ")" + rate;
            if (name == "DISCSUM") return "0";
            if (name == "NDSSUM")
                return "cast(iif(I.VMN = 1, I.SNDSSUME, I.RPRICE / (1 + I.NDS / 100))" + rate + " as numeric(15,2))";
            if (name == "RATESUM") return "I.FACT_RATE" + rate;
            return kNum;
        };
        // The whole amount goes to one of two columns, depending on whether B.PAYMENT is 1. A bill
        // with a null PAYMENT gives zero in both, because neither condition is true. The cast
        // keeps the column numeric(15,2), as kNum is.
        ColFn p = [a](const std::string& name, int r) -> std::string {
            if (name == "AVANS_PAY_SUM") return kNum;
            std::string cond = name == "NAL_PAY_SUM" ? "B.PAYMENT = 1" : "B.PAYMENT <> 1";
            return "cast((" + a + ") * iif(" + cond + ", 1, 0)" + RateOf("I.NDS", r) + " as numeric(15,2))";
        };
        // UNION without ALL removes equal rows. The four selects differ in DOCTYPE, so they cannot
        // remove each other's rows, just repeats within one select.
        if (!out.empty()) out += " UNION ";
        // This is the one template that fills DOCTYPE_NAME and GIFTCARDNUM. The name is cast to
        // varchar(20) to match the type that the layout gives the column elsewhere. The parameter
        // :DEPSTRn appears in each of the four selects under the same name.
        out += Header(n, With({{"DOC_ID", "G.SALE_ID"}, {"DOCNO", "GSD.DOCNO"}, {"DOCDATE", s.date},
                               {"DOCTYPE_NAME", std::string("cast('") + s.name + "' as varchar(20))"},
                               {"DOCTYPE", "cast(" + std::to_string(s.type) + " as smallint)"}, {"DEP_ID", "GSD.DEP_ID"},
                               {"GIFTCARDNUM", "G.GIFT_NUM"}})) +
               Measures(m, p) +
               " from GIFT_CARDS G inner join DOCS GSD on GSD.DOC_ID = G.SALE_ID inner join DEPARTMENT DPRNDEP on "
               "DPRNDEP.DEP_ID = GSD.DEP_ID inner join NODES NPRNDEP on NPRNDEP.NODE_ID = DPRNDEP.NODE_ID inner join "
               "PARTNERS PRNDEP on PRNDEP.PARTNER_ID = GSD.DEP_ID inner join ITEMS I on I.IID = G.IID inner join BILLS B on "
               "B.DOC_ID = G.SALE_ID left outer join FIRMS F on F.FIRM_ID = DPRNDEP.FIRM_ID where " + s.cond +
               " and :DEPSTR" + std::to_string(n) + " containing ','||cast(GSD.DEP_ID as varchar(1024))||','";
    }
    return out;
}

// Values the differences between the quantities in INVENTSTOCK and in the document lines. Code 71
// takes the items where INVENTSTOCK is larger; another code takes the opposite.
std::string InventDiff(int n, int code) {
    // Multiplying by 1e0 switches the expression to floating point before the division. With whole
    // numbers a difference of 5 over a divisor of 10 would become 0 instead of 0.5. A missing
    // quantity counts as 0.
    const std::string q = "(coalesce(DI_REF.QTTY,0)-coalesce(DI.QTTY,0))*1e0/i.DIVISOR";
    // The factor has the sign of the difference, so the product is positive in both directions:
    // quantities 3 and 5 give -2 * -1 = 2.
    const std::string g = "iif(coalesce(DI_REF.QTTY,0)>coalesce(DI.QTTY,0), 1, -1)";
    // Three measures have a price behind them; the rest are typed nulls. Measures does not ask for
    // SNDSSUM at rate 0, so that condition changes nothing in the present layout.
    ColFn m = [=](const std::string& name, int r) -> std::string {
        std::string price = name == "SSUM" ? "I.SPRICE" : name == "SNDSSUM" ? "I.sndssume" : name == "RSUM" ? "I.RPRICE" : "";
        if (price.empty() || (name == "SNDSSUM" && r == 0)) return kNum;
        return "sum(" + q + "*" + price + "*" + g + RateOf("DI.NDS", r) + ")";
    };
    // The comparison of quantities in WHERE is unknown for an item without an INVENTSTOCK row.
    // Such items disappear, although the outer join and the coalesce would keep them.
    return Header(n, With({{"DOC_ID", "D.DOC_ID"}, {"DOCNO", "D.DOCNO"}, {"DOCDATE", "D.DOCDATE"},
                           {"DOCTYPE", "cast(" + std::to_string(code) + " as smallint)"}, {"DEP_ID", "D.DEP_ID"}})) +
           Measures(m, Nulls()) +
           " from DOCS D left outer join DOCITEM DI on DI.DOC_ID = D.DOC_ID left outer join ITEMS I on I.IID = DI.IID" +
           kDocDeps + " left outer join FIRMS F on F.FIRM_ID = DPRNDEP.FIRM_ID Left outer join INVENTSTOCK DI_REF on "
           "DI_REF.DOC_ID=DI.DOC_ID and DI_REF.IID=DI.IID where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE + 0 = "
           "19 and D.STATUS = 2 and :DEPSTR" + std::to_string(n) + " containing ','||cast(D.DEP_ID as varchar(1024))||',' " +
           (code == 71 ? " and DI_REF.QTTY>DI.QTTY " : " and DI_REF.QTTY<DI.QTTY ") +
           " group by D.DEP_ID, D.DOC_ID, D.DOCDATE, D.DOCNO, PRNDEP.BUH_CODE, PRNDEP.PARTNER_NAME, NPRNDEP.NODE_ID, "
           "NPRNDEP.NODE_NAME, F.INN,F.FIRM_NAME";
}

// --- wrappers ---

const std::string kR1 =
    ",cast(null as BIGINT) as DOC_ID_REF,cast(null as varchar(20)) as DOCNO_REF,cast(null as T_PRICE) as "
    "MED_SPRICE_REF,cast(null as NUMERIC(18,4)) as MED_SALLPRICE_REF,cast(null as T_PRICE) as MED_RPRICE_REF,cast(null "
    "as T_NDS) as NDS_REF,cast(null as INTEGER) as INUM_REF,cast(null as NUMERIC(18,3)) as MED_FLOATQTTY_REF,cast(null "
    "as T_SUM) as MED_SSUM_REF,cast(null as NUMERIC(18,4)) as MED_SALLSUM_REF,cast(null as NUMERIC(18,2)) as "
    "MED_RSUM_REF,cast(null as T_SUM) as MED_NDSSUM_REF,cast(null as T_SUM) as MED_SNDSSUM_REF";
// Replaces the first column of kR1 by the document's REF_ID and keeps the rest from DOCNO_REF on.
// It is computed at start-up from kR1, so it must stay below it, and if the searched text changed
// there, substr would throw. The query needs a join of DOCS as D.
const std::string kR2 = ",cast(D.REF_ID as BIGINT) as DOC_ID_REF" + kR1.substr(kR1.find(",cast(null as varchar(20))"));
// For inventories the reference columns show the quantity in INVENTSTOCK, valued at the prices of
// the item. It needs DI_REF from kJ1. The 1e0 again avoids whole-number division, and there is no
// reference document, so its id, number and prices are null.
const std::string kR3 =
    ",cast(null as BIGINT) as DOC_ID_REF,cast(null as varchar(20)) as DOCNO_REF,cast(null as T_PRICE) as "
    "MED_SPRICE_REF,cast(null as NUMERIC(18,4)) as MED_SALLPRICE_REF,cast(null as T_PRICE) as MED_RPRICE_REF,cast(null "
    "as T_NDS)  as NDS_REF,cast(null as INTEGER) as INUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR as "
    "NUMERIC(18,3))  as MED_FLOATQTTY_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.SPRICE as T_SUM) as "
    "MED_SSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.SALLPRICE as NUMERIC(18,4)) as "
    "MED_SALLSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.RPRICE as NUMERIC(18,2)) as "
    "MED_RSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.RPRICE*(1-1/(1+DI.NDS)) as T_SUM) as "
    "MED_NDSSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.SALLPRICE*(1-1/(1+DI.NDS)) as T_SUM) as MED_SNDSSUM_REF";
// Takes the reference columns from the lines of the referenced document and therefore needs the
// aliases D_REF, DI_REF and I_REF from kJ2. Quantities and sums are multiplied by ZNAK of the
// referenced line, not by that of the current one; prices are shown as they are.
const std::string kR4 =
    ",D_REF.DOC_ID as DOC_ID_REF,D_REF.DOCNO as DOCNO_REF,I_REF.SPRICE as MED_SPRICE_REF,I_REF.SALLPRICE as "
    "MED_SALLPRICE_REF,I_REF.RPRICE as MED_RPRICE_REF,DI_REF.NDS as NDS_REF,DI_REF.NUM as "
    "INUM_REF,DI_REF.ZNAK*DI_REF.FLOATQTTY as MED_FLOATQTTY_REF,DI_REF.ZNAK*DI_REF.SSUM as "
    "MED_SSUM_REF,DI_REF.ZNAK*DI_REF.SALLSUM as MED_SALLSUM_REF,DI_REF.ZNAK*DI_REF.RSUM as "
    "MED_RSUM_REF,DI_REF.ZNAK*DI_REF.NDSSUM as MED_NDSSUM_REF,DI_REF.ZNAK*DI_REF.SNDSSUM as MED_SNDSSUM_REF";
// Matches by document and item. The outer join alone would keep lines without a counterpart; the
// condition given as refWhere decides whether they stay.
const std::string kJ1 = " Left outer join INVENTSTOCK DI_REF on DI_REF.DOC_ID=TOVD.DOC_ID and DI_REF.IID=DI.IID";
// Goes from the document through REF_ID to the lines of the referenced document. Nothing here ties
// one line to another, so 3 lines against 3 lines would give 9 pairs. The caller has to add the
// condition that both items are the same medicine.
const std::string kJ2 =
    " Inner join DOCS D on D.DOC_ID=TOVD.DOC_ID Left outer join DOCS D_REF on D_REF.DOC_ID=D.REF_ID Left outer join "
    "DOCITEM DI_REF on Di_REF.DOC_ID=D_REF.DOC_ID Left outer join ITEMS I_REF on I_REF.IID=DI_REF.IID";
// The trailing comma belongs to the piece, as MedsSelect places it between two columns.
const std::string kDocTotal = "cast(1 as smallint) as DOC_TOTAL, cast(1 as smallint) as DOC_TOTAL_SUM,";

// Writes just the select list, shared by DocMeds, BillMeds and EDocMeds, so the three return the
// same columns. The caller supplies a FROM clause with the aliases used here: TOVD, DI, I, MED,
// TK, MK, V, C, U, IPRT and IPRTN. pays comes without a comma at its start, whereas tail has to
// begin with one. A barcode on the item takes precedence over that of the medicine.
std::string MedsSelect(const std::string& pays, const std::string& tail) {
    return "select TOVD.*, DI.DOC_ID as IDOC_ID, " + kDocTotal +
           " DI.NUM as INUM, MED.MED_ID, MED.MED_NAME, TK.TK_NAME, MK.KIND_NAME, V.VENDOR_ID, V.VENDOR_NAME, C.COUNTRY_ID, "
           "C.COUNTRY_NAME, U.UNIT_ID, U.UNIT_NAME, DI.IID, I.VALID_DATE, I.GTD, I.SERIA, coalesce(I.IVBARCODE, "
           "MED.VBARCODE) as VENDOR_BARCODE, IPRT.DOCNO as MED_SUP_DOCNO, IPRT.DOCDATE as MED_SUP_DOCDATE, "
           "IPRT.INVOICE_NUM as MED_SUP_INVNO, IPRT.INVOICE_DATE as MED_SUP_INVDATE, IPRTN.PARTNER_NAME as "
           "MED_SUP_SUPNAME, IPRTN.INN as MED_SUP_SUPINN, I.SPRICE as MED_SPRICE, I.SALLPRICE as MED_SALLPRICE, I.RPRICE "
           "as MED_RPRICE, DI.NDS, DI.ZNAK*DI.FLOATQTTY as MED_FLOATQTTY, DI.ZNAK*DI.SSUM as MED_SSUM, DI.ZNAK*DI.SALLSUM "
           "as MED_SALLSUM, DI.ZNAK*DI.RSUM as MED_RSUM, DI.ZNAK*DI.DISCSUM as MED_DISCSUM, DI.ZNAK*DI.ASUM as MED_ASUM, "
           "DI.ZNAK*DI.NDSSUM as MED_NDSSUM, DI.ZNAK*DI.SNDSSUM as MED_SNDSSUM, " + pays + tail;
}
// Used where the lines do not come from bills. Names and order equal those of kBillPays, so the
// result has the same columns either way.
const std::string kNullPays =
    "cast(null as numeric(15,2)) as MED_NAL_PAY_SUM, cast(null as numeric(15,2)) as MED_BNAL_PAY_SUM, cast(null as "
    "numeric(15,2)) as MED_AVANS_PAY_SUM";
// Needs BILLS joined as BL. The values belong to the whole bill and repeat on each of its lines,
// so they must not be added up over lines.
const std::string kBillPays = "BL.CACHE_PAY as MED_NAL_PAY_SUM, BL.E_PAY as MED_BNAL_PAY_SUM, BL.AVANS_PAY as MED_AVANS_PAY_SUM";
const std::string kMedJoins =
    " inner join MEDICINE MED on MED.MED_ID = I.MED_ID inner join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID inner join "
    "COUNTRY C on C.COUNTRY_ID = MED.COUNTRY_ID";
// Unit, trade kind and medicine kind are optional, so a medicine without them stays with null
// names. These joins need MED and must follow kMedJoins or its outer variant.
const std::string kMedJoinsTail =
    " left outer join UNITS U on U.UNIT_ID=MED.UNIT_ID left outer join TRADEKIND TK on TK.TK_ID=MED.TK_ID left outer join "
    "MEDKIND MK on MK.KIND_ID=MED.KIND_ID";

// Expands each row of main into the lines of its document. The match is by DOC_ID, so main must
// deliver the id of a real document; rows with a null id vanish. refSelect and refFrom have to be
// chosen as a pair, because the first uses the aliases of the second.
std::string DocMeds(const std::string& main, const std::string& refSelect, const std::string& refFrom,
                    const std::string& refWhere, bool extDic) {
    // "where 1=1" allows refWhere to be empty or to begin with "and". With extDic the column
    // EM.EXT_CODE and the join of EXT_MEDICINE are added together, as one without the other would
    // be invalid or useless. The join looks for the code type of the supplier and leaves it null
    // when no code exists.
    return MedsSelect(kNullPays, (extDic ? ", EM.EXT_CODE " : "") + refSelect) + " from (" + main +
           ") TOVD inner join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID inner join ITEMS I on I.IID = DI.IID" + kMedJoins +
           " inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID inner join PARTNERS IPRTN on "
           "IPRTN.PARTNER_ID=IPRT.PARTNER_ID" + kMedJoinsTail +
           (extDic ? " left outer join EXT_MEDICINE EM on EM.CODETYPE=IPRTN.CODETYPE and EM.MED_ID=MED.MED_ID " : "") +
           refFrom + " where 1=1 " + refWhere;
}

std::string ReceiptJoin(const std::string& main, int subtype, const std::string& afterItems) {
    return " from (" + main + ") TOVD inner join DOCS D on D.DOCDATE = TOVD.DOCDATE and (D.DEP_ID=TOVD.DEP_ID) and "
           "(D.DOCTYPE = 40 and D.SUBTYPE = " + std::to_string(subtype) + " and not exists(select D1.REF_ID from DOCS D1 "
           "where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41)) and D.STATUS+0=2 inner join BILLS BL on BL.DOC_ID = D.DOC_ID "
           " and (BL.PAYMENT in (1)) INNER JOIN KM_SMEN KS on KS.SMEN_ID=BL.SMEN_ID and "
           "KS.KKM_ID=coalesce(TOVD.KKM_ID,KS.KKM_ID) inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on "
           "I.IID = DI.IID" + afterItems + " inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID";
}

// Combines the receipts of ReceiptJoin with the medicine columns. It can use kBillPays because
// ReceiptJoin supplies BL, and kR1 because receipts have no reference columns here. IPRTN is
// joined afterwards, since it depends on IPRT at the end of that piece.
std::string BillMeds(const std::string& main, int subtype) {
    std::string from = ReceiptJoin(main, subtype, kMedJoins);
    return MedsSelect(kBillPays, kR1) + from + " inner join PARTNERS IPRTN on IPRTN.PARTNER_ID=IPRT.PARTNER_ID" +
           kMedJoinsTail;
}

// Serves rows that have no document, such as those of SaleAvans with a null DOC_ID. The joins are
// all outer, so the row survives with empty medicine columns; one inner join in the chain would
// remove it.
std::string EDocMeds(const std::string& main) {
    std::string joins = " left outer join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID left outer join ITEMS I on I.IID = DI.IID "
                        "left outer join MEDICINE MED on MED.MED_ID = I.MED_ID left outer join VENDOR V on V.VENDOR_ID = "
                        "MED.VENDOR_ID left outer join COUNTRY C on C.COUNTRY_ID = MED.COUNTRY_ID left outer join PARTIES "
                        "IPRT on IPRT.PART_iD=I.PART_ID left outer join PARTNERS IPRTN on IPRTN.PARTNER_ID=IPRT.PARTNER_ID" +
                        kMedJoinsTail;
    return MedsSelect(kNullPays, kR1) + " from (" + main + ") TOVD" + joins + " where 1=1 ";
}

// Joins the document lines to reach their PARTIES row. The select list comes from the caller and
// includes Distinct, because a document with five lines from one PARTIES row would otherwise give
// five equal rows. The same frame serves invoices and categories, which differ in the last column.
std::string DocInvoice(const std::string& head, const std::string& main, const std::string& refFrom,
                       const std::string& refWhere) {
    return head + " from (" + main + ") TOVD inner join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID inner join ITEMS I on "
           "I.IID = DI.IID inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID " + refFrom + " where 1=1 " + refWhere;
}

// --- detail queries ---

std::string DocSums(const std::string& prefix) {
    // Every column begins with a comma, so the text can follow a select list that already has a
    // column. ZNAK gives the line its sign before summing. With the prefix INVOICE_ and rate 10
    // the name is INVOICE_SSUM10.
    std::string s;
    for (auto x : {"SSUM", "SALLSUM", "RSUM", "DISCSUM", "ASUM"}) {
        s += ", sum(DI.ZNAK*DI." + std::string(x) + ") as " + prefix + x;
        for (int r : {0, 10, 20})
            s += ", sum(DI.ZNAK*iif(DI.NDS = " + std::to_string(r) + ", 1, 0)*DI." + x + ") as " + prefix + x + std::to_string(r);
    }
    // The two VAT sums have no column for rate 0. In total there are 5 * 4 + 2 * 3 = 26 columns.
    for (auto x : {"NDSSUM", "SNDSSUM"}) {
        s += ", sum(DI.ZNAK*DI." + std::string(x) + ") as " + prefix + x;
        for (int r : {10, 20})
            s += ", sum(DI.ZNAK*iif(DI.NDS = " + std::to_string(r) + ", 1, 0)*DI." + x + ") as " + prefix + x + std::to_string(r);
    }
    return s;
}

// Gives the same names in the same order as DocSums, so a reader of the result need not know which
// one was used. The values are computed from the quantity difference, as in InventDiff, and are
// positive in both directions.
std::string InventSums(const std::string& prefix) {
    const std::string q = "(coalesce(DI_REF.QTTY,0)-coalesce(DI.QTTY,0))*1e0/i.DIVISOR";
    const std::string g = "iif(coalesce(DI_REF.QTTY,0)>coalesce(DI.QTTY,0), 1, -1)";
    // DISCSUM and NDSSUM have no price to work with and become typed nulls; ASUM uses the same
    // price as RSUM, since no discount is known here. A negative rate adds neither a suffix nor a
    // filter.
    auto col = [&](const std::string& x, int r) {
        std::string price = x == "SSUM" ? "I.SPRICE" : x == "SALLSUM" ? "I.SALLPRICE" : x == "SNDSSUM" ? "I.sndssume"
                          : (x == "RSUM" || x == "ASUM") ? "I.RPRICE" : "";
        std::string name = prefix + x + (r >= 0 ? std::to_string(r) : "");
        if (price.empty()) return ", cast(null as numeric(15,2)) as " + name;
        return ", sum(" + q + "*" + price + "*" + g + RateOf("DI.NDS", r) + ") as " + name;
    };
    std::string s;
    // The loops must list measures and rates as DocSums does, or the two results would no longer
    // line up.
    for (auto x : {"SSUM", "SALLSUM", "RSUM", "DISCSUM", "ASUM"}) {
        s += col(x, -1);
        for (int r : {0, 10, 20}) s += col(x, r);
    }
    for (auto x : {"NDSSUM", "SNDSSUM"}) {
        s += col(x, -1);
        for (int r : {10, 20}) s += col(x, r);
    }
    return s;
}

// The four columns are what the queries group by with "group by 1,2,3,4". A column added here has
// to be added to those lists too.
const std::string kInvoiceHead =
    "select iprt.Docno AS INVOICE_DOCNUM, IPRT.Docdate AS INVOICE_DOCDATE, IPRT.Invoice_Num AS INVOICE_INVNUM, "
    "IPRT.Invoice_Date AS INVOICE_INVDATE";
// Shared by the invoice and category queries over bills. A null :KKM_ID accepts every register,
// because the coalesce then compares the column with itself. The piece ends after the joins, so
// the caller can add another join before its WHERE.
const std::string kBillFrom =
    " from DOCS D inner join BILLS BL on BL.DOC_ID = D.DOC_ID  and (BL.PAYMENT in (1))  inner join KM_SMEN KS on "
    "KS.SMEN_ID = BL.SMEN_ID and KS.KKM_ID = coalesce(:KKM_ID, KS.KKM_ID) inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID "
    "inner join ITEMS I on I.IID = DI.IID inner join PARTIES IPRT on IPRT.PART_ID = I.PART_ID";

// Names must be unique and consist of letters, digits and underscores, because they become test
// names.
std::vector<SqlCase> Cases() {
    std::vector<SqlCase> c;
    // Retail without subtype 42, under the reported type 98. The excluded register also removes
    // lines whose KKM_ID is null.
    const std::string b40 = Base(0, 98, " and (TRD.DOCTYPE=40  and TRD.SUBTYPE<>42)",
                                 " and (TRD.PAYMENT_ID in (1))  and (TRD.SALETYPE_ID in (1,2))  and not (TRD.kkm_id in (13)) ",
                                 true);
    // The base texts are built once and used again inside the wrappers. The filter values are
    // examples; preparing a statement does not need matching rows.
    const std::string b1 = Base(1, 1, " and TRD.DOCTYPE=1 ", " and (PRN.PARTNER_ID in (50001,50002)) ", false);
    const std::string b20 = Base(2, 20, " and TRD.DOCTYPE=20 ", " and (TRD.SUBTYPE in (312,313))  and not (PRN.PARTNER_ID in (5,7)) ", false);
    // Type 310 is filtered on but reported as type 20, so it lands with the other lines of that
    // type.
    const std::string b310 = Base(3, 20, " and TRD.DOCTYPE=310", " ", false);
    // This text and the next two are not prepared on their own, just inside wrappers.
    const std::string b3 = Base(4, 3, " and TRD.DOCTYPE=3 ", " ", false);
    const std::string b11 = Base(5, 11, " and TRD.DOCTYPE=11 ", " ", false);
    const std::string b19 = Base(6, 19, " and TRD.DOCTYPE=19 ", " ", false);
    c.push_back({"qrBase_retail", b40});
    c.push_back({"qrBase_receipts", b1});
    c.push_back({"qrBase_writeoffs", b20});
    c.push_back({"qrBase_writeoff310", b310});
    c.push_back({"qrSYM", Sym(7)});
    c.push_back({"qrSaleSmen", SaleSmen(8)});
    c.push_back({"qrSalePart", SalePart(9)});
    c.push_back({"qrMovePart", MovePart(10)});
    c.push_back({"qrSaleCorrect", SaleCorrect(11)});
    c.push_back({"qrSaleAvans", SaleAvans(12, 47)});
    c.push_back({"qrGiftCards", GiftCards(13)});
    c.push_back({"qrInventDiff", InventDiff(14, 71)});
    // Preparing the union shows that the templates agree in number and types of columns, which the
    // single cases cannot. Each branch has a different n and so its own department parameter,
    // while the dates are shared. Subtype 48 and code 72 differ from the single cases above and
    // cover the other branch of SaleAvans and InventDiff.
    c.push_back({"all_base_templates_union",
                 b40 + " UNION ALL " + b1 + " UNION ALL " + Sym(7) + " UNION ALL " + SaleSmen(8) + " UNION ALL " +
                     SalePart(9) + " UNION ALL " + MovePart(10) + " UNION ALL " + SaleCorrect(11) + " UNION ALL " +
                     SaleAvans(12, 48) + " UNION ALL " + InventDiff(14, 72) + " UNION ALL " + GiftCards(13)});
    c.push_back({"qrTO_Doc_Meds_general", DocMeds(b1, kR1, "", "", false)});
    // Same as the case above except for the external code, so a failure of this one alone points
    // to EXT_MEDICINE.
    c.push_back({"qrTO_Doc_Meds_extdic", DocMeds(b1, kR1, "", "", true)});
    // kR2 reads D.REF_ID, so the join of DOCS has to be passed with it.
    c.push_back({"qrTO_Doc_Meds_transfer_in", DocMeds(b3, kR2, " Inner join DOCS D on D.DOC_ID=TOVD.DOC_ID", "", false)});
    // The condition on the quantities is the one InventDiff uses for code 71.
    c.push_back({"qrTO_Doc_Meds_inventory", DocMeds(b19, kR3, kJ1, " and DI_REF.QTTY>DI.QTTY", false)});
    // The medicine condition limits the line pairs that kJ2 creates.
    c.push_back({"qrTO_Doc_Meds_paired", DocMeds(b11, kR4, kJ2, " and I_REF.MED_ID=I.MED_ID", false)});
    c.push_back({"qrTO_Bill_Meds", BillMeds(b40, 40)});
    // The subtype is chosen in the wrapper, so the same base text serves sales and returns here.
    c.push_back({"qrTO_Bill_Ret_Meds", BillMeds(b40, 42)});
    // SaleAvans has no DOC_ID, which is the situation EDocMeds exists for.
    c.push_back({"qrTO_EDoc_Meds", EDocMeds(SaleAvans(12, 47))});
    c.push_back({"qrTO_Doc_Invoice", DocInvoice("select Distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID", b11, "", "")});
    // The join that kJ1 adds is again restricted by quantity, so the invoices belong to items with
    // a difference in one direction.
    c.push_back({"qrTO_Doc_Invoice_inventory",
                 DocInvoice("select Distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID", InventDiff(14, 71), kJ1,
                            " and DI_REF.QTTY>DI.QTTY")});
    // SaleSmen rows have a SMEN_ID in DOC_ID and cannot be joined to document lines. A typed null
    // keeps the invoice column in place.
    c.push_back({"qrTO_Empty_Invoice", "select TOVD.*, cast(null as BigInt) as INVOICE_DOCID from (" + SaleSmen(8) + ") TOVD where 1=1"});
    // No medicine columns are needed, so afterItems is empty. "distinct" reduces the many receipt
    // lines of a day to one row per PARTIES row.
    c.push_back({"qrTO_Bill_Invoice", "select distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID" + ReceiptJoin(b40, 40, "")});
    c.push_back({"qrTO_Bill_Ret_Invoice", "select distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID" + ReceiptJoin(b40, 42, "")});
    // The category is taken from the PARTIES row and not from the medicine, so one document can
    // belong to several categories.
    c.push_back({"qrTO_Doc_Category", DocInvoice("select Distinct TOVD.*, IPRT.CAT_ID", b20, "", "")});
    // Here the derived table is itself a union of four selects, which has to be accepted inside
    // the brackets.
    c.push_back({"qrTO_Empty_Category", "select TOVD.*, cast(null as Smallint) as CAT_ID from (" + GiftCards(13) + ") TOVD where 1=1"});
    c.push_back({"qrTO_Bill_Category", "select distinct TOVD.*, IPRT.CAT_ID" + ReceiptJoin(b40, 40, "")});
    // Goods-report control.
    c.push_back({"qrTovList", "select TR.REP_ID, TR.DEP_ID, TR.START_DATE, TR.END_DATE from TOV_REPORTS TR where TR.START_DATE < :E_DATE and TR.END_DATE > :B_DATE and TR.DEP_ID in (1,2) ORDER BY TR.DEP_ID, TR.START_DATE"});
    // The date is part of the join condition, so departments without such a report are returned
    // with a count of 0.
    c.push_back({"qrTestTOCount", "select count(TR.REP_ID) as RCOUNT, DEP.DEP_ID from DEPARTMENT DEP left outer join TOV_REPORTS TR on TR.DEP_ID = DEP.DEP_ID and TR.END_DATE >= :E_DATE where DEP.DEP_ID in (1,2) group by DEP.DEP_ID"});
    c.push_back({"qrTestTO", "select TR.DEP_ID, max(TR.REP_ID) as ERRREP_ID from TOV_REPORTS TR inner join TOV_ITEMS TI on TI.REP_ID = TR.REP_ID where TI.DOCDATE between :B_DATE and :E_DATE and TR.STATUS = 0 and TR.DEP_ID in (1,2) group by 1"});
    // Firebird reads a date with dots as day, month, year, so this is 1 March.
    c.push_back({"qrTestBrdDate", "select count(tr.rep_id) as CountTO from tov_reports tr where tr.START_DATE='01.03.2024' and tr.dep_id in (1,2)"});
    // The condition on tr.dep_id makes the outer join behave as an inner one: a line without its
    // report is not counted.
    c.push_back({"qrTestBrdDoc", "select count(trd.id) as CountTO from TOV_ITEMS trd left outer join tov_reports tr on tr.rep_id=trd.rep_id where trd.Docdate = :vDate and trd.section in (1,2) and tr.dep_id in (1,2)"});
    // Preparing checks the procedure's name and its four inputs without running it, so the shared
    // database is not changed.
    c.push_back({"spDoCalc", "EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)"});
    // Departments, references, organisation, rights.
    c.push_back({"qrDepartment", "select dep_id,dep_name,InventDate from department"});
    // The procedure is read like a table, so it has to be a selectable one.
    c.push_back({"qrRepBDate", "select pr.start_date from PR_TOV_GET_STARTDATE(:Dep_id) pr"});
    c.push_back({"qrTestMedUnit", "select count(*) from MEDICINE MED where MED.MED_ID > 0 and MED.ISGROUP = 0 and MED.UNIT_ID is null"});
    c.push_back({"qrParams", "select TOV_INTERVAL, TOV_MONTH_ALIGN, TOV_CLOSE_DELAY, TOV_CLOSE_DELAY_CO, TOV_RETURN_SEPARATE from ORGANIZATION"});
    c.push_back({"qrOrg", "select PRED_ID, NODE_ID, PRED_NAME, NODE_NAME, FULL_NAME, INN, KPP, OKPO, OKONH, OKUD, UADDR, FADDR, TOV_INTERVAL, TOV_MONTH_ALIGN, TOV_CLOSE_DELAY, TOV_CLOSE_DELAY_CO,TOV_RETURN_SEPARATE, ISOFFICE from ORGANIZATION"});
    c.push_back({"qrPred", "select sysverno from organization"});
    // The IIF returns an empty string for a permitted department, so the caller sees text only for
    // those without rights.
    c.push_back({"qrDepAccess", "select dep.Dep_id, IIF(ud.dep_id is not null, '' , dep.dep_id|| ' '||dep.dep_name|| ' : '||iif(ud.dep_id is null, 'Нет прав на отдел',null)) as SDepDenited from department dep left outer join userdeps_v ud on ud.dep_id=dep.dep_id where dep.dep_id in (1,2,900)"});
    // The two parameters are cast because Firebird cannot derive a type for a bare parameter in a
    // select list and would refuse to prepare it. FDT has to exist in the database as well. The
    // branches return text, so numbers and dates share the column PVALUE.
    c.push_back({"qrGetPropValue", "select case P.PROPTYPE when 1 then iif(MP.MED_ID is null, cast(:BOOL_T as varchar(50)), cast(:BOOL_F as varchar(50))) when 2 then cast(MP.VAL_NUM as varchar(50)) when 3 then MP.VAL_STR when 4 then FDT(MP.VAL_DATE, 'dd.mm.yyyy') end as PVALUE from MEDPROPS MP inner join PROPS P on P.PROP_ID = MP.PROP_ID where MP.MED_ID = :MED_ID and MP.PROP_ID = :PROP_ID"});
    // Patterns and executables.
    c.push_back({"LoadPatternList", "select f.creator, f.rep_name from print_forms f where f.rep_name starting with :folder and f.deleted=0 order by  2"});
    c.push_back({"LoadPattern", "select f.rep_xml from print_forms f where f.rep_name=:rep_name and f.deleted=0"});
    // "matching (REP_NAME)" decides between update and insert by name, so importing the same form
    // twice replaces its text. DELETED is not touched on an update, so a form marked as deleted
    // stays hidden from LoadPattern.
    c.push_back({"ImportPattern", "update or insert into PRINT_FORMS (REP_NAME, CREATOR, REP_XML, CHANGE_TIME) values (:REP_NAME, 1, :REP_XML, current_timestamp) matching (REP_NAME)"});
    // Without a matching clause Firebird compares by primary key, so the statement prepares only
    // if the table's key is among the listed columns. Setting DELETED to 0 makes a saved form
    // visible again.
    c.push_back({"SavePattern", "UPDATE OR INSERT INTO PRINT_FORMS (REP_NAME, REP_XML, CHANGE_TIME, DELETED) VALUES (:REP_NAME, :REP_XML, current_timestamp(0), 0)"});
    // The column is converted to upper case but the parameter is not, so the caller must pass the
    // name in capitals.
    c.push_back({"qrExe", "select e.* from UPD_EXE e where Upper(e.EXE_NAME) = :exe_name"});
    // Per-record detail queries.
    c.push_back({"qrDocParams", "select DOP.COMMENT from DOCS D left outer join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID where D.DOC_ID = :DOC_ID"});
    // The inner join of DOCITEM means that a document without lines returns no row at all. The
    // GROUP BY lists the six columns before the count and must grow with them.
    c.push_back({"qrSuplParams", "select D.CLOSEDATE, DOP.ORDER_ID, DOP.PNDS, DOP.SNDSLGOT, DP.PAYDATE as PAYDATE, DP.FACTDATE, count(DI.NUM) as DICOUNT from DOCS D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID left outer join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID left outer join DOCPAYMENTS DP on DP.DOC_ID = D.DOC_ID where D.DOC_ID = :DOC_ID group by 1, 2, 3, 4, 5, 6"});
    // REF_ID is compared with PARTIES.PART_ID here, whereas qrOptRetParams treats it as the id of
    // another document. The outer joins keep the row even when there are no options or reference.
    c.push_back({"qrRetParams", "select DT.LABEL as RET_REASON, DOP.FIX_INVOICE_NUM, DOP.FIX_INVOICE_DATE, PRT.INVOICE_NUM as REF_INVOICE_NUM, PRT.INVOICE_DATE as REF_INVOICE_DATE from DOCS D left outer join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID left outer join PARTIES PRT on PRT.PART_ID = D.REF_ID left outer join DOCTYPES DT on DT.DOCTYPE=D.SUBTYPE where D.DOC_ID = :DOC_ID"});
    // The subtype is looked up in DOCTYPES like a type, so both share one set of codes. An unknown
    // subtype gives no row.
    c.push_back({"qrCorrectParams", "select DT.LABEL as CORRECT_REASON from DOCS D inner join DOCTYPES DT on DT.DOCTYPE = D.SUBTYPE where D.DOC_ID = :DOC_ID"});
    c.push_back({"qrKKMParams", "select KKM_ID, KKMNO, KKM_NUM, KKM_NAME, KKM_MODEL from KKMS where KKM_ID=:KKM_ID"});
    c.push_back({"qrOptRetParams", "select RD.DOC_ID as DOC_ID_REF, RD.DOCNO as DOCNO_REF, RD.DOCDATE as DOCDATE_REF from DOCS D inner join DOCS RD on RD.DOC_ID = D.REF_ID where D.DOC_ID = :DOC_ID"});
    // The join of DOCITEM repeats a document for each of its lines. "count(distinct ...)"
    // therefore counts a bill with three lines once, and the null for other subtypes is skipped.
    // The sum for subtype 40 is negated, while those for 41 and 42 keep the sign of the lines.
    c.push_back({"qrSmenParams", "select B.SMEN_ID, S.SMENNO, S.STARTDATE, S.CLOSEDATE, coalesce(S.SMENSUM,0) as SMENSUM, coalesce(S.STARTSUM,0) as STARTSUM, S.USMEN_START, max(D.CLOSEDATE) as LAST_BILLTIME, sum(-DI.ASUM * iif(D.SUBTYPE = 40, 1, 0)) as ASUM_BILLS, sum(DI.ASUM * iif(D.SUBTYPE = 41, 1, 0)) as ASUM_ARETURN, sum(DI.ASUM * iif(D.SUBTYPE = 42, 1, 0)) as ASUM_RETURN, cast(count(distinct iif(D.SUBTYPE = 40, D.DOC_ID, null)) as bigint) as COUNT_BILLS, cast(count(distinct iif(D.SUBTYPE = 41, D.DOC_ID, null)) as bigint) as COUNT_ARETURN, cast(count(distinct iif(D.SUBTYPE = 42, D.DOC_ID, null)) as bigint) as COUNT_RETURN from DOCS D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join BILLS B on B.DOC_ID = D.DOC_ID inner join KM_SMEN S on S.SMEN_ID = B.SMEN_ID where D.DOCTYPE = 40 and D.STATUS + 0 = 2 and B.SMEN_ID = :SMEN_ID group by B.SMEN_ID, S.SMEN_ID, S.SMENNO, S.STARTDATE, S.CLOSEDATE, S.SMENSUM, S.STARTSUM, S.USMEN_START, S.USMEN_START"});
    {
        // The text is put together in code because the same pair of sums is needed for the total
        // and for three rates.
        std::string gift = "select ";
        // The advance paid by gift card is divided according to the bill's E_PAY: zero goes to the
        // first sum, a positive value to the second. The two conditions exclude each other, so no
        // amount is counted twice.
        gift += "sum(GPDI.AVANS_PAY * iif(GPB.E_PAY = 0, 1, 0)) as GIFTCARDNALSUM, sum(GPDI.AVANS_PAY * iif(GPB.E_PAY > 0, 1, 0)) as GIFTCARDBEZNALSUM";
        // The same two sums with an additional rate filter and the rate as suffix, such as
        // GIFTCARDNALSUM10.
        for (int r : {0, 10, 20}) {
            std::string rs = std::to_string(r);
            gift += ", sum(GPDI.AVANS_PAY * iif(GPDI.NDS = " + rs + ", 1, 0) * iif(GPB.E_PAY = 0, 1, 0)) as GIFTCARDNALSUM" + rs +
                    ", sum(GPDI.AVANS_PAY * iif(GPDI.NDS = " + rs + ", 1, 0) * iif(GPB.E_PAY > 0, 1, 0)) as GIFTCARDBEZNALSUM" + rs;
        }
        // PR_TOV_SUM receives the card's PAY_ID as an argument. The link to the card is in that
        // argument, so the join condition is simply "1 = 1", and a card for which it returns
        // nothing keeps its row.
        gift += " from GIFT_CARDS G inner join BILLS GPB on GPB.DOC_ID = G.PAY_ID inner join DOCS GPD on GPD.DOC_ID = GPB.DOC_ID left outer join PR_TOV_SUM(G.PAY_ID, -1, 0, true) GPDI on 1 = 1 where G.PAY_DATE between :P_DATE and :P_DATE + 1 and GPD.DEP_ID = :DEP_ID";
        c.push_back({"qrGiftSum", gift});
    }
    // "first 1" limits the answer to one code even if the medicine has several. The procedure's
    // argument again makes up the join, so the condition is constant.
    c.push_back({"qrGetExtCode", "select first 1 SCD.SCODE from EXT_MEDICINE EM inner join PR_EXT_SCODE(EM.EXT_CODE) SCD on 1 = 1 where EM.CODETYPE = :CODETYPE and EM.MED_ID = :MED_ID"});
    // Narrows the document to the lines of one PARTIES row. The head has four plain columns, which
    // are the ones grouped by.
    c.push_back({"qrDocInvoiceParams", kInvoiceHead + DocSums("INVOICE_") + " from Docs D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on I.IID = DI.IID inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID where D.DOC_ID=:DOC_ID and IPRT.PART_ID=:INVOICE_DOCID group by 1,2,3,4"});
    // Has the same columns as the query above but computes them from quantity differences. It
    // takes the items where INVENTSTOCK is larger, while qrInventCatParams takes those where it is
    // smaller; the sums come out positive in both.
    c.push_back({"qrInventInvoiceParams", kInvoiceHead + InventSums("INVOICE_") + " from Docs D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on I.IID = DI.IID inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID Left outer join INVENTSTOCK DI_REF on DI_REF.DOC_ID=D.DOC_ID and DI_REF.IID=DI.IID where D.DOC_ID=:DOC_ID and IPRT.PART_ID=:INVOICE_DOCID and DI_REF.QTTY>DI.QTTY group by 1,2,3,4"});
    // Sales and returns need separate statements with one difference, the subtype, so the loop
    // keeps their texts equal otherwise.
    for (int sub : {40, 42})
        c.push_back({sub == 40 ? "qrBillInvoiceParams" : "qrBillRetInvoiceParams",
                     kInvoiceHead + DocSums("INVOICE_") + kBillFrom +
                         " where D.DOCDATE = :DOCDATE and IPRT.PART_ID=:INVOICE_DOCID and D.DEP_ID = :DEP_ID and (D.DOCTYPE = 40 and D.SUBTYPE =" +
                         std::to_string(sub) + " and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41)) and D.STATUS + 0 = 2 group by 1, 2, 3, 4"});
    // Sums one category of a document. CATEGORIES is an inner join, so a category without an entry
    // there gives no row.
    c.push_back({"qrDocCatParams", "select CAT.CAT_NAME as CAT_NAME" + DocSums("CAT_") + " from Docs D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on I.IID = DI.IID inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID inner join CATEGORIES CAT on CAT.CAT_ID=IPRT.CAT_ID where D.DOC_ID=:DOC_ID and IPRT.CAT_ID=:CAT_ID group by 1"});
    c.push_back({"qrInventCatParams", "select CAT.CAT_NAME as CAT_NAME" + InventSums("CAT_") + " from Docs D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on I.IID = DI.IID inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID inner join CATEGORIES CAT on CAT.CAT_ID=IPRT.CAT_ID Left outer join INVENTSTOCK DI_REF on DI_REF.DOC_ID=D.DOC_ID and DI_REF.IID=DI.IID where D.DOC_ID=:DOC_ID and IPRT.CAT_ID=:CAT_ID  and DI_REF.QTTY<DI.QTTY group by 1"});
    // Adds the category join to kBillFrom before the WHERE begins. Unlike the invoice pair above,
    // it reads subtypes 40 and 42 together, so sales and returns fall into one sum. Subtype 41
    // still removes the documents it refers to.
    c.push_back({"qrBillCatParams", "select CAT.CAT_NAME as CAT_NAME" + DocSums("CAT_") + kBillFrom + " inner join CATEGORIES CAT on CAT.CAT_ID=IPRT.CAT_ID where D.DOCDATE = :DOCDATE and IPRT.CAT_ID=:CAT_ID and D.DEP_ID = :DEP_ID and (D.DOCTYPE = 40 and D.SUBTYPE in (40,42) and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41)) and D.STATUS + 0 = 2 group by 1"});
    return c;
}

// GoogleTest finds this function through the namespace of SqlCase, so it has to stay there. A
// failing test then shows the short name instead of a dump of the object.
void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

// The fixture has no state of its own; each case opens its own connection in the test body.
class HostSql : public ::testing::TestWithParam<SqlCase> {};

TEST_P(HostSql, Prepares) {
    Db db(SharedDatabase());
    // The query carries the name of the case, and the text is set before Prepare, which sends it
    // to the server without executing it. No parameters are bound for that reason.
    lgx::TIBCQueryEx q(&db.conn, GetParam().name);
    q.SetSQL(GetParam().sql);
    // The exception is caught to add the full SQL text to the message. These texts are assembled
    // from pieces, so the server's position in the statement is of little use without it.
    try {
        q.Prepare();
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\n" << GetParam().sql;
    }
}

// The generator turns the case name into the last part of the test name, so a single statement can
// be run with a filter. GoogleTest rejects repeated names and names with other characters.
INSTANTIATE_TEST_SUITE_P(Statements, HostSql, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// The templates do not only prepare: over the fixture they return the documented sums.
TEST(HostSqlData, RetailTemplateSumsTheFixtureSales) {
    Db db(SharedDatabase());
    // The filter has no condition on the subtype, so the return and the advance are included. ASUM
    // adds up as 60 + 120 + 135 + 60 + 150 + 60 + 60 + 500 + 300 + 150 = 1595. The payments give
    // 340 + 745 + 450 = 1535; the missing 60 is the line of record type 2, which has no payment.
    // The values are bound in the order in which the parameters appear: start, end, department
    // list with a comma at both ends.
    auto q = db.Query("select sum(ASUM), sum(NAL_PAY_SUM), sum(BNAL_PAY_SUM), sum(AVANS_PAY_SUM), sum(NDSSUM10) from (" +
                          Base(0, 98, " and (TRD.DOCTYPE=40 )", " ", true) + ")",
                      {lgx::Value(Date(2024, 3, 1)), lgx::Value(Date(2024, 3, 10)), lgx::Value(",900,")});
    // The fields are joined with their client-side text, in which 59.98 appears as "59,98" and
    // whole sums have no decimals. This differs from strings that the server builds, such as
    // "600.00".
    std::string row;
    for (size_t i = 0; i < q->FieldCount(); ++i) row += q->Fields(i).AsString() + ";";
    // Sales, the return and the advance of 01.03-10.03, both record types.
    EXPECT_EQ(row, "1595;340;745;450;59,98;") << row;
}

}  // namespace
}  // namespace hostdb::test
