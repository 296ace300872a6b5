#include "customers/members/sintar_documents.h"

namespace lgx {

std::string_view SintarDocTypeColumn() {
    return R"SQL(  cast(case
    when D.DOCTYPE = 40 and D.SUBTYPE = 47 then 95
    when D.DOCTYPE = 40 and D.SUBTYPE = 48 then 96
    when D.DOCTYPE = 40 and D.SUBTYPE = 40 then 97
    when D.DOCTYPE = 40 and D.SUBTYPE = 42 then 98
    when D.DOCTYPE = 20 and D.SUBTYPE = 310 then 99
    else D.DOCTYPE end as integer) as DOCTYPE)SQL";
}

std::string_view SintarDocumentsFrom() {
    // The cash register exclusion concerns receipts only; a receipt without
    // a payment record has no register and stays. Return receipts are those
    // refunded in cash (payment kind 1): a refund to a card, or one without a
    // payment record, is not a cash return.
    return R"SQL(from DOCS D
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join PARTIES PA on D.DOCTYPE = 1 and PA.PART_ID = D.DOC_ID
  left join OPT OP on OP.DOC_ID = D.DOC_ID
  left join CONTRACTS CT on CT.CONTRACT_ID = OP.CONTRACT_ID
  left join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID
  left join BILLS B on B.DOC_ID = D.DOC_ID
  left join KM_SMEN KS on KS.SMEN_ID = B.SMEN_ID
  left join KKMS K on K.KKM_ID = KS.KKM_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
  and (D.DOCTYPE in (1, 11, 3, 13, 16)
    or D.DOCTYPE = 20 and coalesce(D.SUBTYPE, 0) <> 319
    or D.DOCTYPE = 40 and D.SUBTYPE in (47, 48)
    or D.DOCTYPE = 40 and D.SUBTYPE = 42 and B.PAYMENT = 1
    or D.DOCTYPE = 40 and D.SUBTYPE = 40 and not exists (select 1 from DOCS A
      where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2))
  and (D.DOCTYPE <> 40 or KS.KKM_ID is null or 1 = 1 &SKKM_EXCLUDE) &SDEPS &SMEDKINDS
order by D.DOCDATE, D.DOC_ID, DI.NUM)SQL";
}

}  // namespace lgx
