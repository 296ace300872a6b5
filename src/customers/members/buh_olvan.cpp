// TdmBuhOlvan (export code 6): one dBase IV table (Windows-1251) named by the
// period ("ddmmyyyy-ddmmyyyy.dbf"), one record per document of the types 1
// (supplier receipt), 3 (transfer in) and 13 (transfer out) counted in a
// current goods report, with the purchase sums with VAT (SUMP*), the retail
// sums (SUMR*) and the purchase VAT (NDSP*) split by the rates 0, 10, 18 and
// 20, as magnitudes. SKLAD is the department, SKLAD1 and SKLAD2 the sending
// and the receiving department of a transfer. A receipt (TYPE 1) needs the
// supplier's INN.
#include "customers/dbf_copy_exporter.h"
#include "customers/members/members.h"
#include "infra/errors.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  cast(D.DOCTYPE as varchar(15)) as TYPE,
  T.LABEL as NTYPE,
  D.DOCNO as NDOC,
  D.DOCDATE as DDOC,
  P.PARTNER_NAME as CONTR,
  P.INN as INN,
  sum(iif(DI.NDS = 0, DI.ZNAK * (DI.SSUM + DI.SNDSSUM), 0)) as SUMP0,
  sum(iif(DI.NDS = 10, DI.ZNAK * (DI.SSUM + DI.SNDSSUM), 0)) as SUMP10,
  sum(iif(DI.NDS = 18, DI.ZNAK * (DI.SSUM + DI.SNDSSUM), 0)) as SUMP18,
  sum(iif(DI.NDS = 20, DI.ZNAK * (DI.SSUM + DI.SNDSSUM), 0)) as SUMP20,
  sum(iif(DI.NDS = 0, DI.ZNAK * DI.RSUM, 0)) as SUMR0,
  sum(iif(DI.NDS = 10, DI.ZNAK * DI.RSUM, 0)) as SUMR10,
  sum(iif(DI.NDS = 18, DI.ZNAK * DI.RSUM, 0)) as SUMR18,
  sum(iif(DI.NDS = 20, DI.ZNAK * DI.RSUM, 0)) as SUMR20,
  sum(iif(DI.NDS = 10, DI.ZNAK * DI.SNDSSUM, 0)) as NDSP10,
  sum(iif(DI.NDS = 18, DI.ZNAK * DI.SNDSSUM, 0)) as NDSP18,
  sum(iif(DI.NDS = 20, DI.ZNAK * DI.SNDSSUM, 0)) as NDSP20,
  DEP.DEP_NAME as SKLAD,
  iif(D.DOCTYPE = 3, P.PARTNER_NAME, iif(D.DOCTYPE = 13, DEP.DEP_NAME, null)) as SKLAD1,
  iif(D.DOCTYPE = 3, DEP.DEP_NAME, iif(D.DOCTYPE = 13, P.PARTNER_NAME, null)) as SKLAD2,
  D.INVOICE_DATE as INDATE,
  D.INVOICE_NUM as INNUM,
  PT.FACTURA_NUM as FACNUM
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join DOCTYPES T on T.DOCTYPE = D.DOCTYPE
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join PARTIES PT on PT.PART_ID = D.DOC_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE in (1, 3, 13) and D.STATUS = 2
  and D.TOV_STATE = 1 &SDEPS &SMEDKINDS
group by D.DOC_ID, D.DOCTYPE, T.LABEL, D.DOCNO, D.DOCDATE, P.PARTNER_NAME, P.INN, DEP.DEP_NAME,
  D.INVOICE_DATE, D.INVOICE_NUM, PT.FACTURA_NUM
order by D.DOCDATE, D.DOCTYPE, D.DOCNO, D.DOC_ID)SQL";

class TdmBuhOlvan final : public TDbfCopyExporter {
public:
    TdmBuhOlvan() : TDbfCopyExporter(TColumnCopy::All) {}
    std::string OutFileName() const override { return StartText("ddmmyyyy") + "-" + EndText("ddmmyyyy") + ".dbf"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase4, false,
            "TYPE C(15), NTYPE C(50), NDOC C(11), DDOC D, CONTR C(150), INN C(150), SUMP0 N(15,2), SUMP10 N(15,2), "
            "SUMP18 N(15,2), SUMP20 N(12,2), SUMR0 N(15,2), SUMR10 N(15,2), SUMR18 N(15,2), SUMR20 N(15,2), "
            "NDSP10 N(15,2), NDSP18 N(15,2), NDSP20 N(15,2), SKLAD C(150), SKLAD1 C(150), SKLAD2 C(150), INDATE D, "
            "INNUM C(150), FACNUM C(150)");
        return def;
    }
    void BeforeAppend(TIBCQueryEx& q) override {
        if (q.FBN("TYPE").AsString() == "1" && q.FBN("INN").IsNull())
            throw ELgxError("не указан ИНН контрагента " + q.FBN("CONTR").AsString());
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhOlvan() { return std::make_unique<TdmBuhOlvan>(); }

}  // namespace lgx
