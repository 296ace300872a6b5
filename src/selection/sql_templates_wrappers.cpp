// Wrapper templates around a base sub-query, and the fragments the item and
// invoice steps put into them.
#include "selection/sql_templates.h"

namespace lgx::sqltpl {

// Item lines of the row's own document.
const std::string_view qrTO_Doc_Meds = R"SQL(select TOVD.*, DI.DOC_ID as IDOC_ID, &DOCTOTAL DI.NUM as INUM, MED.MED_ID, MED.MED_NAME,
  TK.TK_NAME, MK.KIND_NAME, V.VENDOR_ID, V.VENDOR_NAME, C.COUNTRY_ID, C.COUNTRY_NAME, U.UNIT_ID, U.UNIT_NAME,
  DI.IID, I.VALID_DATE, I.GTD, I.SERIA, coalesce(I.IVBARCODE, MED.VBARCODE) as VENDOR_BARCODE,
  IPRT.DOCNO as MED_SUP_DOCNO, IPRT.DOCDATE as MED_SUP_DOCDATE, IPRT.INVOICE_NUM as MED_SUP_INVNO,
  IPRT.INVOICE_DATE as MED_SUP_INVDATE, IPRTN.PARTNER_NAME as MED_SUP_SUPNAME, IPRTN.INN as MED_SUP_SUPINN,
  I.SPRICE as MED_SPRICE, I.SALLPRICE as MED_SALLPRICE, I.RPRICE as MED_RPRICE, DI.NDS,
  DI.ZNAK*DI.FLOATQTTY as MED_FLOATQTTY, DI.ZNAK*DI.SSUM as MED_SSUM, DI.ZNAK*DI.SALLSUM as MED_SALLSUM,
  DI.ZNAK*DI.RSUM as MED_RSUM, DI.ZNAK*DI.DISCSUM as MED_DISCSUM, DI.ZNAK*DI.ASUM as MED_ASUM,
  DI.ZNAK*DI.NDSSUM as MED_NDSSUM, DI.ZNAK*DI.SNDSSUM as MED_SNDSSUM,
  cast(null as numeric(15,2)) as MED_NAL_PAY_SUM, cast(null as numeric(15,2)) as MED_BNAL_PAY_SUM,
  cast(null as numeric(15,2)) as MED_AVANS_PAY_SUM &EXTDIC &REF_SELECT
from (&MAIN) TOVD
  inner join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join MEDICINE MED on MED.MED_ID = I.MED_ID
  inner join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  inner join COUNTRY C on C.COUNTRY_ID = MED.COUNTRY_ID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID
  inner join PARTNERS IPRTN on IPRTN.PARTNER_ID=IPRT.PARTNER_ID
  left outer join UNITS U on U.UNIT_ID=MED.UNIT_ID
  left outer join TRADEKIND TK on TK.TK_ID=MED.TK_ID
  left outer join MEDKIND MK on MK.KIND_ID=MED.KIND_ID &EXTDIC_FROM &REF_FROM
where 1=1 &REF_WHERE)SQL";

