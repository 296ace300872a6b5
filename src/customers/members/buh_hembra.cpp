// TdmBuhHembra (export code 17): one dBase III table (code page 866), named
// after today "ddmmyyyy.dbf", one record per goods line of the closed
// documents of the period in the run's departments:
//   DOCTYPE 1  supplier receipts, 2 returns to suppliers: SUM purchase sum
//              with VAT, NDSSUM its VAT;
//   DOCTYPE 3  sale receipts (not annulled), 4 return receipts: SUM the sum
//              paid, NDSSUM its VAT.
// Quantities and sums are magnitudes. Every record of a document carries its
// receipt's payment totals (cash NALSUM, non-cash BNALSUM, advance AVNSSUM),
// fetched once per document and set after the columns; they stay blank when
// the document has no payment record (supplier documents have none).
#include <optional>

#include "customers/dbf_copy_exporter.h"
#include "customers/doc_sums.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  D.DOC_ID,
  cast(case when D.DOCTYPE = 1 then 1 when D.DOCTYPE = 11 then 2 when D.SUBTYPE = 42 then 4 else 3 end
    as integer) as DOCTYPE,
  D.DOCNO as DOCNUM,
  D.DOCDATE,
  coalesce(PA.INVOICE_NUM, D.INVOICE_NUM) as INVNUM,
  coalesce(PA.INVOICE_DATE, D.INVOICE_DATE) as INVDATE,
  coalesce(PA.FACTURA_NUM, DOP.FIX_INVOICE_NUM) as DOCENUM,
  P.INN as CNTRINN,
  P.KPP as CNTRKPP,
  P.PARTNER_NAME as CNTRNAME,
  P.CONTRACTNO as DOGNUM,
  P.CONTRACTDATE as DOGDATE,
  DEP.DEP_NAME as SKLAD,
  cast(MED.MED_ID as varchar(20)) as CODE,
  MED.MED_NAME as TOVAR,
  V.VENDOR_NAME as PROIZV,
  DI.ZNAK * DI.FLOATQTTY as QTTY,
  DI.ZNAK * iif(D.DOCTYPE = 40, DI.ASUM, DI.SSUM + DI.SNDSSUM) as "SUM",
  DI.ZNAK * iif(D.DOCTYPE = 40, DI.NDSSUM, DI.SNDSSUM) as NDSSUM,
  DI.NDS,
  K.KKM_NUM as ZKKM
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join PARTIES PA on D.DOCTYPE = 1 and PA.PART_ID = D.DOC_ID
  left join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID
  left join BILLS B on B.DOC_ID = D.DOC_ID
  left join KM_SMEN KS on KS.SMEN_ID = B.SMEN_ID
  left join KKMS K on K.KKM_ID = KS.KKM_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
  and (D.DOCTYPE in (1, 11)
    or D.DOCTYPE = 40 and D.SUBTYPE = 42
    or D.DOCTYPE = 40 and D.SUBTYPE = 40 and not exists (select 1 from DOCS A
      where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2))
  and (D.DOCTYPE <> 40 or KS.KKM_ID is null or 1 = 1 &SKKM_EXCLUDE) &SDEPS &SMEDKINDS
order by D.DOCDATE, D.DOC_ID, DI.NUM)SQL";

const std::string_view kDocSumSql = R"SQL(select
  B.CACHE_PAY as NALSUM,
  B.E_PAY as BNALSUM,
  B.AVANS_PAY as AVNSSUM
from BILLS B
where B.DOC_ID = :DOC_ID)SQL";

class TdmBuhHembra final : public TDbfCopyExporter {
public:
    TdmBuhHembra() : TDbfCopyExporter(TColumnCopy::Visible, {"DOC_ID"}) {}
    std::string OutFileName() const override { return RunText("ddmmyyyy") + ".dbf"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    std::string_view SqlDocSumText() const override { return kDocSumSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCTYPE N(2), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), CNTRINN C(20), "
            "CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(50), CODE C(20), "
            "TOVAR C(120), PROIZV C(60), QTTY N(15,2), SUM N(15,2), NDSSUM N(15,2), NDS N(15,2), ZKKM C(30), "
            "AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2)");
        return def;
    }

    void DoExportInt() override {
        sums_.emplace(DocSumQuery(), "DOC_ID");
        TDbfCopyExporter::DoExportInt();
    }

    void FillRecord(TIBCQueryEx& q, TDbfTable& t) override {
        copier_.Copy(q, t);
        sums_->Fetch(q.FieldByName("DOC_ID").AsInteger());  // runs again only for the next document
        sums_->SetFields(t);
    }

private:
    std::optional<TDocSums> sums_;
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhHembra() { return std::make_unique<TdmBuhHembra>(); }

}  // namespace lgx
