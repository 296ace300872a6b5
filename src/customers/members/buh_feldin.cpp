// TdmBuhFeldin (export code 15): one dBase III table (code page 866),
// today's "yyyymmdd.dbf", of goods lines with the document type's name
// (DTNAME) and, for write-offs, the write-off kind (SPISTYPE):
//   DOCTYPE 1, 11, 2, 12, 3, 13, 16, 19, 20  one record per line of a closed
//               goods document or write-off (but write-offs 310 and 313);
//   DOCTYPE 40  one record per shift and lot of the sale and return receipts
//               (DOCID the shift, DOCNUM its number), with the shift's advance,
//               cash and non-cash payments in AVNSSUM, NALSUM and BNALSUM.
// A character column always sets its field; any other column only when it
// holds a value, so a null number stays blank.
#include "customers/doc_sum_exporter.h"
#include "customers/doc_sums_sql.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

using namespace docsums;

// Builds the text of the main query once, on the first call, and hands out the same string
// afterwards, so the view SqlText returns stays valid. The first select names the result columns;
// the second is matched to it by position alone, so a column added to one must go into the other
// at the same place with a compatible type. Those names are also the field names in TableDef.
const std::string& MainSql() {
    // Write-offs are filtered with "is distinct from" because SUBTYPE may be null: a plain <>
    // would give unknown and drop such a write-off. In the retail half -sum nets a lot within its
    // shift, so lines of -3 and 1 come out as 2. Grouping by I.IID keeps two lots of the same
    // goods apart. The date is max(D.DOCDATE) per group, so in a shift that spans two days its
    // lots can carry different dates and its rows need not be adjacent after sorting.
    static const std::string sql = "select * from (\nselect\n"
        "  cast(D.DOC_ID as bigint) as DOCID,\n"
        "  cast(D.DOCTYPE as integer) as DOCTYPE,\n"
        "  cast((select T.LABEL from DOCTYPES T where T.DOCTYPE = D.DOCTYPE) as varchar(60)) as DTNAME,\n"
        "  cast(D.DOCNO as varchar(20)) as DOCNUM,\n"
        "  D.DOCDATE as DOCDATE,\n"
        "  cast(coalesce(DOP.FIX_INVOICE_NUM, O.FACTURA_NUM, PA.FACTURA_NUM) as varchar(20)) as SFNUM,\n"
        "  D.INVOICE_DATE as INVDATE,\n"
        "  cast(D.INVOICE_NUM as varchar(20)) as INVNUM,\n"
        "  cast(P.INN as varchar(20)) as CNTRINN,\n"
        "  cast(P.KPP as varchar(20)) as CNTRKPP,\n"
        "  cast(P.PARTNER_NAME as varchar(100)) as CNTRNAME,\n"
        "  cast(DEP.DEP_NAME as varchar(60)) as SKLAD,\n"
        "  cast(iif(P.PARTNERTYPE = 1, P.PARTNER_NAME, null) as varchar(60)) as SKLAD2,\n"
        "  cast(null as varchar(20)) as ZKKM,\n"
        "  cast(iif(D.DOCTYPE = 20, (select T.LABEL from DOCTYPES T where T.DOCTYPE = D.SUBTYPE), null)\n"
        "    as varchar(60)) as SPISTYPE,\n"
        "  MED.MED_ID as CODE,\n"
        "  cast(MED.MED_NAME as varchar(120)) as TOVAR,\n"
        "  cast(V.VENDOR_NAME as varchar(100)) as PROIZV,\n"
        "  cast(CN.COUNTRY_NAME as varchar(60)) as COUNTRY,\n"
        "  cast(coalesce(I.IVBARCODE, MED.VBARCODE) as varchar(13)) as BARCODE,\n"
        "  MED.ISGV as ISGV,\n"
        "  cast(DI.NDS as numeric(5, 2)) as NDS,\n"
        "  " + std::string(kLineQtty) + " as QTTY,\n"
        "  " + LineSum("I.SPRICE", "DI.SSUM") + " as SSUM,\n"
        "  " + LineSum("I.SNDSSUME", "DI.SNDSSUM") + " as SNDS,\n"
        "  " + LineSum("I.RPRICE", "DI.RSUM") + " as RSUM,\n"
        "  " + LineSum(kRetailVatUnit, "DI.NDSSUM") + " as RNDS,\n"
        "  cast(iif(D.DOCTYPE = 19, 0, DI.ZNAK * DI.DISCSUM) as numeric(18, 2)) as DSCSUM" +
        std::string(kGoodsFrom) +
        "\n  and (D.DOCTYPE in (1, 11, 2, 12, 3, 13, 16, 19)"
        "\n    or D.DOCTYPE = 20 and D.SUBTYPE is distinct from 310 and D.SUBTYPE is distinct from 313)\n"
        "union all\n"
        "select\n"
        "  cast(KS.SMEN_ID as bigint),\n"
        "  cast(40 as integer),\n"
        "  cast((select T.LABEL from DOCTYPES T where T.DOCTYPE = 40) as varchar(60)),\n"
        "  cast(KS.SMENNO as varchar(20)),\n"
        "  max(D.DOCDATE),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as date),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as varchar(20)),\n"
        "  cast(null as varchar(100)),\n"
        "  cast(DEP.DEP_NAME as varchar(60)),\n"
        "  cast(null as varchar(60)),\n"
        "  cast(K.KKM_NUM as varchar(20)),\n"
        "  cast(null as varchar(60)),\n"
        "  MED.MED_ID,\n"
        "  cast(MED.MED_NAME as varchar(120)),\n"
        "  cast(V.VENDOR_NAME as varchar(100)),\n"
        "  cast(CN.COUNTRY_NAME as varchar(60)),\n"
        "  cast(coalesce(I.IVBARCODE, MED.VBARCODE) as varchar(13)),\n"
        "  MED.ISGV,\n"
        "  cast(I.NDS as numeric(5, 2)),\n"
        "  cast(-sum(DI.FLOATQTTY) as numeric(18, 3)),\n"
        "  cast(-sum(DI.SSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.SNDSSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.RSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.NDSSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.DISCSUM) as numeric(18, 2))" +
        std::string(kRetailFrom) +
        "\ngroup by KS.SMEN_ID, KS.SMENNO, DEP.DEP_NAME, K.KKM_NUM, I.IID, MED.MED_ID, MED.MED_NAME, V.VENDOR_NAME,\n"
        "  CN.COUNTRY_NAME, I.IVBARCODE, MED.VBARCODE, MED.ISGV, I.NDS\n"
        ") R\n"
        "order by R.DOCTYPE, R.DOCDATE, R.DOCID, R.TOVAR";
    return sql;
}

