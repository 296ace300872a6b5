// TdmBuhTavor (export code 5): one dBase III table (code page 866), named by the
// day of the period's start and its end ("dd" + "ddmmyy"), one record per
// document with its sums split by the VAT rates 0, 10 and 18:
//   goods documents 1, 11, 2, 12, 3, 13 and write-offs (20, partial inventories
//   319 left out) with the lines' sums as magnitudes; inventories (19) with the
//   value of the counted difference (a shortage negative); and the sale
//   receipts of payment kinds 0, 1 and 2 summed per day, register and kind, the
//   returns and annulments netted.
// Every column is set from its text form. Supplier documents (1, 11, 16) need
// the partner's INN and KPP: a row without one stops the export before its
// record is appended.
//   SUP_PRICE/SSUM*  purchase without VAT   SUP_NDS, NDS10, NDS18  purchase VAT
//   RETAIL_PR/RSUM*  retail                 RATE_APT/RATESUM*      margin
//   ASUM*/ASSUM0     after discount         DISC*                  discount
//   NDSSUM*          VAT in the retail sum  NPSUM                  sales tax (none: 0)
#include "customers/dbf_copy_exporter.h"
#include "customers/members/members.h"
#include "infra/errors.h"

namespace lgx {

namespace {

// Sums of one line as magnitudes (X = the line's multiplier), in column order.
#define TAVOR_SUMS(X)                                                                                      \
    "  sum(" X " * DI.SSUM) as SUP_PRICE,\n"                                                               \
    "  sum(" X " * DI.SNDSSUM) as SUP_NDS,\n"                                                              \
    "  sum(" X " * iif(DI.NDS = 10, DI.SNDSSUM, 0)) as NDS10,\n"                                           \
    "  sum(" X " * iif(DI.NDS = 18, DI.SNDSSUM, 0)) as NDS18,\n"                                           \
    "  sum(" X " * (DI.ASUM - DI.SSUM - DI.SNDSSUM)) as RATE_APT,\n"                                       \
    "  sum(" X " * DI.RSUM) as RETAIL_PR,\n"                                                               \
    "  sum(" X " * (DI.SSUM + DI.SNDSSUM)) as SPRICE_NDS,\n"                                               \
    "  cast(0 as numeric(15,2)) as NPSUM,\n"                                                               \
    "  sum(" X " * DI.DISCSUM) as DISC,\n"

// Margin and retail sum, each split by VAT rate. A line lands in the one column whose rate equals
// its NDS and adds 0 to the other two, so a line with a null or different rate counts in RATE_APT
// and RETAIL_PR but in no split. With ZNAK -1, NDS 10, ASUM -120, SSUM -90 and SNDSSUM -9,
// RATESUM10 gets -1 * (-120 + 90 + 9) = 21. X has to be a string literal, since it is joined to
// its neighbours by literal concatenation. The inventory branch spells out the same six columns by
// hand, so a change here must be repeated there.
#define TAVOR_RATE_SUMS(X)                                                                                 \
    "  sum(" X " * iif(DI.NDS = 0, DI.ASUM - DI.SSUM - DI.SNDSSUM, 0)) as RATESUM0,\n"                     \
    "  sum(" X " * iif(DI.NDS = 10, DI.ASUM - DI.SSUM - DI.SNDSSUM, 0)) as RATESUM10,\n"                   \
    "  sum(" X " * iif(DI.NDS = 18, DI.ASUM - DI.SSUM - DI.SNDSSUM, 0)) as RATESUM18,\n"                   \
    "  sum(" X " * iif(DI.NDS = 0, DI.RSUM, 0)) as RSUM0,\n"                                               \
    "  sum(" X " * iif(DI.NDS = 10, DI.RSUM, 0)) as RSUM10,\n"                                             \
    "  sum(" X " * iif(DI.NDS = 18, DI.RSUM, 0)) as RSUM18,\n"

// Closes the select list, so its last column has no comma and "from" must follow. RSUM is the same
// expression as RETAIL_PR, repeated because the table has both fields. With X = "-1" a sale stored
// as RSUM -500 and a return stored as 200 net to 300; with DI.ZNAK in its place both would count
// as positive and give 700, which is why the sale branch passes a constant.
#define TAVOR_TAIL_SUMS(X)                                                                                 \
    "  sum(" X " * iif(DI.NDS = 0, DI.SSUM, 0)) as SSUM0,\n"                                               \
    "  sum(" X " * iif(DI.NDS = 10, DI.SSUM, 0)) as SSUM10,\n"                                             \
    "  sum(" X " * iif(DI.NDS = 18, DI.SSUM, 0)) as SSUM18,\n"                                             \
    "  sum(" X " * DI.RSUM) as RSUM,\n"                                                                    \
    "  sum(" X " * DI.ASUM) as ASUM,\n"                                                                    \
    "  sum(" X " * iif(DI.NDS = 0, DI.ASUM, 0)) as ASSUM0,\n"                                              \
    "  sum(" X " * iif(DI.NDS = 10, DI.ASUM, 0)) as ASUM10,\n"                                             \
    "  sum(" X " * iif(DI.NDS = 18, DI.ASUM, 0)) as ASUM18,\n"                                             \
    "  sum(" X " * iif(DI.NDS = 0, DI.DISCSUM, 0)) as DISC0,\n"                                            \
    "  sum(" X " * iif(DI.NDS = 10, DI.DISCSUM, 0)) as DISC10,\n"                                          \
    "  sum(" X " * iif(DI.NDS = 18, DI.DISCSUM, 0)) as DISC18,\n"                                          \
    "  sum(" X " * DI.NDSSUM) as NDSSUM,\n"                                                                \
    "  sum(" X " * iif(DI.NDS = 10, DI.NDSSUM, 0)) as NDSSUM10,\n"                                         \
    "  sum(" X " * iif(DI.NDS = 18, DI.NDSSUM, 0)) as NDSSUM18\n"

// The document columns between the sums, for goods documents and inventories.
#define TAVOR_DOC_COLUMNS                                                                                  \
    "  cast(D.DEP_ID as varchar(11)) as DEP_ID,\n"                                                         \
    "  coalesce(TS.LABEL, T.LABEL) as MOVETYPE,\n"                                                         \
    "  cast(D.DOCTYPE as integer) as MOVETYPE_I,\n"                                                        \
    "  P.PARTNER_NAME as DETAIL_NAM,\n"                                                                    \
    "  P.BUH_CODE as KOD_CONTR,\n"

// References of a document. The two KKM columns are typed nulls that hold the places the sale
// branch fills with its register; that branch in turn puts nulls in the places of DOC_ID, the
// partner's data and the contract. FNUM stays null for a document that has no party under its own
// id.
#define TAVOR_DOC_REFS                                                                                     \
    "  cast(D.DOC_ID as varchar(30)) as DOC_ID,\n"                                                         \
    "  cast(null as varchar(10)) as KKM_ID,\n"                                                             \
    "  cast(null as varchar(20)) as KKM_NUM,\n"                                                            \
    "  D.INVOICE_NUM as NAKL_NUM,\n"                                                                       \
    "  P.INN as INN_CONTR,\n"                                                                              \
    "  P.KPP as KPP_CONTR,\n"                                                                              \
    "  PT.FACTURA_NUM as FNUM,\n"                                                                          \
    "  P.CONTRACTNO as CONTRN,\n"                                                                          \
    "  P.CONTRACTDATE as CONTRTD,\n"

// Ends inside the from clause, without a where, because the inventory branch adds its INVENTSTOCK
// join after it. The inner join to DOCITEM leaves out documents without lines, while the left
// joins keep those without a partner or party. TS matches for write-offs only, so MOVETYPE takes
// the subtype's label there and falls back to the type's label elsewhere. PARTIES is joined by the
// document id and not by each lot's party: a factura number per lot would split the document into
// several records.
#define TAVOR_DOC_FROM                                                                                     \
    "from DOCS D\n"                                                                                        \
    "  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID\n"                                                     \
    "  join DOCITEM DI on DI.DOC_ID = D.DOC_ID\n"                                                          \
    "  join ITEMS I on I.IID = DI.IID\n"                                                                   \
    "  join MEDICINE MED on MED.MED_ID = I.MED_ID\n"                                                       \
    "  left join DOCTYPES T on T.DOCTYPE = D.DOCTYPE\n"                                                    \
    "  left join DOCTYPES TS on TS.DOCTYPE = D.SUBTYPE and D.DOCTYPE = 20\n"                               \
    "  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID\n"                                              \
    "  left join PARTIES PT on PT.PART_ID = D.DOC_ID\n"

// Lists each plain column that TAVOR_DOC_COLUMNS and TAVOR_DOC_REFS read, besides the name, date
// and number at the head of the select; a column added there must be added here too or the query
// is rejected. All of them are fixed for one document, which is what keeps it to one record. A
// column that varies by line, such as DI.NDS, would break that.
#define TAVOR_DOC_GROUP                                                                                    \
    "group by D.DOC_ID, DEP.DEP_NAME, D.DOCDATE, D.DOCNO, D.DEP_ID, TS.LABEL, T.LABEL, D.DOCTYPE,\n"       \
    "  P.PARTNER_NAME, P.BUH_CODE, D.INVOICE_NUM, P.INN, P.KPP, PT.FACTURA_NUM, P.CONTRACTNO, P.CONTRACTDATE\n"

// The counted difference of an inventory line in parts, times a price per pack.
#define TAVOR_INV(PRICE) "round((DI.QTTY - coalesce(ST.QTTY, 0)) * " PRICE " / cast(I.DIVISOR as numeric(18,4)), 2)"

// The union matches columns by position and takes their names from the first branch, so all three
// branches must keep the same order. An inventory line with 5 parts counted, 8 recorded, 10 parts
// to a pack and a retail price of 110 gives (5 - 8) * 110 / 10 = -33.00, and at 10 percent VAT -33
// * 10 / 110 = -3.00; a lot without a stock row counts as 0 recorded. "is distinct from" keeps
// write-offs with a null subtype, which "<>" would drop. Payment kinds 0 and 1 share a label but
// stay separate records. DOC_ID sorts as text, "10" before "9".
const std::string_view kSql =
    "select * from (\n"
    // Goods documents and write-offs: the lines' sums as magnitudes.
    "select\n"
    "  DEP.DEP_NAME as DEP_NAME, D.DOCDATE as DOC_DATE, D.DOCNO as DOC_NUM,\n" TAVOR_SUMS("DI.ZNAK")
        TAVOR_DOC_COLUMNS TAVOR_RATE_SUMS("DI.ZNAK") TAVOR_DOC_REFS TAVOR_TAIL_SUMS("DI.ZNAK") TAVOR_DOC_FROM
    "where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2\n"
    "  and (D.DOCTYPE in (1, 11, 2, 12, 3, 13) or (D.DOCTYPE = 20 and D.SUBTYPE is distinct from 319))\n"
    "  &SDEPS &SMEDKINDS\n" TAVOR_DOC_GROUP
    "union all\n"
    // Inventories: the value of the difference between counted and recorded stock.
    "select\n"
    "  DEP.DEP_NAME, D.DOCDATE, D.DOCNO,\n"
    "  sum(" TAVOR_INV("I.SPRICE") "),\n"
    "  sum(" TAVOR_INV("I.SNDSSUME") "),\n"
    "  sum(iif(DI.NDS = 10, " TAVOR_INV("I.SNDSSUME") ", 0)),\n"
    "  sum(iif(DI.NDS = 18, " TAVOR_INV("I.SNDSSUME") ", 0)),\n"
    "  sum(" TAVOR_INV("(I.RPRICE - I.SPRICE - I.SNDSSUME)") "),\n"
    "  sum(" TAVOR_INV("I.RPRICE") "),\n"
    "  sum(" TAVOR_INV("(I.SPRICE + I.SNDSSUME)") "),\n"
    "  cast(0 as numeric(15,2)),\n"
    "  cast(0 as numeric(15,2)),\n" TAVOR_DOC_COLUMNS
    "  sum(iif(DI.NDS = 0, " TAVOR_INV("(I.RPRICE - I.SPRICE - I.SNDSSUME)") ", 0)),\n"
    "  sum(iif(DI.NDS = 10, " TAVOR_INV("(I.RPRICE - I.SPRICE - I.SNDSSUME)") ", 0)),\n"
    "  sum(iif(DI.NDS = 18, " TAVOR_INV("(I.RPRICE - I.SPRICE - I.SNDSSUME)") ", 0)),\n"
    "  sum(iif(DI.NDS = 0, " TAVOR_INV("I.RPRICE") ", 0)),\n"
    "  sum(iif(DI.NDS = 10, " TAVOR_INV("I.RPRICE") ", 0)),\n"
    "  sum(iif(DI.NDS = 18, " TAVOR_INV("I.RPRICE") ", 0)),\n" TAVOR_DOC_REFS
    "  sum(iif(DI.NDS = 0, " TAVOR_INV("I.SPRICE") ", 0)),\n"
    "  sum(iif(DI.NDS = 10, " TAVOR_INV("I.SPRICE") ", 0)),\n"
    "  sum(iif(DI.NDS = 18, " TAVOR_INV("I.SPRICE") ", 0)),\n"
    "  sum(" TAVOR_INV("I.RPRICE") "),\n"
    "  sum(" TAVOR_INV("I.RPRICE") "),\n"
    "  sum(iif(DI.NDS = 0, " TAVOR_INV("I.RPRICE") ", 0)),\n"
    "  sum(iif(DI.NDS = 10, " TAVOR_INV("I.RPRICE") ", 0)),\n"
    "  sum(iif(DI.NDS = 18, " TAVOR_INV("I.RPRICE") ", 0)),\n"
    "  cast(0 as numeric(15,2)), cast(0 as numeric(15,2)), cast(0 as numeric(15,2)),\n"
    "  sum(round(" TAVOR_INV("I.RPRICE") " * DI.NDS / (100 + DI.NDS), 2)),\n"
    "  sum(iif(DI.NDS = 10, round(" TAVOR_INV("I.RPRICE") " * DI.NDS / (100 + DI.NDS), 2), 0)),\n"
    "  sum(iif(DI.NDS = 18, round(" TAVOR_INV("I.RPRICE") " * DI.NDS / (100 + DI.NDS), 2), 0))\n"
    TAVOR_DOC_FROM
    "  left join INVENTSTOCK ST on ST.DOC_ID = DI.DOC_ID and ST.IID = DI.IID\n"
    "where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 19\n"
    "  &SDEPS &SMEDKINDS\n" TAVOR_DOC_GROUP
    "union all\n"
    // Sale receipts per day, register and payment kind; returns and annulments netted.
    "select\n"
    "  DEP.DEP_NAME, D.DOCDATE, cast(null as varchar(20)),\n" TAVOR_SUMS("-1")
    "  cast(D.DEP_ID as varchar(11)),\n"
    "  cast(T.LABEL || iif(BL.PAYMENT = 2, ' (безналичная оплата)', ' (наличная оплата)') as varchar(100)),\n"
    "  cast(40 as integer),\n"
    "  K.KKM_NAME,\n"
    "  cast(null as varchar(10)),\n" TAVOR_RATE_SUMS("-1")
    "  cast(null as varchar(30)),\n"
    "  cast(K.KKM_ID as varchar(10)),\n"
    "  K.KKM_NUM,\n"
    "  cast(null as varchar(20)), cast(null as varchar(20)), cast(null as varchar(20)),\n"
    "  cast(null as varchar(20)), cast(null as varchar(100)), cast(null as date),\n" TAVOR_TAIL_SUMS("-1")
    "from DOCS D\n"
    "  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID\n"
    "  join BILLS BL on BL.DOC_ID = D.DOC_ID\n"
    "  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID\n"
    "  join KKMS K on K.KKM_ID = KS.KKM_ID\n"
    "  join DOCITEM DI on DI.DOC_ID = D.DOC_ID\n"
    "  join ITEMS I on I.IID = DI.IID\n"
    "  join MEDICINE MED on MED.MED_ID = I.MED_ID\n"
    "  left join DOCTYPES T on T.DOCTYPE = 40\n"
    "where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2 and D.DOCTYPE = 40\n"
    "  and D.SUBTYPE in (40, 41, 42) and BL.PAYMENT in (0, 1, 2)\n"
    "  &SDEPS &SMEDKINDS &SKKM_EXCLUDE &KKMID\n"
    "group by DEP.DEP_NAME, D.DOCDATE, D.DEP_ID, T.LABEL, BL.PAYMENT, K.KKM_NAME, K.KKM_ID, K.KKM_NUM\n"
    ") R\n"
    "order by R.DOC_DATE, R.MOVETYPE_I, R.DOC_NUM, R.DOC_ID, R.KKM_ID, R.MOVETYPE";

// Supplies the query, the table layout, the file name and a check of each row to the shared copy
// exporter, and holds no state of its own.
class TdmBuhTavor final : public TDbfCopyExporter {
public:
    // Copying as text lets a column's type differ from its field's: CONTRTD is a date in the query
    // and C(10) in the table.
    TdmBuhTavor() : TDbfCopyExporter(TColumnCopy::AllAsText) {}
    // A period from 1 to 31 March 2024 gives "01310324.dbf", eight characters before the
    // extension. The start's month is not part of the name, so a period from 1 February to 31
    // March gets the same one.
    std::string OutFileName() const override { return StartText("dd") + EndText("ddmmyy") + ".dbf"; }

protected:
    // The view points at a string literal and so stays valid for the whole run. The text still
    // carries its & macros and the :B_DATE and :E_DATE parameters, which must be filled before it
    // is opened.
    std::string_view SqlText() const override { return kSql; }
    const TDbfTableDef& TableDef() const override {
        // Static because the method returns a reference; it is built on the first call and reused.
        // Names and order follow the first branch of the query, so a column added there needs its
        // field here. A dBase field name holds at most 10 characters, which MOVETYPE_I and
        // SPRICE_NDS use up. In N(15,2) the point and a minus sign take places too, so a shortage
        // has room for 11 digits before the point.
        static const TDbfTableDef def = DbfTableDef(
            TDbfVersion::DBase3, true,
            "DEP_NAME C(30), DOC_DATE D, DOC_NUM C(16), SUP_PRICE N(15,2), SUP_NDS N(15,2), NDS10 N(15,2), "
            "NDS18 N(15,2), RATE_APT N(15,2), RETAIL_PR N(15,2), SPRICE_NDS N(15,2), NPSUM N(15,2), DISC N(15,2), "
            "DEP_ID C(11), MOVETYPE C(40), MOVETYPE_I N(7), DETAIL_NAM C(30), KOD_CONTR C(11), RATESUM0 N(15,2), "
            "RATESUM10 N(15,2), RATESUM18 N(15,2), RSUM0 N(15,2), RSUM10 N(15,2), RSUM18 N(15,2), DOC_ID C(30), "
            "KKM_ID C(10), KKM_NUM C(20), NAKL_NUM C(16), INN_CONTR C(16), KPP_CONTR C(10), FNUM C(16), "
            "CONTRN C(10), CONTRTD C(10), SSUM0 N(15,2), SSUM10 N(15,2), SSUM18 N(15,2), RSUM N(15,2), "
            "ASUM N(15,2), ASSUM0 N(15,2), ASUM10 N(15,2), ASUM18 N(15,2), DISC0 N(15,2), DISC10 N(15,2), "
            "DISC18 N(15,2), NDSSUM N(15,2), NDSSUM10 N(16,2), NDSSUM18 N(15,2)");
        return def;
    }
    // Looks at the query's current row and does not move it. The first row that fails throws, so a
    // run reports one partner at a time, the earliest by document date.
    void BeforeAppend(TIBCQueryEx& q) override {
        // The numeric type is tested because MOVETYPE is a label from the database that can
        // change.
        const int64_t type = q.FBN("MOVETYPE_I").AsInteger();
        // The other types must leave here: sale rows carry null in INN_CONTR and KPP_CONTR by
        // construction, and transfers or inventories may have no such partner, so the checks below
        // would stop nearly every export.
        if (type != 1 && type != 11 && type != 16) return;
        // Null here means either that the partner has no INN or that the document has no partner
        // row, since PARTNERS is left joined.
        if (q.FBN("INN_CONTR").IsNull()) throw ELgxError("не указан ИНН контрагента " + q.FBN("DETAIL_NAM").AsString());
        // Reached only when the INN is present, so a partner lacking both is reported for the INN
        // first and for the KPP on the next run.
        if (q.FBN("KPP_CONTR").IsNull()) throw ELgxError("не указан КПП контрагента " + q.FBN("DETAIL_NAM").AsString());
    }
};

#undef TAVOR_SUMS
#undef TAVOR_RATE_SUMS
#undef TAVOR_TAIL_SUMS
#undef TAVOR_DOC_COLUMNS
#undef TAVOR_DOC_REFS
#undef TAVOR_DOC_FROM
#undef TAVOR_DOC_GROUP
#undef TAVOR_INV

}  // namespace

// The class is local to this file, so this function is the one way to create it from outside; each
// call gives the caller a new exporter to own.
std::unique_ptr<TCustomerExporter> CreateBuhTavor() { return std::make_unique<TdmBuhTavor>(); }

}  // namespace lgx