// The same, keeping rows whose document has no lines (advance receipts).
const std::string_view qrTO_EDoc_Meds = R"SQL(select TOVD.*, DI.DOC_ID as IDOC_ID, &DOCTOTAL DI.NUM as INUM, MED.MED_ID, MED.MED_NAME,
  TK.TK_NAME, MK.KIND_NAME, V.VENDOR_ID, V.VENDOR_NAME, C.COUNTRY_ID, C.COUNTRY_NAME, U.UNIT_ID, U.UNIT_NAME,
  DI.IID, I.VALID_DATE, I.GTD, I.SERIA, coalesce(I.IVBARCODE, MED.VBARCODE) as VENDOR_BARCODE,
  IPRT.DOCNO as MED_SUP_DOCNO, IPRT.DOCDATE as MED_SUP_DOCDATE, IPRT.INVOICE_NUM as MED_SUP_INVNO,
  IPRT.INVOICE_DATE as MED_SUP_INVDATE, IPRTN.PARTNER_NAME as MED_SUP_SUPNAME, IPRTN.INN as MED_SUP_SUPINN,
  I.SPRICE as MED_SPRICE, I.SALLPRICE as MED_SALLPRICE, I.RPRICE as MED_RPRICE, DI.NDS,
  DI.ZNAK*DI.FLOATQTTY as MED_FLOATQTTY, DI.ZNAK*DI.SSUM as MED_SSUM, DI.ZNAK*DI.SALLSUM as MED_SALLSUM,
  DI.ZNAK*DI.RSUM as MED_RSUM, DI.ZNAK*DI.DISCSUM as MED_DISCSUM, DI.ZNAK*DI.ASUM as MED_ASUM,
  DI.ZNAK*DI.NDSSUM as MED_NDSSUM, DI.ZNAK*DI.SNDSSUM as MED_SNDSSUM,
  cast(null as numeric(15,2)) as MED_NAL_PAY_SUM, cast(null as numeric(15,2)) as MED_BNAL_PAY_SUM,
  cast(null as numeric(15,2)) as MED_AVANS_PAY_SUM &REF_SELECT_EMPTY
from (&MAIN) TOVD
  left outer join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID
  left outer join ITEMS I on I.IID = DI.IID
  left outer join MEDICINE MED on MED.MED_ID = I.MED_ID
  left outer join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  left outer join COUNTRY C on C.COUNTRY_ID = MED.COUNTRY_ID
  left outer join PARTIES IPRT on IPRT.PART_iD=I.PART_ID
  left outer join PARTNERS IPRTN on IPRTN.PARTNER_ID=IPRT.PARTNER_ID
  left outer join UNITS U on U.UNIT_ID=MED.UNIT_ID
  left outer join TRADEKIND TK on TK.TK_ID=MED.TK_ID
  left outer join MEDKIND MK on MK.KIND_ID=MED.KIND_ID &REF_FROM
where 1=1 &REF_WHERE)SQL";

// Item lines of the day's sale receipts (subtype 40) not annulled by a subtype-41 document.
const std::string_view qrTO_Bill_Meds = R"SQL(select TOVD.*, DI.DOC_ID as IDOC_ID, &DOCTOTAL DI.NUM as INUM, MED.MED_ID, MED.MED_NAME,
  TK.TK_NAME, MK.KIND_NAME, V.VENDOR_ID, V.VENDOR_NAME, C.COUNTRY_ID, C.COUNTRY_NAME, U.UNIT_ID, U.UNIT_NAME,
  DI.IID, I.VALID_DATE, I.GTD, I.SERIA, coalesce(I.IVBARCODE, MED.VBARCODE) as VENDOR_BARCODE,
  IPRT.DOCNO as MED_SUP_DOCNO, IPRT.DOCDATE as MED_SUP_DOCDATE, IPRT.INVOICE_NUM as MED_SUP_INVNO,
  IPRT.INVOICE_DATE as MED_SUP_INVDATE, IPRTN.PARTNER_NAME as MED_SUP_SUPNAME, IPRTN.INN as MED_SUP_SUPINN,
  I.SPRICE as MED_SPRICE, I.SALLPRICE as MED_SALLPRICE, I.RPRICE as MED_RPRICE, DI.NDS,
  DI.ZNAK*DI.FLOATQTTY as MED_FLOATQTTY, DI.ZNAK*DI.SSUM as MED_SSUM, DI.ZNAK*DI.SALLSUM as MED_SALLSUM,
  DI.ZNAK*DI.RSUM as MED_RSUM, DI.ZNAK*DI.DISCSUM as MED_DISCSUM, DI.ZNAK*DI.ASUM as MED_ASUM,
  DI.ZNAK*DI.NDSSUM as MED_NDSSUM, DI.ZNAK*DI.SNDSSUM as MED_SNDSSUM,
  BL.CACHE_PAY as MED_NAL_PAY_SUM, BL.E_PAY as MED_BNAL_PAY_SUM, BL.AVANS_PAY as MED_AVANS_PAY_SUM &REF_SELECT_EMPTY
