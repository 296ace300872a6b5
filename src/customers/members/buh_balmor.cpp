// TdmBuhBalmor (export code 12): one dBase III table (code page 866) named by
// the period, "ddmmyyyy_ddmmyyyy.dbf", of goods lines:
//   DOCTYPE 1, 11, 2, 12, 19, 3, 13, 16  one record per line of a closed goods
//                                        document;
//   DOCTYPE = subtype  write-offs, but for 301, 313 and 319;
//   DOCTYPE 97, 98, 99  one record per shift and lot of the sale and return
//               receipts paid in mixed form (97), by card or other non-cash
//               kinds 2 and 3 (99), otherwise (98); returns count negative.
// A mixed-payment shift's first record carries the shift's cash and non-cash
// parts of its mixed payments (NALSUM, BNALSUM; returns negative), its other
// records 0. DOC_ID (the document, or the shift) is not copied.
#include "customers/doc_sum_exporter.h"
#include "customers/doc_sums_sql.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

using namespace docsums;

const std::string& MainSql() {
    static const std::string sql = "select * from (\nselect\n"
        "  cast(D.DOC_ID as bigint) as DOC_ID,\n"
        "  cast(iif(D.DOCTYPE = 20, coalesce(D.SUBTYPE, 20), D.DOCTYPE) as integer) as DOCTYPE,\n"
        "  cast(D.DOCNO as varchar(20)) as DOCNUM,\n"
        "  D.DOCDATE as DOCDATE,\n"
        "  cast(coalesce(DOP.FIX_INVOICE_NUM, O.FACTURA_NUM, PA.FACTURA_NUM) as varchar(20)) as DOCENUM,\n"
        "  D.INVOICE_DATE as INVDATE,\n"
        "  cast(D.INVOICE_NUM as varchar(20)) as INVNUM,\n"
        "  cast(P.INN as varchar(20)) as CNTRINN,\n"
        "  cast(P.KPP as varchar(20)) as CNTRKPP,\n"
        "  cast(P.PARTNER_NAME as varchar(100)) as CNTRNAME,\n"
        "  cast(coalesce(CT.CONTRACTNO, P.CONTRACTNO) as varchar(100)) as DOGNUM,\n"
        "  coalesce(CT.CONTRACTDATE, P.CONTRACTDATE) as DOGDATE,\n"
        "  cast(DEP.DEP_NAME as varchar(60)) as SKLAD,\n"
        "  cast(iif(P.PARTNERTYPE = 1, P.PARTNER_NAME, null) as varchar(60)) as SKLAD2,\n"
        "  cast(MED.MED_NAME as varchar(120)) as TOVAR,\n"
        "  cast(CN.COUNTRY_NAME as varchar(60)) as STRANA,\n"
        "  cast(I.GTD as varchar(30)) as GTD,\n"
        "  cast(DI.NDS as numeric(5, 2)) as NDS,\n"
        "  cast(null as varchar(20)) as ZKKM,\n"
        "  " + std::string(kLineQtty) + " as QTTY,\n"
        "  cast(I.SPRICE as numeric(18, 4)) as SPRICE,\n"
        "  cast(I.RPRICE as numeric(18, 2)) as RPRICE,\n"
        "  " + LineSum("I.SPRICE", "DI.SSUM") + " as SSUM,\n"
        "  " + LineSum("I.SNDSSUME", "DI.SNDSSUM") + " as SNDS,\n"
        "  " + LineSum("I.RPRICE", "DI.RSUM") + " as RSUM,\n"
        "  " + LineSum(kRetailVatUnit, "DI.NDSSUM") + " as SNDSR,\n"
        "  cast(iif(D.DOCTYPE = 19, 0, DI.ZNAK * DI.DISCSUM) as numeric(18, 2)) as DSCSUM" +
        std::string(kGoodsFrom) +
        "\n  and (D.DOCTYPE in (1, 11, 2, 12, 19, 3, 13, 16)"
        "\n    or D.DOCTYPE = 20 and D.SUBTYPE is distinct from 301 and D.SUBTYPE is distinct from 313"
        "\n      and D.SUBTYPE is distinct from 319)\n"
        "union all\n"
        "select\n"
        "  cast(KS.SMEN_ID as bigint),\n"
        "  cast(iif(BL.PAYMENT = 8, 97, iif(BL.PAYMENT in (2, 3), 99, 98)) as integer),\n"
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
        "  cast(MED.MED_NAME as varchar(120)),\n"
        "  cast(CN.COUNTRY_NAME as varchar(60)),\n"
        "  cast(I.GTD as varchar(30)),\n"
        "  cast(I.NDS as numeric(5, 2)),\n"
        "  cast(K.KKM_NUM as varchar(20)),\n"
        "  cast(-sum(DI.FLOATQTTY) as numeric(18, 3)),\n"
        "  cast(I.SPRICE as numeric(18, 4)),\n"
        "  cast(I.RPRICE as numeric(18, 2)),\n"
        "  cast(-sum(DI.SSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.SNDSSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.RSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.NDSSUM) as numeric(18, 2)),\n"
        "  cast(-sum(DI.DISCSUM) as numeric(18, 2))" +
        std::string(kRetailFrom) +
        "\ngroup by KS.SMEN_ID, 2, KS.SMENNO, DEP.DEP_NAME, I.IID, MED.MED_NAME, CN.COUNTRY_NAME, I.GTD, I.NDS,\n"
        "  K.KKM_NUM, I.SPRICE, I.RPRICE\n"
        ") R\n"
        "order by R.DOCTYPE, R.DOCDATE, R.DOC_ID, R.TOVAR";
    return sql;
}

