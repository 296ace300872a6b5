#include "selection/detail_queries_sql.h"

namespace lgx::detailsql {
namespace {

// Each name serves twice: as the DOCITEM column in DocSums and as the stem of the result column.
const char* const kSumNames[] = {"SSUM", "SALLSUM", "RSUM", "DISCSUM", "ASUM"};
const char* const kVatNames[] = {"NDSSUM", "SNDSSUM"};

// The sum columns shared by the party and category queries, in their fixed
// order; col(x, rate) gives the expression, rate -1 the total over all rates.
template <class F>
std::string SumColumns(const std::string& prefix, F col) {
    // Each column starts with a comma, so the result must follow a head that already has a column.
    // For prefix "CAT_", DocSums gives ", sum(DI.ZNAK*DI.SSUM) as CAT_SSUM" at rate -1 and ",
    // sum(DI.ZNAK*iif(DI.NDS = 10, 1, 0)*DI.SSUM) as CAT_SSUM10" at rate 10. A line at a rate
    // outside the list counts in the total alone.
    std::string s;
    auto add = [&](const std::string& x, int r) {
        s += ", " + col(x, r) + " as " + prefix + x + (r >= 0 ? std::to_string(r) : "");
    };
    for (const char* x : kSumNames) {
        add(x, -1);
        for (int r : {0, 10, 20}) add(x, r);
    }
    // The VAT sums have no column for rate 0, unlike the sums above.
    for (const char* x : kVatNames) {
        add(x, -1);
        for (int r : {10, 20}) add(x, r);
    }
    return s;
}

// The trailing "*" lets the factor stand before a column; for the total it is empty.
std::string RateFactor(int r) {
    return r < 0 ? "" : "iif(DI.NDS = " + std::to_string(r) + ", 1, 0)*";
}

// Signed sums of the document lines.
std::string DocSums(const std::string& prefix) {
    return SumColumns(prefix, [](const std::string& x, int r) {
        return "sum(DI.ZNAK*" + RateFactor(r) + "DI." + x + ")";
    });
}

// Inventory differences: the absolute difference between the recorded and
// the counted quantity at the lot's prices.
std::string InventSums(const std::string& prefix) {
    // A missing quantity counts as 0. The factor 1e0 makes the product floating point before the
    // division, so 5 units with a DIVISOR of 10 give 0.5 and not a truncated 0.
    static const std::string q = "(coalesce(DI_REF.QTTY,0)-coalesce(DI.QTTY,0))*1e0/i.DIVISOR";
    // The sign that makes the difference absolute: 7 recorded and 10 counted give -3 * -1 = 3;
    // equal quantities give 0 either way.
    static const std::string g = "iif(coalesce(DI_REF.QTTY,0)>coalesce(DI.QTTY,0), 1, -1)";
    return SumColumns(prefix, [](const std::string& x, int r) -> std::string {
        const char* price = x == "SSUM" ? "I.SPRICE"
                          : x == "SALLSUM" ? "I.SALLPRICE"
                          : x == "SNDSSUM" ? "I.sndssume"
                          : (x == "RSUM" || x == "ASUM") ? "I.RPRICE"
                                                         : nullptr;
        // DISCSUM and NDSSUM have no lot price here. A typed null keeps their columns in the
        // result, so the set of names is the same as in DocSums.
        if (!price) return "cast(null as numeric(15,2))";
        return "sum(" + q + "*" + price + "*" + g + (r < 0 ? "" : "*iif(DI.NDS = " + std::to_string(r) + ", 1, 0)") +
               ")";
    });
}

// These four columns must stay first and four in number, since the statements group by positions 1
// to 4.
const std::string kInvoiceHead =
    "select iprt.Docno AS INVOICE_DOCNUM, IPRT.Docdate AS INVOICE_DOCDATE, IPRT.Invoice_Num AS INVOICE_INVNUM, "
    "IPRT.Invoice_Date AS INVOICE_INVDATE";
const std::string kBillInvoiceHead =
    "select IPRT.DOCNO AS INVOICE_DOCNUM, IPRT.DOCDATE AS INVOICE_DOCDATE, IPRT.INVOICE_NUM AS INVOICE_INVNUM, "
    "IPRT.INVOICE_DATE AS INVOICE_INVDATE";
const std::string kCatHead = "select CAT.CAT_NAME as CAT_NAME";

const std::string kDocLinesFrom =
    " from Docs D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on I.IID = DI.IID"
    " inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID";
// Uses the aliases D and DI, so it goes after kDocLinesFrom. The outer join keeps lines that have
// no INVENTSTOCK row; their DI_REF.QTTY is null.
const std::string kInventJoin =
    " Left outer join INVENTSTOCK DI_REF on DI_REF.DOC_ID=D.DOC_ID and DI_REF.IID=DI.IID";
// The macro stands inside the join condition of BILLS, which is why the payment filter begins with
// " and". With a null :KKM_ID the coalesce compares KS.KKM_ID with itself, so the register does
// not restrict the receipts.
const std::string kBillFrom =
    " from DOCS D inner join BILLS BL on BL.DOC_ID = D.DOC_ID &BL_PAYMENTSSTR"
    " inner join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID and KS.KKM_ID = coalesce(:KKM_ID, KS.KKM_ID)"
    " inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join ITEMS I on I.IID = DI.IID"
    " inner join PARTIES IPRT on IPRT.PART_ID = I.PART_ID";
// Receipts that were not annulled afterwards.
const std::string kNotAnnulled =
    " and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41))"
    " and D.STATUS + 0 = 2";

// The parenthesis opened before D.DOCTYPE is closed inside kNotAnnulled, so the two must be
// changed together. subtype is 40 for sales and 42 for returns.
std::string BillInvoice(int subtype) {
    return kBillInvoiceHead + DocSums("INVOICE_") + kBillFrom +
           " where D.DOCDATE = :DOCDATE and IPRT.PART_ID=:INVOICE_DOCID and D.DEP_ID = :DEP_ID"
           " and (D.DOCTYPE = 40 and D.SUBTYPE =" +
           std::to_string(subtype) + kNotAnnulled + " group by 1, 2, 3, 4";
}

// Payments are split by E_PAY: 0 goes to the NAL columns, above 0 to the BEZNAL ones, and a null
// to neither. Without a "group by" the statement yields one row even when no card matches, with
// null sums.
std::string GiftSumText() {
    std::string s =
        "select sum(GPDI.AVANS_PAY * iif(GPB.E_PAY = 0, 1, 0)) as GIFTCARDNALSUM,"
        " sum(GPDI.AVANS_PAY * iif(GPB.E_PAY > 0, 1, 0)) as GIFTCARDBEZNALSUM";
    for (int r : {0, 10, 20}) {
        const std::string rs = std::to_string(r);
        s += ", sum(GPDI.AVANS_PAY * iif(GPDI.NDS = " + rs + ", 1, 0) * iif(GPB.E_PAY = 0, 1, 0)) as GIFTCARDNALSUM" + rs;
        s += ", sum(GPDI.AVANS_PAY * iif(GPDI.NDS = " + rs + ", 1, 0) * iif(GPB.E_PAY > 0, 1, 0)) as GIFTCARDBEZNALSUM" +
             rs;
    }
    // The procedure is called for each card with its PAY_ID, so its join needs no condition of its
    // own; the outer join keeps a card for which it returns nothing.
    s += " from GIFT_CARDS G inner join BILLS GPB on GPB.DOC_ID = G.PAY_ID inner join DOCS GPD on GPD.DOC_ID = GPB.DOC_ID"
         " left outer join PR_TOV_SUM(G.PAY_ID, -1, 0, true) GPDI on 1 = 1"
         " where G.PAY_DATE between :P_DATE and :P_DATE + 1 and GPD.DEP_ID = :DEP_ID";
    return s;
}

}  // namespace

// The outer join gives a row with a null COMMENT for a document without options.
const std::string& DocParams() {
    static const std::string s =
        "select DOP.COMMENT from DOCS D left outer join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID where D.DOC_ID = :DOC_ID";
    return s;
}

// Positions 1 to 6 are the columns before the count; a column added there must be added to the
// "group by". A document without lines gives no row because DOCITEM is an inner join.
const std::string& SuplParams() {
    static const std::string s =
        "select D.CLOSEDATE, DOP.ORDER_ID, DOP.PNDS, DOP.SNDSLGOT, DP.PAYDATE as PAYDATE, DP.FACTDATE,"
        " count(DI.NUM) as DICOUNT from DOCS D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID"
        " left outer join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID left outer join DOCPAYMENTS DP on DP.DOC_ID = D.DOC_ID"
        " where D.DOC_ID = :DOC_ID group by 1, 2, 3, 4, 5, 6";
    return s;
}

// REF_ID is read as a party id here, while OptRetParams reads it as a document id. The reason is
// the label of the document's SUBTYPE; the outer joins keep the row when any of these is missing.
const std::string& RetParams() {
    static const std::string s =
        "select DT.LABEL as RET_REASON, DOP.FIX_INVOICE_NUM, DOP.FIX_INVOICE_DATE, PRT.INVOICE_NUM as REF_INVOICE_NUM,"
        " PRT.INVOICE_DATE as REF_INVOICE_DATE from DOCS D left outer join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID"
        " left outer join PARTIES PRT on PRT.PART_ID = D.REF_ID left outer join DOCTYPES DT on DT.DOCTYPE=D.SUBTYPE"
        " where D.DOC_ID = :DOC_ID";
    return s;
}

// Unlike in RetParams the label is an inner join, so a SUBTYPE without a DOCTYPES entry gives no
// row.
const std::string& CorrectParams() {
    static const std::string s =
        "select DT.LABEL as CORRECT_REASON from DOCS D inner join DOCTYPES DT on DT.DOCTYPE = D.SUBTYPE"
        " where D.DOC_ID = :DOC_ID";
    return s;
}

const std::string& KKMParams() {
    static const std::string s = "select KKM_ID, KKMNO, KKM_NUM, KKM_NAME, KKM_MODEL from KKMS where KKM_ID=:KKM_ID";
    return s;
}

const std::string& GiftSum() {
    static const std::string s = GiftSumText();
    return s;
}

// The join with DOCITEM repeats a receipt for each of its lines, hence the distinct counts: a
// receipt of three lines counts once. Subtype 40 is summed with its sign turned, 41 and 42 as
// stored. A shift without receipts in status 2 gives no row, not a row of zeros.
const std::string& SmenParams() {
    static const std::string s =
        "select B.SMEN_ID, S.SMENNO, S.STARTDATE, S.CLOSEDATE, coalesce(S.SMENSUM,0) as SMENSUM,"
        " coalesce(S.STARTSUM,0) as STARTSUM, S.USMEN_START, max(D.CLOSEDATE) as LAST_BILLTIME,"
        " sum(-DI.ASUM * iif(D.SUBTYPE = 40, 1, 0)) as ASUM_BILLS, sum(DI.ASUM * iif(D.SUBTYPE = 41, 1, 0)) as ASUM_ARETURN,"
        " sum(DI.ASUM * iif(D.SUBTYPE = 42, 1, 0)) as ASUM_RETURN,"
        " cast(count(distinct iif(D.SUBTYPE = 40, D.DOC_ID, null)) as bigint) as COUNT_BILLS,"
        " cast(count(distinct iif(D.SUBTYPE = 41, D.DOC_ID, null)) as bigint) as COUNT_ARETURN,"
        " cast(count(distinct iif(D.SUBTYPE = 42, D.DOC_ID, null)) as bigint) as COUNT_RETURN"
        " from DOCS D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID inner join BILLS B on B.DOC_ID = D.DOC_ID"
        " inner join KM_SMEN S on S.SMEN_ID = B.SMEN_ID where D.DOCTYPE = 40 and D.STATUS + 0 = 2 and B.SMEN_ID = :SMEN_ID"
        " group by B.SMEN_ID, S.SMEN_ID, S.SMENNO, S.STARTDATE, S.CLOSEDATE, S.SMENSUM, S.STARTSUM, S.USMEN_START,"
        " S.USMEN_START";
    return s;
}

// The _REF aliases keep the referenced document's id from taking the place of DOC_ID, the key that
// tells which document is loaded.
const std::string& OptRetParams() {
    static const std::string s =
        "select RD.DOC_ID as DOC_ID_REF, RD.DOCNO as DOCNO_REF, RD.DOCDATE as DOCDATE_REF from DOCS D"
        " inner join DOCS RD on RD.DOC_ID = D.REF_ID where D.DOC_ID = :DOC_ID";
    return s;
}

const std::string& DocInvoiceParams() {
    static const std::string s = kInvoiceHead + DocSums("INVOICE_") + kDocLinesFrom +
                                 " where D.DOC_ID=:DOC_ID and IPRT.PART_ID=:INVOICE_DOCID group by 1,2,3,4";
    return s;
}

// The quantity condition is never true for a null, so lines without an INVENTSTOCK row drop out
// here despite the outer join.
const std::string& InventInvoiceParams() {
    static const std::string s =
        kInvoiceHead + InventSums("INVOICE_") + kDocLinesFrom + kInventJoin +
        " where D.DOC_ID=:DOC_ID and IPRT.PART_ID=:INVOICE_DOCID and DI_REF.QTTY>DI.QTTY group by 1,2,3,4";
    return s;
}

const std::string& BillInvoiceParams() {
    static const std::string s = BillInvoice(40);
    return s;
}

const std::string& BillRetInvoiceParams() {
    static const std::string s = BillInvoice(42);
    return s;
}

const std::string& DocCatParams() {
    static const std::string s = kCatHead + DocSums("CAT_") + kDocLinesFrom +
                                 " inner join CATEGORIES CAT on CAT.CAT_ID=IPRT.CAT_ID"
                                 " where D.DOC_ID=:DOC_ID and IPRT.CAT_ID=:CAT_ID group by 1";
    return s;
}

// The macro comes after complete conditions, so its text is either empty or starts with " and".
// When it is empty, shortages and surpluses are added up as absolute amounts and do not cancel
// out.
const std::string& InventCatParams() {
    static const std::string s = kCatHead + InventSums("CAT_") + kDocLinesFrom +
                                 " inner join CATEGORIES CAT on CAT.CAT_ID=IPRT.CAT_ID" + kInventJoin +
                                 " where D.DOC_ID=:DOC_ID and IPRT.CAT_ID=:CAT_ID &REF_WHERE group by 1";
    return s;
}

// Takes sales and returns together, so both enter one total with the sign that ZNAK gives them;
// the party statements keep the two apart.
const std::string& BillCatParams() {
    static const std::string s = kCatHead + DocSums("CAT_") + kBillFrom +
                                 " inner join CATEGORIES CAT on CAT.CAT_ID=IPRT.CAT_ID"
                                 " where D.DOCDATE = :DOCDATE and IPRT.CAT_ID=:CAT_ID and D.DEP_ID = :DEP_ID"
                                 " and (D.DOCTYPE = 40 and D.SUBTYPE in (40,42)" +
                                 kNotAnnulled + " group by 1";
    return s;
}

// The procedure runs on the EXT_CODE of each matching product row, and "first 1" limits the result
// to one code when there are several.
const std::string& GetExtCode() {
    static const std::string s =
        "select first 1 SCD.SCODE from EXT_MEDICINE EM inner join PR_EXT_SCODE(EM.EXT_CODE) SCD on 1 = 1"
        " where EM.CODETYPE = :CODETYPE and EM.MED_ID = :MED_ID";
    return s;
}

}  // namespace lgx::detailsql