from (&MAIN) TOVD
  inner join DOCS D on D.DOCDATE = TOVD.DOCDATE and (D.DEP_ID=TOVD.DEP_ID)
    and (D.DOCTYPE = 40 and D.SUBTYPE = 40
         and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41))
    and D.STATUS+0=2
  inner join BILLS BL on BL.DOC_ID = D.DOC_ID &BL_PAYMENTSSTR
  INNER JOIN KM_SMEN KS on KS.SMEN_ID=BL.SMEN_ID and KS.KKM_ID=coalesce(TOVD.KKM_ID,KS.KKM_ID)
  inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join MEDICINE MED on MED.MED_ID = I.MED_ID
  inner join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  inner join COUNTRY C on C.COUNTRY_ID = MED.COUNTRY_ID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID
  inner join PARTNERS IPRTN on IPRTN.PARTNER_ID=IPRT.PARTNER_ID
  left outer join UNITS U on U.UNIT_ID=MED.UNIT_ID
  left outer join TRADEKIND TK on TK.TK_ID=MED.TK_ID
  left outer join MEDKIND MK on MK.KIND_ID=MED.KIND_ID)SQL";

// Item lines of the day's return receipts (subtype 42).
const std::string_view qrTO_Bill_Ret_Meds = R"SQL(select TOVD.*, DI.DOC_ID as IDOC_ID, &DOCTOTAL DI.NUM as INUM, MED.MED_ID, MED.MED_NAME,
  TK.TK_NAME, MK.KIND_NAME, V.VENDOR_ID, V.VENDOR_NAME, C.COUNTRY_ID, C.COUNTRY_NAME, U.UNIT_ID, U.UNIT_NAME,
  DI.IID, I.VALID_DATE, I.GTD, I.SERIA, coalesce(I.IVBARCODE, MED.VBARCODE) as VENDOR_BARCODE,
  IPRT.DOCNO as MED_SUP_DOCNO, IPRT.DOCDATE as MED_SUP_DOCDATE, IPRT.INVOICE_NUM as MED_SUP_INVNO,
  IPRT.INVOICE_DATE as MED_SUP_INVDATE, IPRTN.PARTNER_NAME as MED_SUP_SUPNAME, IPRTN.INN as MED_SUP_SUPINN,
  I.SPRICE as MED_SPRICE, I.SALLPRICE as MED_SALLPRICE, I.RPRICE as MED_RPRICE, DI.NDS,
  DI.ZNAK*DI.FLOATQTTY as MED_FLOATQTTY, DI.ZNAK*DI.SSUM as MED_SSUM, DI.ZNAK*DI.SALLSUM as MED_SALLSUM,
  DI.ZNAK*DI.RSUM as MED_RSUM, DI.ZNAK*DI.DISCSUM as MED_DISCSUM, DI.ZNAK*DI.ASUM as MED_ASUM,
  DI.ZNAK*DI.NDSSUM as MED_NDSSUM, DI.ZNAK*DI.SNDSSUM as MED_SNDSSUM,
  BL.CACHE_PAY as MED_NAL_PAY_SUM, BL.E_PAY as MED_BNAL_PAY_SUM, BL.AVANS_PAY as MED_AVANS_PAY_SUM &REF_SELECT_EMPTY
