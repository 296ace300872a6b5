// TdmBuhQuoral (export code 16): one dBase III table (code page 866) named by
// today's date ("yyyymmdd.dbf"), one record per goods line: supplier receipts
// and returns, transfers, wholesale (1, 11, 3, 13, 16), write-offs (20 but the
// partial inventories 319 and the correction returns 310), sale receipts not
// annulled (40), return receipts paid in cash (42), correction returns
// (DOCTYPE 310) and the advance receipts of a shift (40/47 as 95, 40/48 as 96).
// Quantities and sums are magnitudes; only non-null columns are written, so a
// missing value leaves its field blank, numbers included.
//   SSUM/SNDS purchase sum and VAT  RSUM/SNDSR retail sum and its VAT
//   DSCSUM discount  NALSUM/BNALSUM/AVNSSUM the line's cash, card and advance payment
//   SKLAD the department, SKLAD2 the other department of a transfer
//   CONTRNUM/CONTRDT the wholesale contract, DOGNUM/DOGDATE the partner's contract
//   DOCENUM the corrected invoice number, ZKKM the cash register's factory number
#include "customers/dbf_copy_exporter.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  cast(case
    when D.DOCTYPE = 40 and D.SUBTYPE = 47 then 95
    when D.DOCTYPE = 40 and D.SUBTYPE = 48 then 96
    when D.DOCTYPE = 20 and D.SUBTYPE = 310 then 310
    when D.DOCTYPE = 40 then D.SUBTYPE
    else D.DOCTYPE end as integer) as DOCTYPE,
  cast(D.DOC_ID as varchar(20)) as DOCID,
  D.DOCNO as DOCNUM,
  D.DOCDATE as DOCDATE,
  D.INVOICE_NUM as INVNUM,
  D.INVOICE_DATE as INVDATE,
  DO.FIX_INVOICE_NUM as DOCENUM,
  P.INN as CNTRINN,
  P.KPP as CNTRKPP,
  P.PARTNER_NAME as CNTRNAME,
  P.CONTRACTNO as DOGNUM,
  P.CONTRACTDATE as DOGDATE,
  CT.CONTRACTNO as CONTRNUM,
  CT.CONTRACTDATE as CONTRDT,
  DEP.DEP_NAME as SKLAD,
  iif(D.DOCTYPE in (3, 13), P.PARTNER_NAME, null) as SKLAD2,
  cast(DI.NDS as integer) as NDS,
  MED.MED_NAME as PRODNAME,
  MED.MED_ID as PRODID,
  I.SERIA as SNUM,
  I.VALID_DATE as SXP,
  K.KKM_NUM as ZKKM,
  V.VENDOR_NAME as MANUFACT,
  DI.ZNAK * DI.FLOATQTTY as "COUNT",
  DI.ZNAK * DI.SSUM as SSUM,
  DI.ZNAK * DI.SNDSSUM as SNDS,
  DI.ZNAK * DI.RSUM as RSUM,
  DI.ZNAK * DI.NDSSUM as SNDSR,
  DI.ZNAK * DI.DISCSUM as DSCSUM,
  iif(BL.DOC_ID is null, null, DI.AVANS_PAY) as AVNSSUM,
  iif(BL.DOC_ID is null, null, DI.E_PAY) as BNALSUM,
  iif(BL.DOC_ID is null, null, DI.CACHE_PAY) as NALSUM,
  DI.IID as IID
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join DOCOPTIONS DO on DO.DOC_ID = D.DOC_ID
  left join OPT O on O.DOC_ID = D.DOC_ID
  left join CONTRACTS CT on CT.CONTRACT_ID = O.CONTRACT_ID
  left join BILLS BL on BL.DOC_ID = D.DOC_ID
  left join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
  left join KKMS K on K.KKM_ID = KS.KKM_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
  and (D.DOCTYPE in (1, 11, 3, 13, 16)
       or (D.DOCTYPE = 20 and D.SUBTYPE is distinct from 319)
       or (D.DOCTYPE = 40 and D.SUBTYPE = 40
           and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2))
       or (D.DOCTYPE = 40 and D.SUBTYPE = 42 and BL.PAYMENT = 1)
       or (D.DOCTYPE = 40 and D.SUBTYPE in (47, 48)))
  and (BL.DOC_ID is null or (1 = 1 &SKKM_EXCLUDE))
  &SDEPS &SMEDKINDS
order by D.DOCDATE, D.DOC_ID, DI.NUM)SQL";

class TdmBuhQuoral final : public TDbfCopyExporter {
public:
    TdmBuhQuoral() : TDbfCopyExporter(TColumnCopy::VisibleNonNull) {}
    std::string OutFileName() const override { return RunText("yyyymmdd") + ".dbf"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DOCTYPE N(9), DOCID C(20), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), "
            "CNTRINN C(20), CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, CONTRNUM C(30), CONTRDT D, "
            "SKLAD C(60), SKLAD2 C(50), NDS N(5), PRODNAME C(120), PRODID N(15), SNUM C(100), SXP D, ZKKM C(30), "
            "MANUFACT C(150), COUNT N(15,3), SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), SNDSR N(15,2), "
            "DSCSUM N(15,2), AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2), IID N(15)");
        return def;
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhQuoral() { return std::make_unique<TdmBuhQuoral>(); }

}  // namespace lgx
