// The customer members' statements in their plainest form (the reference
// tables joined to every line, the lines grouped last), kept as the oracle
// that the statements the members run select the same rows.
#pragma once

#include <string_view>

namespace lgx::reference_sql {

// Code 21 (TdmNemsar).
inline constexpr std::string_view kNemsar = R"SQL(select
  R.DOCTYPE, R.SDOC_ID, R.SDOCTYPE, R.DOCDATE, R.DEP_NAME, R.DOC_NUM, R.CONTR_NAME, R.CONTR_INN,
  R.MED_NAME, R.UNIT_NAME, R.PRICE, R.NDS, R.SQTTY, R.SNDS, R.NALSUM, R.BNALSUM
from (
  select
    cast(D.DOCTYPE as integer) as DOCTYPE,
    cast(D.DOC_ID as varchar(40)) as SDOC_ID,
    cast(iif(D.DOCTYPE = 1, 'ПТ', 'ВТ') as varchar(2)) as SDOCTYPE,
    D.DOCDATE,
    DP.DEP_NAME,
    D.DOCNO as DOC_NUM,
    P.PARTNER_NAME as CONTR_NAME,
    P.INN as CONTR_INN,
    MED.MED_NAME,
    U.UNIT_NAME,
    I.RPRICE as PRICE,
    cast(DI.NDS as integer) as NDS,
    DI.FLOATQTTY as SQTTY,
    cast(DI.SNDSSUM as numeric(18,4)) as SNDS,
    cast(null as numeric(18,2)) as NALSUM,
    cast(null as numeric(18,2)) as BNALSUM,
    DI.NUM as LINE_NO,
    cast(null as integer) as PAYMENT,
    MED.MED_ID
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
    join ITEMS I on I.IID = DI.IID
    join MEDICINE MED on MED.MED_ID = I.MED_ID
    left join UNITS U on U.UNIT_ID = MED.UNIT_ID
    left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2
    and ((D.DOCTYPE = 1 and D.SUBTYPE is null) or D.DOCTYPE = 11) &SDEPS
  union all
  select
    cast(13 as integer),
    cast(D.DOC_ID as varchar(40)),
    cast('СП' as varchar(2)),
    D.DOCDATE,
    DP.DEP_NAME,
    D.DOCNO,
    P.PARTNER_NAME,
    P.INN,
    MED.MED_NAME,
    U.UNIT_NAME,
    I.RPRICE,
    cast(DI.NDS as integer),
    DI.FLOATQTTY,
    cast(DI.SNDSSUM as numeric(18,2)),
    cast(null as numeric(18,2)),
    cast(null as numeric(18,2)),
    DI.NUM,
    cast(null as integer),
    MED.MED_ID
  from DOCS D
    join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
    join DOCITEM DI on DI.DOC_ID = D.DOC_ID
    join ITEMS I on I.IID = DI.IID
    join MEDICINE MED on MED.MED_ID = I.MED_ID
    left join UNITS U on U.UNIT_ID = MED.UNIT_ID
    left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID
  where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 13 &SDEPS
  union all
  select
    X.DOCTYPE,
    cast(X.DOCTYPE || '_' || X.SDAY || '_' || X.DEP_ID as varchar(40)),
    X.SDOCTYPE,
    X.DOCDATE,
    X.DEP_NAME,
    cast(null as varchar(20)),
    cast(null as varchar(60)),
    cast(null as varchar(20)),
    X.MED_NAME,
    X.UNIT_NAME,
    X.PRICE,
    X.NDS,
    -sum(X.QTTY),
    cast(-sum(X.NDSSUM) as numeric(18,2)),
    sum(sum(X.CASH)) over (partition by X.DOCTYPE, X.SDAY, X.DEP_ID),
    sum(sum(X.NONCASH)) over (partition by X.DOCTYPE, X.SDAY, X.DEP_ID),
    cast(null as integer),
    X.PAYMENT,
    X.MED_ID
  from (
    select
      cast(case BL.PAYMENT when 1 then 98 when 8 then 97 else 99 end as integer) as DOCTYPE,
      cast(case BL.PAYMENT when 1 then 'РН' when 8 then 'РД' else 'РК' end as varchar(2)) as SDOCTYPE,
      cast(BL.PAYMENT as integer) as PAYMENT,
      extract(year from D.DOCDATE) * 10000 + extract(month from D.DOCDATE) * 100
        + extract(day from D.DOCDATE) as SDAY,
      D.DOCDATE, D.DEP_ID, DP.DEP_NAME, MED.MED_ID, MED.MED_NAME, U.UNIT_NAME,
      I.RPRICE as PRICE, cast(DI.NDS as integer) as NDS,
      DI.FLOATQTTY as QTTY, DI.NDSSUM,
      -DI.ZNAK * DI.CACHE_PAY as CASH,
      -DI.ZNAK * (DI.E_PAY + DI.AVANS_PAY) as NONCASH
    from DOCS D
      join DEPARTMENT DP on DP.DEP_ID = D.DEP_ID
      join BILLS BL on BL.DOC_ID = D.DOC_ID
      join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID
      join DOCITEM DI on DI.DOC_ID = D.DOC_ID
      join ITEMS I on I.IID = DI.IID
      join MEDICINE MED on MED.MED_ID = I.MED_ID
      left join UNITS U on U.UNIT_ID = MED.UNIT_ID
    where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 40
      and (D.SUBTYPE = 42
           or (D.SUBTYPE = 40 and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID
                                              and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2)))
      &SDEPS &SKKM_EXCLUDE
  ) X
  group by X.DOCTYPE, X.SDOCTYPE, X.PAYMENT, X.SDAY, X.DOCDATE, X.DEP_ID, X.DEP_NAME, X.MED_ID, X.MED_NAME,
    X.UNIT_NAME, X.PRICE, X.NDS
) R
order by R.DOCTYPE, R.SDOC_ID, R.LINE_NO, R.MED_NAME, R.PRICE, R.NDS, R.UNIT_NAME, R.PAYMENT, R.MED_ID)SQL";

}  // namespace lgx::reference_sql
