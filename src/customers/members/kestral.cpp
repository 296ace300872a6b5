// TdmKestral (export code 10): one dBase III table (code page 866) named by
// the period, "ddmmyyyy_ddmmyyyy.dbf", of goods lines:
//   DOCTYPE 1, 11, 2, 12, 19, 3, 13, 16, 20  one record per line of a closed
//                                            goods document or write-off;
//   DOCTYPE 98  one record per shift and lot of the sale and return receipts
//               (DOCNUM the shift's number), with the shift's cash, non-cash
//               and advance payments in SDOCR, SDOCE and SDOCA.
// The first column, DOC_ID (the document, or the shift of a 98 row), keys the
// document-sum query and is not copied.
#include "customers/doc_sum_exporter.h"
#include "customers/doc_sums_sql.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

using namespace docsums;

// Joins goods document lines and retail shift sums in one query and writes them as records, adding
// payment totals to the shift rows from a second query. TdmKestral supplies both SQL texts, the
// table layout and the file name to its base, and FillRecord turns a query row into a record. The
// two queries meet in DOC_ID: on a DOCTYPE 98 row it holds the shift id, with which the totals are
// fetched before they are set. Both texts are function statics, so the string views returned by
// SqlText and SqlDocSumText stay valid.
const std::string& MainSql() {
    // The halves of the union match by position, and the first names the columns, so a column
    // added to one half needs a counterpart in the other, a typed null where it has no value. The
    // shift half negates its sums: a stored quantity total of -3 comes out as 3. It groups by
    // I.IID without selecting it, so two lots alike in every shown value stay two records. Sorting
    // by DOCTYPE puts the shift rows last, as 98 is above the other types.
    static const std::string sql = "select * from (\nselect\n"
        "  cast(D.DOC_ID as bigint) as DOC_ID,\n"
        "  cast(D.DOCTYPE as integer) as DOCTYPE,\n"
        "  cast(D.DOCNO as varchar(20)) as DOCNUM,\n"
        "  D.DOCDATE as DOCDATE,\n"
        "  cast(coalesce(DOP.FIX_INVOICE_NUM, O.FACTURA_NUM, PA.FACTURA_NUM) as varchar(20)) as DOCENUM,\n"
        "  D.INVOICE_DATE as INVDATE,\n"
        "  cast(D.INVOICE_NUM as varchar(20)) as INVNUM,\n"
        "  cast(P.INN as varchar(20)) as CNTRINN,\n"
        "  cast(P.KPP as varchar(20)) as CNTRKPP,\n"
        "  cast(P.PARTNER_NAME as varchar(100)) as CONTRNAME,\n"
        "  cast(coalesce(CT.CONTRACTNO, P.CONTRACTNO) as varchar(100)) as DOGNUM,\n"
        "  coalesce(CT.CONTRACTDATE, P.CONTRACTDATE) as DOGDATE,\n"
        "  cast(DEP.DEP_NAME as varchar(60)) as SKLAD,\n"
        "  cast(iif(P.PARTNERTYPE = 1, P.PARTNER_NAME, null) as varchar(60)) as SKLAD2,\n"
        "  " + LineSum("I.SPRICE", "DI.SSUM") + " as SSUM,\n"
        "  " + LineSum("I.RPRICE", "DI.RSUM") + " as RSUM,\n"
        "  " + LineSum("I.SNDSSUME", "DI.SNDSSUM") + " as SNDSSUM,\n"
        "  " + LineSum(kRetailVatUnit, "DI.NDSSUM") + " as NDSSUM,\n"
        "  cast(MED.MED_NAME as varchar(120)) as MEDNAME,\n"
        "  MED.MED_ID as MED_ID,\n"
        "  cast(I.GTD as varchar(30)) as GTD,\n"
        "  cast(CN.COUNTRY_NAME as varchar(60)) as CNTRNAME,\n"
        "  cast(V.VENDOR_NAME as varchar(100)) as VNDNAME,\n"
        "  I.VALID_DATE as VALIDDATE,\n"
        "  cast(I.SERT_NUM as varchar(100)) as SERTNUM,\n"
        "  cast(DI.NDS as numeric(5, 2)) as NDS,\n"
        "  cast(I.RPRICE as numeric(18, 2)) as PRICESALE,\n"
        "  " + std::string(kLineQtty) + " as QTTY,\n"
        "  cast(null as varchar(20)) as ZKKM" +
        std::string(kGoodsFrom) +
        "\n  and D.DOCTYPE in (1, 11, 2, 12, 19, 3, 13, 16, 20)\n"
        "union all\n"
        "select\n"
        "  cast(KS.SMEN_ID as bigint),\n"
        "  cast(98 as integer),\n"
        "  cast(KS.SMENNO as varchar(20)),\n"
        "  max(D.DOCDATE),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as date),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as varchar(100)),\n"
        "  cast(null as varchar(100)),\n"
        "  cast(null as date),\n"
        "  cast(DEP.DEP_NAME as varchar(60)),\n"
        "  cast(null as varchar(60)),\n"
        "  cast(-sum(DI.SSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.RSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.SNDSSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.NDSSUM) as numeric(18, 2)),\n"
        "  cast(MED.MED_NAME as varchar(120)),\n"
        "  MED.MED_ID,\n"
        "  cast(I.GTD as varchar(30)),\n"
        "  cast(CN.COUNTRY_NAME as varchar(60)),\n"
        "  cast(V.VENDOR_NAME as varchar(100)),\n"
        "  I.VALID_DATE,\n"
        "  cast(I.SERT_NUM as varchar(100)),\n"
        "  cast(I.NDS as numeric(5, 2)),\n"
        "  cast(I.RPRICE as numeric(18, 2)),\n"
        "  cast(-sum(DI.FLOATQTTY) as numeric(18, 3)),\n"
        "  cast(K.KKM_NUM as varchar(20))" +
        std::string(kRetailFrom) +
        "\ngroup by KS.SMEN_ID, KS.SMENNO, DEP.DEP_NAME, I.IID, MED.MED_NAME, MED.MED_ID, I.GTD, CN.COUNTRY_NAME,\n"
        "  V.VENDOR_NAME, I.VALID_DATE, I.SERT_NUM, I.NDS, I.RPRICE, K.KKM_NUM\n"
        ") R\n"
        "order by R.DOCTYPE, R.DOCDATE, R.DOC_ID, R.MEDNAME, R.MED_ID";
    return sql;
}

