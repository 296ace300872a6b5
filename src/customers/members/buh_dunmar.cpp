// TdmBuhDunmar (export code 9): one dBase IV table (Windows-1251), "Dunmar.dbf",
// of sums per document, per retail day and per wholesale client, with the
// pharmacy's codes from the pattern ("КодАптеки" as UZEL_ID, "КодУчётный" as
// ID) in every record.
//
// Rows, all of closed documents counted in a current goods report:
//   TYPE 1, 11  one per supplier receipt or return, the supplier as DISTRIB;
//   TYPE 40/41  one per day, cash register and payment kind (40 cash, 41
//               card) of the sale receipts, returns and annulments netted;
//   TYPE 16     one per day and wholesale client.
// Sums: SUM_ZAK purchase with VAT, SUM_NDS purchase VAT, SUM_ROZN retail,
// SUM_SK discount, all as magnitudes (a return of goods is positive too).
#include "customers/dbf_copy_exporter.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select * from (
select
  cast(P.PARTNER_ID as integer) as DISTRIBID,
  P.PARTNER_NAME as DISTRIB,
  D.DOCDATE as DOC_DATE,
  cast(D.DOCTYPE as integer) as TYPE,
  D.DOCNO as NDOC,
  sum(DI.ZNAK * (DI.SSUM + DI.SNDSSUM)) as SUM_ZAK,
  sum(DI.ZNAK * DI.SNDSSUM) as SUM_NDS,
  sum(DI.ZNAK * DI.RSUM) as SUM_ROZN,
  cast(null as integer) as NKKM,
  sum(DI.ZNAK * DI.DISCSUM) as SUM_SK,
  D.INVOICE_DATE as INV_DATE,
  cast(null as integer) as CLIENT_ID,
  cast(null as varchar(200)) as CLIENT
from DOCS D
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE in (1, 11) and D.STATUS = 2
  and D.TOV_STATE = 1 &SDEPS
group by D.DOC_ID, P.PARTNER_ID, P.PARTNER_NAME, D.DOCDATE, D.DOCTYPE, D.DOCNO, D.INVOICE_DATE
union all
select
  cast(null as integer),
  cast(null as varchar(60)),
  D.DOCDATE,
  cast(iif(BL.PAYMENT = 1, 40, 41) as integer),
  cast(null as varchar(20)),
  -sum(DI.SSUM + DI.SNDSSUM),
  -sum(DI.SNDSSUM),
  -sum(DI.RSUM),
  KS.KKM_ID,
  -sum(DI.DISCSUM),
  cast(null as date),
  cast(null as integer),
  cast(null as varchar(200))
from DOCS D
  join BILLS BL on BL.DOC_ID = D.DOC_ID
  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 40 and D.SUBTYPE in (40, 41, 42)
  and D.STATUS = 2 and D.TOV_STATE = 1 and BL.PAYMENT in (1, 2) &SDEPS &SKKM_EXCLUDE
group by D.DOCDATE, BL.PAYMENT, KS.KKM_ID
union all
select
  cast(null as integer),
  cast(null as varchar(60)),
  D.DOCDATE,
  cast(16 as integer),
  cast(null as varchar(20)),
  sum(-DI.SSUM - DI.SNDSSUM),
  sum(-DI.SNDSSUM),
  sum(-DI.RSUM),
  cast(null as integer),
  sum(-DI.DISCSUM),
  cast(null as date),
  cast(P.PARTNER_ID as integer),
  cast(coalesce(P.FULL_NAME, P.PARTNER_NAME) as varchar(200))
from DOCS D
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 16 and D.STATUS = 2
  and D.TOV_STATE = 1 &SDEPS
group by D.DOCDATE, P.PARTNER_ID, P.FULL_NAME, P.PARTNER_NAME
) R
order by R.TYPE, R.DOC_DATE, R.NKKM, R.DISTRIBID, R.NDOC, R.CLIENT_ID)SQL";

class TdmBuhDunmar final : public TDbfCopyExporter {
public:
    TdmBuhDunmar() : TDbfCopyExporter(TColumnCopy::All) {}
    std::string OutFileName() const override { return "Dunmar.dbf"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase4, false,
            "DISTRIBID N(9), DISTRIB C(100), DOC_DATE D, TYPE N(9), NDOC C(60), SUM_ZAK N(8,2), SUM_NDS N(8,2), "
            "SUM_ROZN N(8,2), NKKM N(9), ID N(9), UZEL_ID N(9), SUM_SK N(8,2), INV_DATE D, CLIENT_ID N(9), "
            "CLIENT C(200)");
        return def;
    }
    void FillRecord(TIBCQueryEx& q, TDbfTable& t) override {
        t.SetValue("ID", Value(int64_t{FSysId}));
        t.SetValue("UZEL_ID", Value(int64_t{FAptID}));
        copier_.Copy(q, t);
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhDunmar() { return std::make_unique<TdmBuhDunmar>(); }

}  // namespace lgx
