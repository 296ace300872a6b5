// TdmBuhZelmar (export code 18): one dBase III table (code page 866), named
// after today as year, day, month ("yyyyddmm.dbf"), of the documents in
// sintar_documents.h, one record per goods line. Rows of DOCTYPE 94 to 99
// (receipts) carry the payment totals of their receipt (cash NALSUM,
// non-cash BNALSUM, advance AVNSSUM), set after the columns; a receipt
// without a payment record leaves them blank.
#include <optional>

#include "customers/dbf_copy_exporter.h"
#include "customers/doc_sums.h"
#include "customers/members/members.h"
#include "customers/members/sintar_documents.h"

namespace lgx {

namespace {

const std::string& ZelmarSql() {
    static const std::string sql = "select\n  D.DOC_ID,\n" + std::string(SintarDocTypeColumn()) + R"SQL(,
  D.DOCNO as DOCNUM,
  D.DOCDATE,
  coalesce(PA.INVOICE_NUM, D.INVOICE_NUM) as INVNUM,
  coalesce(PA.INVOICE_DATE, D.INVOICE_DATE) as INVDATE,
  coalesce(PA.FACTURA_NUM, OP.FACTURA_NUM, DOP.FIX_INVOICE_NUM) as DOCENUM,
  P.INN as CNTRINN,
  P.KPP as CNTRKPP,
  P.PARTNER_NAME as CNTRNAME,
  coalesce(CT.CONTRACTNO, P.CONTRACTNO) as DOGNUM,
  coalesce(CT.CONTRACTDATE, P.CONTRACTDATE) as DOGDATE,
  DEP.DEP_NAME as SKLAD,
  iif(P.PARTNERTYPE = 1, P.PARTNER_NAME, null) as SKLAD2,
  cast(DI.NDS as integer) as NDS,
  MED.MED_NAME as PRODNAME,
  MED.MED_ID as PRODID,
  DI.ZNAK * DI.FLOATQTTY as "COUNT",
  DI.ZNAK * DI.SSUM as SSUM,
  DI.ZNAK * DI.SNDSSUM as SNDS,
  DI.ZNAK * DI.RSUM as RSUM,
  DI.ZNAK * DI.NDSSUM as SNDSR,
  V.VENDOR_NAME as MANUFACT
)SQL" + std::string(SintarDocumentsFrom());
    return sql;
}

const std::string_view kDocSumSql = R"SQL(select
  B.CACHE_PAY as NALSUM,
  B.E_PAY as BNALSUM,
  B.AVANS_PAY as AVNSSUM
from BILLS B
where B.DOC_ID = :DOC_ID)SQL";

class TdmBuhZelmar final : public TDbfCopyExporter {
public:
    TdmBuhZelmar() : TDbfCopyExporter(TColumnCopy::VisibleNonNull, {"DOC_ID"}) {}
    std::string OutFileName() const override { return RunText("yyyyddmm") + ".dbf"; }

protected:
    std::string_view SqlText() const override { return ZelmarSql(); }
    std::string_view SqlDocSumText() const override { return kDocSumSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCTYPE N(2), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), CNTRINN C(20), "
            "CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(50), NDS N(5), "
            "PRODNAME C(120), PRODID N(15), COUNT N(15,3), SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), "
            "SNDSR N(15,2), AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2), MANUFACT C(150)");
        return def;
    }

    void DoExportInt() override {
        sums_.emplace(DocSumQuery(), "DOC_ID");
        TDbfCopyExporter::DoExportInt();
    }

    void FillRecord(TIBCQueryEx& q, TDbfTable& t) override {
        copier_.Copy(q, t);
        const int64_t type = q.FieldByName("DOCTYPE").AsInteger();
        if (type >= 94 && type <= 99) {
            // The lines of one receipt share one execution.
            sums_->Fetch(q.FieldByName("DOC_ID").AsInteger());
            sums_->SetFields(t);
        }
    }

private:
    std::optional<TDocSums> sums_;
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhZelmar() { return std::make_unique<TdmBuhZelmar>(); }

}  // namespace lgx
