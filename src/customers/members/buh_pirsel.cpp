// TdmBuhPirsel (export code 8): one dBase III table (Windows-1251) "Ledgrix.dbf",
// one record per goods line of supplier receipts and returns (1, 11),
// repricing receipts (2), transfers out (13) and sale receipts (40 subtype 40)
// that were not annulled, with the goods' certificates, series, dates and the
// vital-drug mark. Quantities and sums are magnitudes; TYPE_DOC tells the
// kind: "П" receipt, "В" return, "Ц" repricing, "Т" transfer, "Р" retail sale.
//   PRICE purchase price without VAT   SUMMA / SUMMA_NDS purchase sum without / with VAT
//   PRICEROZ retail price, SUMAROZ retail sum, PRICEROZOL the retail price before repricing
//   SUMADOC the document's purchase sum with VAT; MARGIN the lot's mark-up in percent
//   PV 1 for a vital drug, REESTR its registered price, PRICEENTND the manufacturer's price
//   INC_NDS 1 when the supplier's prices include VAT; CASH 1 for a sale paid in cash
//   NUM_PLACE the cash register's factory number, NUM_PLACEN the department
#include "customers/dbf_copy_exporter.h"
#include "customers/members/members.h"

namespace lgx {

namespace {

const std::string_view kSql = R"SQL(select
  cast(case D.DOCTYPE when 1 then 'П' when 11 then 'В' when 2 then 'Ц' when 13 then 'Т' else 'Р' end as varchar(1)) as TYPE_DOC,
  coalesce(D.DOCNO, '') as NUM_DOC,
  D.DOCDATE as DATE_DOC,
  P.INN as INN_POST,
  P.PARTNER_NAME as NAME_POST,
  cast(MED.MED_ID as varchar(20)) as CODE,
  MED.MED_NAME as GOOD,
  V.VENDOR_NAME as ENTERP,
  V.INN as CODEENTERP,
  C.COUNTRY_NAME as COUNTRY,
  C.CODE as CODECOUNTR,
  DI.ZNAK * DI.FLOATQTTY as QUANT,
  cast(DI.NDS as integer) as NDS,
  I.SPRICE as PRICE,
  I.FACT_RATE as MARGIN,
  I.RPRICE as PRICEROZ,
  DI.ZNAK * DI.SSUM as SUMMA,
  DI.ZNAK * (DI.SSUM + DI.SNDSSUM) as SUMMA_NDS,
  DI.ZNAK * DI.RSUM as SUMAROZ,
  cast(coalesce(DO.PNDS, 0) as integer) as INC_NDS,
  sum(DI.ZNAK * (DI.SSUM + DI.SNDSSUM)) over (partition by D.DOC_ID) as SUMADOC,
  I.SERT_NUM as SERT,
  I.SERT_WHO as SERTWHO,
  I.SERT_DATE as SERTDATE,
  I.SERT_DATEB as SERTDATEB,
  I.SERT_WHO as SERT_HOLD,
  I.GTD as GTD,
  I.SERIA as SERIAL,
  I.VALID_DATE as DATEB,
  cast(MED.ISGV as integer) as PV,
  I.REGPRICE as REESTR,
  coalesce(I.IVBARCODE, MED.VBARCODE) as EAN13,
  PT.FACTURA_NUM as NUM_SF,
  PT.FACTURA_DATE as DATE_SF,
  D.INVOICE_NUM as NUMINDOC,
  D.INVOICE_DATE as DATINDOC,
  P.CONTRACTNO as NUM_DOG,
  P.CONTRACTDATE as DATE_DOG,
  MED.MNN as MNN,
  OI.RPRICE as PRICEROZOL,
  I.VPRICE as PRICEENTND,
  K.KKM_NUM as NUM_PLACE,
  cast(iif(BL.PAYMENT = 1, 1, iif(BL.PAYMENT is null, null, 0)) as integer) as CASH,
  DEP.DEP_NAME as NUM_PLACEN
from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join COUNTRY C on C.COUNTRY_ID = coalesce(MED.COUNTRY_ID, V.COUNTRY_ID)
  left join ITEMS OI on OI.IID = DI.OLD_IID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join PARTIES PT on PT.PART_ID = I.PART_ID
  left join DOCOPTIONS DO on DO.DOC_ID = D.DOC_ID
  left join BILLS BL on BL.DOC_ID = D.DOC_ID
  left join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
  left join KKMS K on K.KKM_ID = KS.KKM_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
  and (D.DOCTYPE in (1, 11, 2, 13)
       or (D.DOCTYPE = 40 and D.SUBTYPE = 40
           and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2)))
  and (BL.DOC_ID is null or (1 = 1 &SKKM_EXCLUDE))
  &SDEPS &SMEDKINDS
order by D.DOCDATE, D.DOCTYPE, D.DOC_ID, DI.NUM)SQL";

class TdmBuhPirsel final : public TDbfCopyExporter {
public:
    TdmBuhPirsel() : TDbfCopyExporter(TColumnCopy::All) {}
    std::string OutFileName() const override { return "Ledgrix.dbf"; }

protected:
    std::string_view SqlText() const override { return kSql; }
    const TDbfTableDef& TableDef() const override {
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, false,
            "TYPE_DOC C(1), NUM_DOC C(50), DATE_DOC D, INN_POST C(12), NAME_POST C(100), CODE C(20), GOOD C(100), "
            "ENTERP C(100), CODEENTERP C(50), COUNTRY C(50), CODECOUNTR C(50), QUANT N(12,3), NDS N(2), "
            "PRICE N(15,2), MARGIN N(12,4), PRICEROZ N(15,2), SUMMA N(15,2), SUMMA_NDS N(15,2), SUMAROZ N(15,2), "
            "INC_NDS N(1), SUMADOC N(15,2), SERT C(200), SERTWHO C(100), SERTDATE D, SERTDATEB D, SERT_HOLD C(100), "
            "GTD C(100), SERIAL C(50), DATEB D, PV N(1), DATEPV D, REESTR N(15,2), DATER D, EAN13 C(13), "
            "NUM_SF C(50), DATE_SF D, NUMINDOC C(100), DATINDOC D, NUM_DOG C(50), DATE_DOG D, MNN C(100), "
            "PRICEROZOL N(15,2), PRICEENT N(4,2), PRICEENTND N(15,2), NUM_PLACE C(50), CASH N(1), NUM_PLACEN C(50)");
        return def;
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhPirsel() { return std::make_unique<TdmBuhPirsel>(); }

}  // namespace lgx
