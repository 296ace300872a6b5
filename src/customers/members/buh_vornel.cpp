// TdmBuhVornel (export code 11): one dBase III table (Windows-1251) named by
// today's date ("yyyymmdd.dbf"), one record per goods line:
//   supplier receipts, returns and wholesale (1, 11, 16) counted in a current
//   goods report; write-offs (20 but 301 and 319); sale receipts not annulled
//   and return receipts (40/40, 40/42); repricing (2, 12); transfers (3, 13);
//   inventories (19, the counted difference, a shortage negative).
//   P001 number  P002 date  P003/P004 partner and INN  P005/P006 department and its code
//   P007/P008 goods and code  P009 manufacturer  P010 unit  P011 operation
//   P012 purchase price  P013 quantity  P014 purchase sum  P015 purchase VAT
//   P016 retail sum  P017 the other side of a transfer: the retail sum of the
//   same goods in the receiving (for 13) or sending (for 3) document
//   P018 discount  P019 VAT rate  P020/P021 invoice  P022 series  P023 expiry
//   P024 made  P025 comment
// A transfer whose other side is missing stops the export after its record.
#include "customers/dbf_copy_exporter.h"
#include "customers/members/members.h"
#include "infra/errors.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  D.DOCNO as P001,
  D.DOCDATE as P002,
  P.PARTNER_NAME as P003,
  P.INN as P004,
  DEP.DEP_NAME as P005,
  PD.BUH_CODE as P006,
  MED.MED_NAME as P007,
  cast(MED.MED_ID as varchar(20)) as P008,
  V.VENDOR_NAME as P009,
  U.UNIT_NAME as P010,
  cast(case
    when D.DOCTYPE = 1 then 'Поступление'
    when D.DOCTYPE = 11 then 'ВозвратПоставщику'
    when D.DOCTYPE = 16 then 'РеализацияТиУ'
    when D.DOCTYPE = 20 then 'СписаниеТиУ'
    when D.DOCTYPE = 40 and D.SUBTYPE = 42 then 'ВозвратОтПокупателя'
    when D.DOCTYPE = 40 then 'РозничнаяПродажа'
    when D.DOCTYPE = 2 then 'ПереоценкаПриход'
    when D.DOCTYPE = 12 then 'ПереоценкаРасход'
    when D.DOCTYPE = 3 then 'ПеремещениеТиУПриход'
    when D.DOCTYPE = 13 then 'ПеремещениеТиУРасход'
    else 'Инвентаризация' end as varchar(20)) as P011,
  I.SPRICE as P012,
  iif(D.DOCTYPE = 19, (DI.QTTY - coalesce(ST.QTTY, 0)) / cast(I.DIVISOR as numeric(18,3)), DI.ZNAK * DI.FLOATQTTY) as P013,
  iif(D.DOCTYPE = 19, round((DI.QTTY - coalesce(ST.QTTY, 0)) * I.SPRICE / cast(I.DIVISOR as numeric(18,4)), 2), DI.ZNAK * DI.SSUM) as P014,
  iif(D.DOCTYPE = 19, round((DI.QTTY - coalesce(ST.QTTY, 0)) * I.SNDSSUME / cast(I.DIVISOR as numeric(18,4)), 2), DI.ZNAK * DI.SNDSSUM) as P015,
  iif(D.DOCTYPE = 19, round((DI.QTTY - coalesce(ST.QTTY, 0)) * I.RPRICE / cast(I.DIVISOR as numeric(18,4)), 2), DI.ZNAK * DI.RSUM) as P016,
  iif(D.DOCTYPE = 3,
      (select sum(-X.RSUM) from DOCITEM X where X.DOC_ID = D.REF_ID and X.IID = DI.IID),
      iif(D.DOCTYPE = 13,
          (select sum(X.RSUM) from DOCS CD join DOCITEM X on X.DOC_ID = CD.DOC_ID
           where CD.REF_ID = D.DOC_ID and CD.DOCTYPE = 3 and CD.STATUS = 2 and X.IID = DI.IID),
          null)) as P017,
  iif(D.DOCTYPE = 19, 0, DI.ZNAK * DI.DISCSUM) as P018,
  cast(DI.NDS as integer) as P019,
  D.INVOICE_NUM as P020,
  D.INVOICE_DATE as P021,
  I.SERIA as P022,
  I.VALID_DATE as P023,
  I.MADEDATE as P024,
  DO.COMMENT as P025
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join PARTNERS PD on PD.PARTNER_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join UNITS U on U.UNIT_ID = MED.UNIT_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join DOCOPTIONS DO on DO.DOC_ID = D.DOC_ID
  left join INVENTSTOCK ST on ST.DOC_ID = DI.DOC_ID and ST.IID = DI.IID and D.DOCTYPE = 19
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
  and ((D.DOCTYPE in (1, 11, 16) and D.TOV_STATE = 1)
       or (D.DOCTYPE = 20 and D.SUBTYPE is distinct from 301 and D.SUBTYPE is distinct from 319)
       or (D.DOCTYPE = 40 and D.SUBTYPE = 42)
       or (D.DOCTYPE = 40 and D.SUBTYPE = 40
           and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2))
       or D.DOCTYPE in (2, 12, 3, 13, 19))
  &SDEPS &SMEDKINDS
order by D.DOCDATE, D.DOCTYPE, D.DOC_ID, DI.NUM)SQL";

class TdmBuhVornel final : public TDbfCopyExporter {
public:
    TdmBuhVornel() : TDbfCopyExporter(TColumnCopy::All) {}
    std::string OutFileName() const override { return RunText("yyyymmdd") + ".dbf"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, false,
            "P001 C(20), P002 D, P003 C(100), P004 C(20), P005 C(100), P006 C(20), P007 C(60), P008 C(20), "
            "P009 C(60), P010 C(20), P011 C(20), P012 N(15,2), P013 N(15,3), P014 N(15,2), P015 N(15,2), "
            "P016 N(15,2), P017 N(15,2), P018 N(15,2), P019 N(5), P020 C(20), P021 D, P022 C(20), P023 D, "
            "P024 D, P025 C(100)");
        return def;
    }
    void AfterPost(TIBCQueryEx& q, TDbfTable&) override {
        const std::string op = q.FBN("P011").AsString();
        if ((op == "ПеремещениеТиУПриход" || op == "ПеремещениеТиУРасход") && q.FBN("P017").IsNull())
            throw ELgxError("Не найден документ \"Переброска\" для документа \"Поступление\" №" + q.FBN("P001").AsString());
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhVornel() { return std::make_unique<TdmBuhVornel>(); }

}  // namespace lgx
