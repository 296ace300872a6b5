// SQL pieces shared by the exporters with document sums: goods lines of the
// closed documents of the period, and retail receipts counted by shift.
//
// Goods lines give magnitudes (DOCITEM.ZNAK * amount); an inventory line
// gives the signed difference of counted and recorded quantity (surplus
// positive, shortage negative) at the lot's prices, and lines without a
// difference are left out. Retail receipts are sales and returns (subtypes
// 40 and 42) that were not annulled; their sums are the net sale (a return
// counts negative), and a shift's payment totals cover the same receipts:
// those of the run's period and departments. On purpose also for a shift
// that crosses the period's edge: its totals stay equal to its rows, and
// exports of neighbouring periods never count a receipt twice.
#pragma once

#include <string>
#include <string_view>

namespace lgx::docsums {

// Joins of a goods document's lines; aliases D, DI, I, MED, DEP, P (partner),
// DOP (options), O / CT (wholesale details, contract), PA (the party of a
// receipt), V (vendor), CN (country), IST (recorded stock of an inventory).
inline constexpr std::string_view kGoodsFrom = R"SQL(
from DOCS D
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  left join DOCOPTIONS DOP on DOP.DOC_ID = D.DOC_ID
  left join OPT O on O.DOC_ID = D.DOC_ID
  left join CONTRACTS CT on CT.CONTRACT_ID = O.CONTRACT_ID
  left join PARTIES PA on PA.PART_ID = D.DOC_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join COUNTRY CN on CN.COUNTRY_ID = MED.COUNTRY_ID
  left join INVENTSTOCK IST on IST.DOC_ID = D.DOC_ID and IST.IID = DI.IID
where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
  and (D.DOCTYPE <> 19 or DI.QTTY <> coalesce(IST.QTTY, 0)) &SDEPS &SMEDKINDS)SQL";

// Joins of the retail receipts' lines; aliases D, BL, KS, K (register), DI,
// I, MED, DEP, V, CN.
inline constexpr std::string_view kRetailFrom = R"SQL(
from DOCS D
  join BILLS BL on BL.DOC_ID = D.DOC_ID
  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
  join KKMS K on K.KKM_ID = KS.KKM_ID
  join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  join ITEMS I on I.IID = DI.IID
  join MEDICINE MED on MED.MED_ID = I.MED_ID
  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID
  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left join COUNTRY CN on CN.COUNTRY_ID = MED.COUNTRY_ID
where D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 40 and D.SUBTYPE in (40, 42) and D.STATUS = 2
  and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41
    and A.STATUS = 2) &SDEPS &SMEDKINDS &SKKM_EXCLUDE)SQL";

// The receipts of one shift (parameter SMEN_ID) whose payments the
// document-sum queries total; aliases D, BL, KS.
inline constexpr std::string_view kShiftReceiptsFrom = R"SQL(
from DOCS D
  join BILLS BL on BL.DOC_ID = D.DOC_ID
  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
where BL.SMEN_ID = :SMEN_ID and D.DOCDATE between :B_DATE and :E_DATE and D.DOCTYPE = 40
  and D.SUBTYPE in (40, 42) and D.STATUS = 2
  and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40 and A.SUBTYPE = 41
    and A.STATUS = 2) &SDEPS &SKKM_EXCLUDE)SQL";

// A goods line's amount: DI.ZNAK * lineSum, or for an inventory line the
// quantity difference at unitPrice.
inline std::string LineSum(std::string_view unitPrice, std::string_view lineSum) {
    return "cast(iif(D.DOCTYPE = 19, (DI.QTTY - coalesce(IST.QTTY, 0)) * 1.0000 * " + std::string(unitPrice) +
           " / I.DIVISOR, DI.ZNAK * " + std::string(lineSum) + ") as numeric(18, 2))";
}
// A goods line's quantity in packs.
inline constexpr std::string_view kLineQtty =
    "cast(iif(D.DOCTYPE = 19, (DI.QTTY - coalesce(IST.QTTY, 0)) * 1.000 / I.DIVISOR, DI.ZNAK * DI.FLOATQTTY) "
    "as numeric(18, 3))";
// Unit price with VAT contained in the retail price.
inline constexpr std::string_view kRetailVatUnit = "I.RPRICE * DI.NDS / (100 + DI.NDS)";
// A payment total of the shift's receipts, a return counted negative.
inline std::string ShiftPay(std::string_view column) {
    return "cast(coalesce(sum(iif(D.SUBTYPE = 42, -BL." + std::string(column) + ", BL." + std::string(column) +
           ")), 0) as numeric(18, 2))";
}

}  // namespace lgx::docsums