const std::string& DocSumSql() {
    static const std::string sql = "select\n  " + ShiftPay("CACHE_PAY") + " as NALSUM,\n  " + ShiftPay("E_PAY") +
                                   " as BNALSUM" + std::string(kShiftReceiptsFrom) + "\n  and BL.PAYMENT = 8";
    return sql;
}

class TdmBuhBalmor final : public TDocSumExporter {
public:
    TdmBuhBalmor() : TDocSumExporter(TColumnCopy::Visible, {"DOC_ID"}, "SMEN_ID") {}
    std::string OutFileName() const override {
        return QueryDateText("B_Date", "ddmmyyyy") + "_" + QueryDateText("E_Date", "ddmmyyyy") + ".dbf";
    }

protected:
    std::string_view SqlText() const override { return MainSql(); }
    std::string_view SqlDocSumText() const override { return DocSumSql(); }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCTYPE N(4), DOCNUM C(20), DOCDATE D, DOCENUM C(20), INVDATE D, INVNUM C(20), CNTRINN N(12), "
            "CNTRKPP N(9), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(60), TOVAR C(120), "
            "STRANA C(30), GTD C(30), NDS N(2), ZKKM C(30), QTTY N(15,3), SPRICE N(18,4), RPRICE N(15,2), "
            "SSUM N(15,4), SNDS N(15,4), RSUM N(15,2), SNDSR N(15,2), DSCSUM N(15,2), NALSUM N(15,2), "
            "BNALSUM N(15,2)");
        return def;
    }
    void DoExportInt() override {
        prevDoc_.reset();
        TDocSumExporter::DoExportInt();
    }
    // The sums go in before the columns: the shift's totals on the first
    // record of a mixed-payment shift, 0 on the records after it.
    void FillRecord(TIBCQueryEx& q, TDbfTable& t) override {
        const int64_t type = q.FBN("DOCTYPE").AsInteger();
        const int64_t doc = q.FBN("DOC_ID").AsInteger();
        const bool first = !prevDoc_ || *prevDoc_ != std::make_pair(type, doc);
        prevDoc_ = std::make_pair(type, doc);
        if (type == 97) {
            if (first) {
                FetchSums(doc);
                SetSums(t);
            } else {
                SetZeroSums(t);
            }
        }
        copier_.Copy(q, t);
    }

private:
    // Type and key of the previous row: a shift's receipts of each payment
    // group are a document of their own.
    std::optional<std::pair<int64_t, int64_t>> prevDoc_;
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhBalmor() { return std::make_unique<TdmBuhBalmor>(); }

}  // namespace lgx