from (&MAIN) TOVD
  inner join DOCS D on D.DOCDATE = TOVD.DOCDATE and (D.DEP_ID=TOVD.DEP_ID)
    and (D.DOCTYPE = 40 and D.SUBTYPE = 42
         and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41))
    and D.STATUS+0=2
  inner join BILLS BL on BL.DOC_ID = D.DOC_ID &BL_PAYMENTSSTR
  INNER JOIN KM_SMEN KS on KS.SMEN_ID=BL.SMEN_ID and KS.KKM_ID=coalesce(TOVD.KKM_ID,KS.KKM_ID)
  inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join MEDICINE MED on MED.MED_ID = I.MED_ID
  inner join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID
  inner join COUNTRY C on C.COUNTRY_ID = MED.COUNTRY_ID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID
  inner join PARTNERS IPRTN on IPRTN.PARTNER_ID=IPRT.PARTNER_ID
  left outer join UNITS U on U.UNIT_ID=MED.UNIT_ID
  left outer join TRADEKIND TK on TK.TK_ID=MED.TK_ID
  left outer join MEDKIND MK on MK.KIND_ID=MED.KIND_ID)SQL";

// Incoming parties of the row's document lines.
const std::string_view qrTO_Doc_Invoice = R"SQL(select Distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID
from (&MAIN) TOVD
  inner join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID &REF_FROM
where 1=1 &REF_WHERE)SQL";

// Gives the row the shape of the other invoice wrappers without reading any document lines. With
// no joins, each TOVD row comes out exactly once and none is lost, so distinct is not needed here,
// whereas in the wrappers above a row whose goods came from parties 15 and 16 comes out twice. The
// cast gives the null a definite type, which lets the column stand in the same position as a real
// PART_ID in a UNION ALL.
const std::string_view qrTO_Empty_Invoice = R"SQL(select TOVD.*, cast(null as BigInt) as INVOICE_DOCID
from (&MAIN) TOVD
where 1=1)SQL";

// Incoming parties of the day's sale receipts.
const std::string_view qrTO_Bill_Invoice = R"SQL(select distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID
from (&MAIN) TOVD
  inner join DOCS D on D.DOCDATE = TOVD.DOCDATE and (D.DEP_ID=TOVD.DEP_ID)
    and (D.DOCTYPE = 40 and D.SUBTYPE = 40
         and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41))
    and D.STATUS+0=2
  inner join BILLS BL on BL.DOC_ID = D.DOC_ID &BL_PAYMENTSSTR
  INNER JOIN KM_SMEN KS on KS.SMEN_ID=BL.SMEN_ID and KS.KKM_ID=coalesce(TOVD.KKM_ID,KS.KKM_ID)
  inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID)SQL";

// Incoming parties of the day's return receipts.
const std::string_view qrTO_Bill_Ret_Invoice = R"SQL(select distinct TOVD.*, IPRT.PART_ID as INVOICE_DOCID
from (&MAIN) TOVD
  inner join DOCS D on D.DOCDATE = TOVD.DOCDATE and (D.DEP_ID=TOVD.DEP_ID)
    and (D.DOCTYPE = 40 and D.SUBTYPE = 42
         and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41))
    and D.STATUS+0=2
  inner join BILLS BL on BL.DOC_ID = D.DOC_ID &BL_PAYMENTSSTR
  INNER JOIN KM_SMEN KS on KS.SMEN_ID=BL.SMEN_ID and KS.KKM_ID=coalesce(TOVD.KKM_ID,KS.KKM_ID)
  inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID)SQL";

// Goods categories of the row's document lines.
const std::string_view qrTO_Doc_Category = R"SQL(select Distinct TOVD.*, IPRT.CAT_ID
from (&MAIN) TOVD
  inner join DOCITEM DI on DI.DOC_ID = TOVD.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID &REF_FROM
where 1=1 &REF_WHERE)SQL";

// The category counterpart of qrTO_Empty_Invoice: one output row per TOVD row, with CAT_ID present
// but null. Its only macro is "&MAIN". There is no "&BL_PAYMENTSSTR" as in qrTO_Bill_Category, and
// no "&REF_FROM" or "&REF_WHERE" as in qrTO_Doc_Category, so code that fills those macros for
// category queries has to allow for their absence. The column name and its place after TOVD.* must
// stay equal to those of the other two category wrappers.
const std::string_view qrTO_Empty_Category = R"SQL(select TOVD.*, cast(null as Smallint) as CAT_ID
from (&MAIN) TOVD
where 1=1)SQL";