const std::string& DocSumSql() {
    static const std::string sql = "select\n  " + ShiftPay("AVANS_PAY") + " as AVNSSUM,\n  " + ShiftPay("CACHE_PAY") +
                                   " as NALSUM,\n  " + ShiftPay("E_PAY") + " as BNALSUM" +
                                   std::string(kShiftReceiptsFrom);
    return sql;
}

// Keeps no state between rows: each shift row asks for its totals by its own key, so the result
// does not depend on the order of the rows.
class TdmBuhFeldin final : public TDocSumExporter {
public:
    // The empty list leaves no query column out, so DOCID reaches the table too.
    TdmBuhFeldin() : TDocSumExporter(TColumnCopy::TextOrNonEmpty, {}, "SMEN_ID") {}
    // The name comes from the run date, not the period: a run on 5 March 2024 gives
    // "20240305.dbf", and exports of two different periods on one day share a name.
    std::string OutFileName() const override { return FormatDateTime("yyyymmdd", RunDate()) + ".dbf"; }

protected:
    std::string_view SqlText() const override { return MainSql(); }
    std::string_view SqlDocSumText() const override { return DocSumSql(); }
    const TDbfTableDef& TableDef() const override {
        // The fields up to DSCSUM are filled from MainSql, the last three from DocSumSql. CNTRINN
        // and CNTRKPP are numeric here although the query delivers them as text.
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCID N(15), DOCTYPE N(4), DTNAME C(60), DOCNUM C(20), DOCDATE D, SFNUM C(20), INVDATE D, "
            "INVNUM C(20), CNTRINN N(12), CNTRKPP N(9), CNTRNAME C(100), SKLAD C(60), SKLAD2 C(60), ZKKM C(30), "
            "SPISTYPE C(60), CODE N(15), TOVAR C(120), PROIZV C(60), COUNTRY C(30), BARCODE C(13), ISGV N(1), "
            "NDS N(5,2), QTTY N(12,3), SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), RNDS N(15,2), DSCSUM N(15,2), "
            "AVNSSUM N(15,2), NALSUM N(15,2), BNALSUM N(15,2)");
        return def;
    }
    // The shift's totals go in after the columns, on every shift row.
    void FillRecord(TIBCQueryEx& q, TDbfTable& t) override {
        copier_.Copy(q, t);
        // DOCID holds a shift key only in rows of type 40. In the others it is a document's key,
        // which could equal the number of an unrelated shift, so the type has to be tested first.
        // Goods rows get no payment sums.
        if (q.FBN("DOCTYPE").AsInteger() == 40) {
            // The totals repeat on each lot of the shift: with 5 lots and 1000 in cash, NALSUM
            // adds up to 5000 over the table, so a reader must take it once per DOCID.
            FetchSums(q.FBN("DOCID").AsInteger());
            SetSums(t);
        }
    }
};

}  // namespace

// The class is local to this file, so the exporter is created through this function; the caller
// owns the result.
std::unique_ptr<TCustomerExporter> CreateBuhFeldin() { return std::make_unique<TdmBuhFeldin>(); }

}  // namespace lgx