// Payment totals for the shift rows. The aliases are the names of the three table fields that
// MainSql has no columns for, so renaming one means renaming the field in TableDef too.
const std::string& DocSumSql() {
    static const std::string sql = "select\n  " + ShiftPay("CACHE_PAY") + " as SDOCR,\n  " + ShiftPay("E_PAY") +
                                   " as SDOCE,\n  " + ShiftPay("AVANS_PAY") + " as SDOCA" +
                                   std::string(kShiftReceiptsFrom);
    return sql;
}

class TdmKestral final : public TDocSumExporter {
public:
    // The key is named SMEN_ID although the main query calls its column DOC_ID, because the sums
    // are looked up by shift and a 98 row carries KS.SMEN_ID there.
    TdmKestral() : TDocSumExporter(TColumnCopy::AllButFirst, {}, "SMEN_ID") {}
    std::string OutFileName() const override {
        // The name depends on the period alone, so a second run for the same period gives the same
        // file name.
        return QueryDateText("B_Date", "ddmmyyyy") + "_" + QueryDateText("E_Date", "ddmmyyyy") + ".dbf";
    }

protected:
    std::string_view SqlText() const override { return MainSql(); }
    std::string_view SqlDocSumText() const override { return DocSumSql(); }
    const TDbfTableDef& TableDef() const override {
        // CONTRNAME is the partner and CNTRNAME the country. Names must stay within the ten
        // characters that dBase III allows.
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCTYPE N(4), DOCNUM C(20), DOCDATE D, DOCENUM C(20), INVDATE D, INVNUM C(20), CNTRINN N(12), "
            "CNTRKPP N(9), CONTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(60), SSUM N(15,2), "
            "RSUM N(15,2), SNDSSUM N(15,2), NDSSUM N(15,2), SDOCR N(15,2), SDOCE N(15,2), SDOCA N(15,2), "
            "MEDNAME C(120), MED_ID N(15), GTD C(30), CNTRNAME C(30), VNDNAME C(60), VALIDDATE D, "
            "SERTNUM C(100), NDS N(15,2), PRICESALE N(15,2), QTTY N(15,3), ZKKM C(30)");
        return def;
    }
    // The shift's totals go in after the columns, on every shift row.
    void FillRecord(TIBCQueryEx& q, TDbfTable& t) override {
        copier_.Copy(q, t);
        // Other types carry a document id in DOC_ID; used as a shift key, document 500 could pick
        // up the payments of shift 500.
        if (q.FBN("DOCTYPE").AsInteger() == 98) {
            FetchSums(q.FBN("DOC_ID").AsInteger());
            // The totals belong to the whole shift and repeat on its rows: with three lots and
            // 1000 in cash, SDOCR is 1000 on each of the three records, so adding up the column
            // would give 3000.
            SetSums(t);
        }
    }
};

}  // namespace

// TdmKestral is local to this source, so other code can create it only through this factory.
std::unique_ptr<TCustomerExporter> CreateKestral() { return std::make_unique<TdmKestral>(); }

}  // namespace lgx