// Goods categories of the day's sale receipts.
const std::string_view qrTO_Bill_Category = R"SQL(select distinct TOVD.*, IPRT.CAT_ID
from (&MAIN) TOVD
  inner join DOCS D on D.DOCDATE = TOVD.DOCDATE and (D.DEP_ID=TOVD.DEP_ID)
    and (D.DOCTYPE = 40 and D.SUBTYPE = 40
         and not exists(select D1.REF_ID from DOCS D1 where D1.REF_ID = D.DOC_ID and D1.SUBTYPE = 41))
    and D.STATUS+0=2
  inner join BILLS BL on BL.DOC_ID = D.DOC_ID &BL_PAYMENTSSTR
  INNER JOIN KM_SMEN KS on KS.SMEN_ID=BL.SMEN_ID and KS.KKM_ID=coalesce(TOVD.KKM_ID,KS.KKM_ID)
  inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID
  inner join ITEMS I on I.IID = DI.IID
  inner join PARTIES IPRT on IPRT.PART_iD=I.PART_ID)SQL";

// The pattern for the four select lists: thirteen columns, DOC_ID_REF to MED_SNDSSUM_REF, with the
// same names in the same order in R1, R2, R3 and R4. UNION ALL matches columns by position, so a
// column added, removed or moved in one list has to be changed in all four. The list opens with a
// comma because the wrappers put the macro right after their last column without one. R1 names no
// table alias, so it fits any item wrapper, whether or not a referenced document is joined.
const std::string_view R1 = R"SQL(,cast(null as BIGINT) as DOC_ID_REF,cast(null as varchar(20)) as DOCNO_REF,cast(null as T_PRICE) as MED_SPRICE_REF,cast(null as NUMERIC(18,4)) as MED_SALLPRICE_REF,cast(null as T_PRICE) as MED_RPRICE_REF,cast(null as T_NDS) as NDS_REF,cast(null as INTEGER) as INUM_REF,cast(null as NUMERIC(18,3)) as MED_FLOATQTTY_REF,cast(null as T_SUM) as MED_SSUM_REF,cast(null as NUMERIC(18,4)) as MED_SALLSUM_REF,cast(null as NUMERIC(18,2)) as MED_RSUM_REF,cast(null as T_SUM) as MED_NDSSUM_REF,cast(null as T_SUM) as MED_SNDSSUM_REF)SQL";

// Needs a DOCS row under the alias D. The receipt wrappers join one themselves, and there D is the
// receipt. In the document wrappers D exists only when J2 is put into "&REF_FROM", and there it is
// the row's own document. REF_ID is read straight from D, so the referenced document's number and
// lines are not looked up, and the other twelve columns stay null as in R1.
const std::string_view R2 = R"SQL(,cast(D.REF_ID as BIGINT) as DOC_ID_REF,cast(null as varchar(20)) as DOCNO_REF,cast(null as T_PRICE) as MED_SPRICE_REF,cast(null as NUMERIC(18,4)) as MED_SALLPRICE_REF,cast(null as T_PRICE) as MED_RPRICE_REF,cast(null as T_NDS) as NDS_REF,cast(null as INTEGER) as INUM_REF,cast(null as NUMERIC(18,3)) as MED_FLOATQTTY_REF,cast(null as T_SUM) as MED_SSUM_REF,cast(null as NUMERIC(18,4)) as MED_SALLSUM_REF,cast(null as NUMERIC(18,2)) as MED_RSUM_REF,cast(null as T_SUM) as MED_NDSSUM_REF,cast(null as T_SUM) as MED_SNDSSUM_REF)SQL";

// VAT in the recorded stock's sums: the rate is a percentage.
const std::string_view R3 = R"SQL(,cast(null as BIGINT) as DOC_ID_REF,cast(null as varchar(20)) as DOCNO_REF,cast(null as T_PRICE) as MED_SPRICE_REF,cast(null as NUMERIC(18,4)) as MED_SALLPRICE_REF,cast(null as T_PRICE) as MED_RPRICE_REF,cast(null as T_NDS)  as NDS_REF,cast(null as INTEGER) as INUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR as NUMERIC(18,3))  as MED_FLOATQTTY_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.SPRICE as T_SUM) as MED_SSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.SALLPRICE as NUMERIC(18,4)) as MED_SALLSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.RPRICE as NUMERIC(18,2)) as MED_RSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.RPRICE*DI.NDS/(100+DI.NDS) as T_SUM) as MED_NDSSUM_REF,cast(coalesce(DI_REF.QTTY,0)*1e0/i.DIVISOR*I.SALLPRICE*DI.NDS/(100+DI.NDS) as T_SUM) as MED_SNDSSUM_REF)SQL";

// Belongs with J2, which supplies D_REF, DI_REF and I_REF; with J1 the statement would not
// prepare, because J1 has no D_REF or I_REF. Quantity and sums are multiplied by the referenced
// line's own ZNAK, so a line with ZNAK -1 and FLOATQTTY 2 gives -2, in line with how the wrappers
// sign the MED_ columns. Prices and the VAT rate are taken without a sign. When D.REF_ID is null
// or matches no document, all thirteen columns are null.
const std::string_view R4 = R"SQL(,D_REF.DOC_ID as DOC_ID_REF,D_REF.DOCNO as DOCNO_REF,I_REF.SPRICE as MED_SPRICE_REF,I_REF.SALLPRICE as MED_SALLPRICE_REF,I_REF.RPRICE as MED_RPRICE_REF,DI_REF.NDS as NDS_REF,DI_REF.NUM as INUM_REF,DI_REF.ZNAK*DI_REF.FLOATQTTY as MED_FLOATQTTY_REF,DI_REF.ZNAK*DI_REF.SSUM as MED_SSUM_REF,DI_REF.ZNAK*DI_REF.SALLSUM as MED_SALLSUM_REF,DI_REF.ZNAK*DI_REF.RSUM as MED_RSUM_REF,DI_REF.ZNAK*DI_REF.NDSSUM as MED_NDSSUM_REF,DI_REF.ZNAK*DI_REF.SNDSSUM as MED_SNDSSUM_REF)SQL";

// Belongs with R3. The outer join keeps a document line that has no recorded stock, and R3 turns
// its null QTTY into 0. For QTTY 5 and DIVISOR 10, R3 gives a quantity of 0.5, where the factor
// 1e0 prevents an integer division that would give 0. At RPRICE 110 that makes a sum of 55, and
// with NDS 10 the VAT contained in it is 55*10/110 = 5. The join uses DI, so it has to come after
// the wrapper's DOCITEM join.
const std::string_view J1 = R"SQL( Left outer join INVENTSTOCK DI_REF on DI_REF.DOC_ID=TOVD.DOC_ID and DI_REF.IID=DI.IID)SQL";

// Goes from the row's document to the one it refers to, then to that document's lines and their
// items. Goods are not compared here: a document of 3 lines that refers to one of 4 lines gives
// 3*4 = 12 rows unless "&REF_WHERE" narrows them. The three outer joins keep lines whose document
// refers to nothing, but a plain condition on DI_REF or I_REF in the where clause drops those rows
// again, since a comparison with null is not true. The alias D would clash with the one in the
// receipt wrappers, which have no "&REF_FROM".
const std::string_view J2 = R"SQL( Inner join DOCS D on D.DOC_ID=TOVD.DOC_ID Left outer join DOCS D_REF on D_REF.DOC_ID=D.REF_ID Left outer join DOCITEM DI_REF on Di_REF.DOC_ID=D_REF.DOC_ID Left outer join ITEMS I_REF on I_REF.IID=DI_REF.IID)SQL";

// qrTO_Doc_Meds places "&EXTDIC" before "&REF_SELECT", so there EXT_CODE stands between
// MED_AVANS_PAY_SUM and DOC_ID_REF. The other item wrappers have no "&EXTDIC" and offer only
// "&REF_SELECT_EMPTY". To keep the positions equal in a union, this column therefore has to come
// first in that macro, ahead of the reference list. The comma in front and the space at the end
// let it be joined to both neighbours.
const std::string_view EXT_CODE_NULL = R"SQL(, cast(null as varchar(30)) as EXT_CODE )SQL";

// Uses IPRTN and MED, both joined earlier in qrTO_Doc_Meds, the one wrapper with "&EXTDIC_FROM".
// The code is looked up by the supplier's CODETYPE together with the goods id. Without a match, or
// with a null CODETYPE, the item line stays and EXT_CODE is null. Two dictionary rows for the same
// CODETYPE and MED_ID would double the item line and with it its sums. The trailing space
// separates the join from whatever "&REF_FROM" adds next.
const std::string_view EXTDIC_FROM = R"SQL(left outer join EXT_MEDICINE EM on EM.CODETYPE=IPRTN.CODETYPE and EM.MED_ID=MED.MED_ID )SQL";

// Reads the alias EM, so it can be used only together with EXTDIC_FROM; filling one macro and
// leaving the other empty either breaks the statement or joins the dictionary for nothing. The
// result column has the same name as in EXT_CODE_NULL, so the reader of the result finds the code
// by one name in either case.
const std::string_view EXTDIC = R"SQL(, EM.EXT_CODE )SQL";

// Each entry holds the address of a template variable, not a copy of its text. An address is a
// constant, so the table does not depend on the order in which source files are initialized,
// although the base templates are defined elsewhere. The size 9 is repeated in the header: an
// extra entry does not compile, but a missing one would leave an entry with an empty name and a
// null sql pointer, which a loop over the table would then dereference.
const TNamedTemplate kBaseTemplates[9] = {
    {"qrBase", &qrBase},         {"qrSYM", &qrSYM},           {"qrSaleAvans", &qrSaleAvans},
    {"qrSaleSmen", &qrSaleSmen}, {"qrSalePart", &qrSalePart}, {"qrMovePart", &qrMovePart},
    {"qrSaleCorrect", &qrSaleCorrect}, {"qrInventDiff", &qrInventDiff}, {"qrGiftCards", &qrGiftCards},
};

// Holds whole wrappers only. Each contains "&MAIN", so a loop can put any of the 9 base templates
// into any of these 11, giving 99 combinations. R1-R4, the joins and the EXT_CODE pieces are left
// out because they are not statements on their own. A new wrapper needs its extern declaration in
// the header, an entry here and a larger size in both places; without the extern declaration a
// namespace-level const is visible only inside its own source file.
const TNamedTemplate kWrapperTemplates[11] = {
    {"qrTO_Doc_Meds", &qrTO_Doc_Meds},
    {"qrTO_EDoc_Meds", &qrTO_EDoc_Meds},
    {"qrTO_Bill_Meds", &qrTO_Bill_Meds},
    {"qrTO_Bill_Ret_Meds", &qrTO_Bill_Ret_Meds},
    {"qrTO_Doc_Invoice", &qrTO_Doc_Invoice},
    {"qrTO_Empty_Invoice", &qrTO_Empty_Invoice},
    {"qrTO_Bill_Invoice", &qrTO_Bill_Invoice},
    {"qrTO_Bill_Ret_Invoice", &qrTO_Bill_Ret_Invoice},
    {"qrTO_Doc_Category", &qrTO_Doc_Category},
    {"qrTO_Empty_Category", &qrTO_Empty_Category},
    {"qrTO_Bill_Category", &qrTO_Bill_Category},
};

}  // namespace lgx::sqltpl
