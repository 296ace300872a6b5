// TdmBuhTorvil (export code 20): one dBase IV table (code page 866) per host
// document type, named by the type + "_BODIES_ALLINONE_" + the run's start
// time "ddmmyyyyhhnnss" + ".dbf", all from one query sorted by the type and
// the document key:
//
//   DOCTYPE  documents                                  table
//    1  supplier receipts (no subtype)                  PRIHOD
//   11  returns to suppliers                            RETPRIH
//   13  transfers to another department                 TRAPTEKA
//   19  inventory lines with a surplus (goods found)    FNDPART
//   40  sale and return receipts, annulled sales left out  SALES
//
// Every record is one document line (lines of the same lot and VAT rate
// summed) with the document's head: GLKEY its id, OUTNAME its number, PARENT
// the document it refers to, CREATED its date, LSTWRT the day it was closed,
// IDSTATE 3, ROWS its number of lines, and its totals (O* purchase, R* retail,
// "BNDS" without and "SNDS" with VAT). Quantities and sums are sizes: the
// table says the direction. APT_KEY and VNDR_KEY are the accounting codes of
// the department's and the supplier's partner records.
//
// The branches are joined by UNION ALL: a record is one document, lot and VAT
// rate of one type, so no two records can be equal and removing duplicates
// would only sort the whole wide result once more.
#include <algorithm>

#include "customers/dbf_folder_exporter.h"
#include "customers/members/members.h"
#include "customers/union_query.h"
#include "infra/errors.h"
#include "infra/utils.h"

namespace lgx {

namespace {

const std::vector<TUnionColumn> kColumns = {
    {"DOCTYPE", "integer"},
    {"GLKEY", "varchar(25)"},      {"OUTNAME", "varchar(20)"},    {"PARENT", "varchar(25)"},
    {"CREATED", "date"},           {"LSTWRT", "date"},            {"IDSTATE", "integer"},
    {"ROWS", "integer"},           {"COMMENT", "varchar(250)"},
    {"APT_KEY", "varchar(10)"},    {"APT_NAME", "varchar(60)"},   {"VNDR_KEY", "varchar(10)"},
    {"VNDR_NAME", "varchar(250)"}, {"VNDR_INN", "varchar(20)"},   {"OTD_KEY", "varchar(25)"},
    {"OTD_NAME", "varchar(60)"},
    {"OSBNDS", "numeric(18,4)"},   {"OSSNDS", "numeric(18,4)"},   {"RSBNDS", "numeric(18,4)"},
    {"RSSNDS", "numeric(18,4)"},
    {"VNDR_DOC", "varchar(20)"},   {"VNDR_DATE", "date"},         {"PAID_DATE", "date"},
    {"PAID_SUMM", "numeric(18,2)"},
    {"RGLKEY", "varchar(25)"},     {"RNUM", "integer"},           {"RAMOUNT", "numeric(18,3)"},
    {"RAMOUNT1", "numeric(18,3)"}, {"RAMOUNT2", "numeric(18,3)"},
    {"ROSBNDS", "numeric(18,4)"},  {"ROSSNDS", "numeric(18,4)"},  {"RRSBNDS", "numeric(18,4)"},
    {"RRSSNDS", "numeric(18,4)"},
    {"RNOMKEY", "varchar(25)"},    {"RNOMNAME1", "varchar(120)"}, {"RNOMNAME2", "varchar(250)"},
    {"RPRZKEY", "varchar(25)"},    {"RPRZNAME1", "varchar(100)"}, {"RPRZNAME2", "varchar(60)"},
    {"NDS1", "numeric(18,2)"},     {"NDS2", "numeric(18,4)"},
    {"OWNR_KEY", "varchar(25)"},   {"OTHER", "varchar(250)"},     {"USN", "integer"},
    {"CHF_DATE", "date"},          {"CHF_NUM", "varchar(20)"},    {"MARK", "integer"},
    {"RVNDR_DOC", "varchar(20)"},  {"RVNDR_DATE", "date"},        {"PRIHOD", "varchar(25)"},
    {"VNDR1", "varchar(100)"},     {"VNDR2", "date"},             {"VNDR3", "varchar(100)"},
    {"APTK_FROM", "varchar(10)"},  {"APTK_TO", "varchar(10)"},    {"APTN_FROM", "varchar(60)"},
    {"APTN_TO", "varchar(60)"},    {"OTDK_FROM", "varchar(25)"},  {"OTDK_TO", "varchar(25)"},
    {"OTDN_FROM", "varchar(60)"},  {"OTDN_TO", "varchar(60)"},    {"VND_COD", "varchar(10)"},
    {"PRH_DAT1", "date"},          {"PRH_NUM1", "varchar(20)"},   {"PRH_DAT2", "date"},
    {"PRH_NUM2", "varchar(20)"},   {"ARTIKUL", "varchar(15)"},
    {"PRSBNDS1", "numeric(18,4)"}, {"PRSSNDS1", "numeric(18,4)"}, {"PRSBNDS2", "numeric(18,4)"},
    {"PRSSNDS2", "numeric(18,4)"},
    {"KASSAKEY", "varchar(25)"},   {"KASSANAME", "varchar(60)"},  {"SMENANUM1", "varchar(25)"},
    {"SMENANUM2", "varchar(25)"},  {"SMENADATE1", "date"},        {"SMENADATE2", "date"},
    {"KASSIRKEY", "varchar(25)"},  {"KASSIRNAME", "varchar(60)"},
    {"RPRSBNDS1", "numeric(18,4)"}, {"RPRSSNDS1", "numeric(18,4)"}, {"RPRSBNDS2", "numeric(18,4)"},
    {"RPRSSNDS2", "numeric(18,4)"},
    {"PRTTYP", "varchar(25)"},     {"XSUMM1", "numeric(18,4)"},   {"XSUMM2", "numeric(18,4)"},
    {"CODES1", "varchar(250)"},    {"CHDATE", "varchar(8)"},
    {"RSUM8", "numeric(18,4)"},    {"RSUM9", "numeric(18,4)"},    {"RSUM10", "numeric(18,4)"},
    {"RSUM11", "numeric(18,4)"},   {"RSUM12", "numeric(18,4)"},   {"PAYM", "integer"},
};

using TValues = std::vector<std::pair<std::string_view, std::string>>;

// The lines of the type's closed documents of the period and the run's
// departments, one per document, lot and VAT rate, amounts as sizes, with the
// document's number of lines and totals (DOC_*).
std::string Lines(std::string_view filter, std::string_view joins = {}) {
    return "from (select DI.DOC_ID, DI.IID, DI.NDS, min(DI.NUM) as NUM,\n"
           "    sum(DI.ZNAK * DI.FLOATQTTY) as QTY, sum(DI.ZNAK * DI.QTTY) as PARTS,\n"
           "    sum(DI.ZNAK * DI.SSUM) as SSUM, sum(DI.ZNAK * DI.SNDSSUM) as SNDSSUM,\n"
           "    sum(DI.ZNAK * DI.RSUM) as RSUM, sum(DI.ZNAK * DI.DISCSUM) as DISCSUM,\n"
           "    sum(DI.ZNAK * DI.ASUM) as ASUM, sum(DI.ZNAK * DI.NDSSUM) as NDSSUM,\n"
           "    sum(count(*)) over (partition by DI.DOC_ID) as DOC_ROWS,\n"
           "    sum(sum(DI.ZNAK * DI.SSUM)) over (partition by DI.DOC_ID) as DOC_SSUM,\n"
           "    sum(sum(DI.ZNAK * DI.SNDSSUM)) over (partition by DI.DOC_ID) as DOC_SNDSSUM,\n"
           "    sum(sum(DI.ZNAK * DI.ASUM)) over (partition by DI.DOC_ID) as DOC_ASUM,\n"
           "    sum(sum(DI.ZNAK * DI.NDSSUM)) over (partition by DI.DOC_ID) as DOC_NDSSUM\n"
           "  from DOCS D\n" +
           std::string(joins) +
           "    join DOCITEM DI on DI.DOC_ID = D.DOC_ID\n"
           "  where " +
           std::string(filter) +
           " and D.STATUS = 2 and D.DOCDATE between :B_DATE and :E_DATE &SDEPS\n"
           "  group by DI.DOC_ID, DI.IID, DI.NDS) L\n";
}

// The document, the lot's goods, maker, party and the department of a line L.
const std::string kHeads =
    "  join DOCS D on D.DOC_ID = L.DOC_ID\n"
    "  join ITEMS I on I.IID = L.IID\n"
    "  join MEDICINE MED on MED.MED_ID = I.MED_ID\n"
    "  left join MED_BUILD MB on MB.MED_ID = MED.MED_ID\n"
    "  left join VENDOR V on V.VENDOR_ID = MED.VENDOR_ID\n"
    "  left join COUNTRY C on C.COUNTRY_ID = coalesce(MED.COUNTRY_ID, V.COUNTRY_ID)\n"
    "  left join PARTIES PA on PA.PART_ID = I.PART_ID\n"
    "  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID\n"
    "  left join PARTNERS PD on PD.PARTNER_ID = D.DEP_ID\n"
    "  left join DOCOPTIONS DO on DO.DOC_ID = D.DOC_ID\n";

// Head, goods and the line's amounts, as every branch but the inventory has them.
TValues Common(std::string_view type, bool totals = true) {
    TValues v = {
        {"DOCTYPE", std::string(type)},
        {"GLKEY", "D.DOC_ID"},
        {"OUTNAME", "D.DOCNO"},
        {"PARENT", "D.REF_ID"},
        {"CREATED", "D.DOCDATE"},
        {"LSTWRT", "cast(D.CLOSEDATE as date)"},
        {"IDSTATE", "3"},
        {"ROWS", "L.DOC_ROWS"},
        {"COMMENT", "DO.COMMENT"},
        {"RGLKEY", "L.IID"},
        {"RNUM", "L.NUM"},
        {"RNOMKEY", "MED.MED_ID"},
        {"RNOMNAME1", "MED.MED_NAME"},
        {"RNOMNAME2", "MED.MED_FULLNAME"},
        {"RPRZKEY", "MED.VENDOR_ID"},
        {"RPRZNAME1", "V.VENDOR_NAME"},
        {"RPRZNAME2", "C.COUNTRY_NAME"},
        {"NDS1", "L.NDS"},
        {"OWNR_KEY", "DEP.FIRM_ID"},
        {"MARK", "I.HAS_TAGS"},
    };
    if (totals) {
        for (auto& p : TValues{{"OSBNDS", "L.DOC_SSUM"},
                               {"OSSNDS", "L.DOC_SSUM + L.DOC_SNDSSUM"},
                               {"RSBNDS", "L.DOC_ASUM - L.DOC_NDSSUM"},
                               {"RSSNDS", "L.DOC_ASUM"},
                               {"ROSBNDS", "L.SSUM"},
                               {"ROSSNDS", "L.SSUM + L.SNDSSUM"},
                               {"RRSBNDS", "L.ASUM - L.NDSSUM"},
                               {"RRSSNDS", "L.ASUM"},
                               {"NDS2", "L.SNDSSUM"}})
            v.push_back(std::move(p));
    }
    return v;
}

// The department as pharmacy (its partner record) and as department.
void AddDepartment(TValues& v) {
    for (auto& p : TValues{{"APT_KEY", "PD.BUH_CODE"},
                           {"APT_NAME", "PD.PARTNER_NAME"},
                           {"OTD_KEY", "DEP.DEP_ID"},
                           {"OTD_NAME", "DEP.DEP_NAME"}})
        v.push_back(std::move(p));
}

// The supplier of alias P.
void AddSupplier(TValues& v, std::string_view p) {
    const std::string a(p);
    v.emplace_back("VNDR_KEY", a + ".BUH_CODE");
    v.emplace_back("VNDR_NAME", "coalesce(" + a + ".FULL_NAME, " + a + ".PARTNER_NAME)");
    v.emplace_back("VNDR_INN", a + ".INN");
}

TUnionBranch Prihod() {
    TValues v = Common("1");
    AddDepartment(v);
    AddSupplier(v, "P");
    for (auto& p : TValues{{"VNDR_DOC", "D.INVOICE_NUM"},
                           {"VNDR_DATE", "D.INVOICE_DATE"},
                           {"PAID_DATE", "DP.FACTDATE"},
                           {"PAID_SUMM", "DP.PAYSUM"},
                           {"RAMOUNT", "L.QTY"},
                           {"USN", "DO.SNDSLGOT"},
                           {"CHF_DATE", "PA.FACTURA_DATE"},
                           {"CHF_NUM", "PA.FACTURA_NUM"}})
        v.push_back(std::move(p));
    return {v, Lines("D.DOCTYPE = 1 and D.SUBTYPE is null") + kHeads +
                   "  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID\n"
                   "  left join DOCPAYMENTS DP on DP.DOC_ID = D.DOC_ID"};
}

TUnionBranch RetPrih() {
    TValues v = Common("11");
    AddDepartment(v);
    AddSupplier(v, "P");
    for (auto& p : TValues{{"RVNDR_DOC", "PA.INVOICE_NUM"},
                           {"RVNDR_DATE", "PA.INVOICE_DATE"},
                           {"RAMOUNT1", "L.QTY"},
                           {"RAMOUNT2", "L.PARTS"},
                           {"PRIHOD", "I.PART_ID"}})
        v.push_back(std::move(p));
    return {v, Lines("D.DOCTYPE = 11") + kHeads + "  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID"};
}

TUnionBranch Trapteka() {
    TValues v = Common("13");
    for (auto& p : TValues{{"APTK_FROM", "PD.BUH_CODE"},
                           {"APTK_TO", "PT.BUH_CODE"},
                           {"APTN_FROM", "PD.PARTNER_NAME"},
                           {"APTN_TO", "PT.PARTNER_NAME"},
                           {"OTDK_FROM", "DEP.DEP_ID"},
                           {"OTDK_TO", "TD.DEP_ID"},
                           {"OTDN_FROM", "DEP.DEP_NAME"},
                           {"OTDN_TO", "TD.DEP_NAME"},
                           {"VND_COD", "PS.BUH_CODE"},
                           {"PRH_DAT1", "PA.DOCDATE"},
                           {"PRH_NUM1", "PA.DOCNO"},
                           {"PRH_DAT2", "PA.INVOICE_DATE"},
                           {"PRH_NUM2", "PA.INVOICE_NUM"},
                           {"RAMOUNT", "L.QTY"},
                           {"RAMOUNT2", "L.PARTS"},
                           {"ARTIKUL", "MB.ARTICLE"}})
        v.push_back(std::move(p));
    // The receiving department is the document's partner (a department's partner id is its own).
    return {v, Lines("D.DOCTYPE = 13") + kHeads +
                   "  left join PARTNERS PT on PT.PARTNER_ID = D.PARTNER_ID\n"
                   "  left join DEPARTMENT TD on TD.DEP_ID = D.PARTNER_ID\n"
                   "  left join PARTNERS PS on PS.PARTNER_ID = PA.PARTNER_ID"};
}

// Inventory: the lots counted above their recorded quantity, with the
// surplus valued at the lot's prices.
TUnionBranch Fndpart() {
    TValues v = Common("19", false);
    AddDepartment(v);
    AddSupplier(v, "PS");
    const std::string surplus = "((L.PARTS - coalesce(INV.QTTY, 0)) * 1.000 / I.DIVISOR)";
    // Document totals over the surplus lines, at the lots' prices per pack.
    const auto total = [](std::string_view price) {
        return "(select sum((X.QTTY - coalesce(XS.QTTY, 0)) * " + std::string(price) +
               " / XI.DIVISOR) from DOCITEM X join ITEMS XI on XI.IID = X.IID"
               " left join INVENTSTOCK XS on XS.DOC_ID = X.DOC_ID and XS.IID = X.IID"
               " where X.DOC_ID = D.DOC_ID and X.QTTY > coalesce(XS.QTTY, 0))";
    };
    const std::string retailNet = " * 100 / (100 + L.NDS)";
    for (auto& p : TValues{{"OSBNDS", total("XI.SPRICE")},
                           {"OSSNDS", total("(XI.SPRICE + XI.SNDSSUME)")},
                           {"RSBNDS", total("XI.RPRICE * 100 / (100 + X.NDS)")},
                           {"RSSNDS", total("XI.RPRICE")},
                           {"ROSBNDS", surplus + " * I.SPRICE"},
                           {"ROSSNDS", surplus + " * (I.SPRICE + I.SNDSSUME)"},
                           {"RRSBNDS", surplus + " * I.RPRICE" + retailNet},
                           {"RRSSNDS", surplus + " * I.RPRICE"},
                           {"NDS2", surplus + " * I.SNDSSUME"},
                           {"RVNDR_DOC", "PA.INVOICE_NUM"},
                           {"RVNDR_DATE", "PA.INVOICE_DATE"},
                           {"RAMOUNT1", surplus},
                           {"RAMOUNT2", "L.PARTS * 1.000 / I.DIVISOR"},
                           {"VNDR1", "I.SERIA"},
                           {"VNDR2", "I.VALID_DATE"}})
        v.push_back(std::move(p));
    // Inventory lines hold the counted quantity (ZNAK +1): L.PARTS is the count.
    return {v, Lines("D.DOCTYPE = 19") + kHeads +
                   "  left join INVENTSTOCK INV on INV.DOC_ID = L.DOC_ID and INV.IID = L.IID\n"
                   "  left join PARTNERS PS on PS.PARTNER_ID = PA.PARTNER_ID\n"
                   "where L.PARTS > coalesce(INV.QTTY, 0)"};
}

TUnionBranch Sales() {
    TValues v = Common("40");
    AddDepartment(v);
    for (auto& p : TValues{
             {"PRSSNDS1", "BL.CACHE_PAY"},
             {"PRSSNDS2", "BL.E_PAY"},
             {"XSUMM1", "BL.AVANS_PAY"},
             {"KASSAKEY", "KS.KKM_ID"},
             {"KASSANAME", "K.KKM_NAME"},
             {"SMENANUM1", "KS.SMENNO"},
             {"SMENANUM2", "KS.SMENNO"},
             {"SMENADATE1", "cast(KS.STARTDATE as date)"},
             {"SMENADATE2", "cast(KS.CLOSEDATE as date)"},
             {"KASSIRKEY", "D.USER_ID"},
             {"KASSIRNAME", "U.USER_NAME"},
             {"RAMOUNT1", "iif(D.SUBTYPE = 40, L.QTY, 0)"},
             {"RAMOUNT2", "iif(D.SUBTYPE = 42, L.QTY, 0)"},
             {"RPRSSNDS1", "L.RSUM"},
             {"RPRSSNDS2", "L.DISCSUM"},
             {"PRTTYP", "BL.SALETYPE"},
             {"CODES1", "coalesce(I.IBARCODE, MED.VBARCODE)"},
             {"CHDATE", "lpad(extract(day from D.DOCDATE), 2, '0') || lpad(extract(month from D.DOCDATE), 2, '0')"
                        " || extract(year from D.DOCDATE)"},
             {"VNDR1", "I.SERIA"},
             {"VNDR2", "I.VALID_DATE"},
             {"VNDR3", "I.GTD"},
             {"PAYM", "BL.PAYMENT"}})
        v.push_back(std::move(p));
    const std::string joins =
        "    join BILLS BL on BL.DOC_ID = D.DOC_ID\n"
        "    join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID\n";
    return {v, Lines("D.DOCTYPE = 40 and D.SUBTYPE in (40, 42) &SKKM_EXCLUDE\n"
                     "    and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40"
                     " and A.SUBTYPE = 41 and A.STATUS = 2)",
                     joins) +
                   kHeads +
                   "  join BILLS BL on BL.DOC_ID = D.DOC_ID\n"
                   "  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID\n"
                   "  join KKMS K on K.KKM_ID = KS.KKM_ID\n"
                   "  left join USERS U on U.USER_ID = D.USER_ID"};
}

const std::string& Sql() {
    static const std::string sql =
        UnionSql(kColumns, {Prihod(), RetPrih(), Trapteka(), Fndpart(), Sales()}, true, "R.DOCTYPE, R.GLKEY, R.RNUM");
    return sql;
}

TDbfTableDef Torvil(const std::string& layout) {
    return DbfTableDef(TDbfVersion::DBase4, true,
                       "GLKEY C(25), OUTNAME C(25), PARENT C(25), CREATED D, LSTWRT D, IDSTATE N(20,5), "
                       "ROWS N(20,5), COMMENT C(250), " +
                           layout);
}

// The row part the tables share after their own head fields.
const std::string kRows =
    "RNOMKEY C(25), RNOMNAME1 C(250), RNOMNAME2 C(250), RPRZKEY C(25), RPRZNAME1 C(250), RPRZNAME2 C(250), "
    "NDS1 N(20,5), NDS2 N(20,5)";
const std::string kReturnHead =
    "APT_KEY C(25), APT_NAME C(150), OTD_KEY C(25), OTD_NAME C(150), OSBNDS N(20,5), OSSNDS N(20,5), "
    "RSBNDS N(20,5), RSSNDS N(20,5), VNDR_KEY C(25), VNDR_NAME C(150), VNDR_INN C(25), RGLKEY C(25), "
    "RNUM N(20,5), RVNDR_DOC C(25), RVNDR_DATE D, RAMOUNT1 N(20,5), RAMOUNT2 N(20,5), ROSBNDS N(20,5), "
    "ROSSNDS N(20,5), RRSBNDS N(20,5), RRSSNDS N(20,5), " +
    kRows + ", OWNR_KEY C(25)";

const TDbfTableDef expPrihod = Torvil(
    "APT_KEY C(25), APT_NAME C(150), VNDR_KEY C(25), VNDR_NAME C(150), VNDR_INN C(25), OTD_KEY C(25), "
    "OTD_NAME C(150), OSBNDS N(20,5), OSSNDS N(20,5), VNDR_DOC C(25), VNDR_DATE D, RSBNDS N(20,5), "
    "RSSNDS N(20,5), PAID_DATE D, PAID_SUMM N(20,5), RGLKEY C(25), RNUM N(20,5), RAMOUNT N(20,5), "
    "ROSBNDS N(20,5), ROSSNDS N(20,5), RRSBNDS N(20,5), RRSSNDS N(20,5), " +
    kRows + ", OWNR_KEY C(25), OTHER C(250), USN N(20,5), CHF_DATE D, CHF_NUM C(25), MARK N(20,5)");
const TDbfTableDef expRetPrith = Torvil(kReturnHead + ", MARK N(20,5), PRIHOD C(25)");
const TDbfTableDef expFndpart = Torvil(kReturnHead + ", VNDR1 C(100), VNDR2 D");
const TDbfTableDef expTrapteka = Torvil(
    "APTK_FROM C(100), APTK_TO C(100), APTN_FROM C(100), APTN_TO C(100), OTDK_FROM C(100), OTDK_TO C(100), "
    "OTDN_FROM C(100), OTDN_TO C(100), OSBNDS N(20,5), OSSNDS N(20,5), RSBNDS N(20,5), RSSNDS N(20,5), "
    "RGLKEY N(20,5), RNUM N(20,5), RAMOUNT N(20,5), ROSBNDS N(20,5), ROSSNDS N(20,5), RRSBNDS N(20,5), "
    "RRSSNDS N(20,5), " +
    kRows +
    ", VND_COD C(100), PRH_DAT1 D, PRH_NUM1 C(50), PRH_DAT2 D, PRH_NUM2 C(50), RAMOUNT2 N(20,5), "
    "OWNR_KEY C(25), ARTIKUL C(25), MARK N(20,5)");
const TDbfTableDef expSales = Torvil(
    "APT_KEY C(25), APT_NAME C(150), OTD_KEY C(25), OTD_NAME C(150), OSBNDS N(20,5), OSSNDS N(20,5), "
    "RSBNDS N(20,5), RSSNDS N(20,5), PRSBNDS1 N(20,5), PRSSNDS1 N(20,5), PRSBNDS2 N(20,5), PRSSNDS2 N(20,5), "
    "KASSAKEY C(25), KASSANAME C(25), SMENANUM1 C(25), SMENANUM2 C(25), SMENADATE1 D, SMENADATE2 D, "
    "KASSIRKEY C(25), KASSIRNAME C(25), RGLKEY C(25), RNUM N(20,5), RAMOUNT1 N(20,5), RAMOUNT2 N(20,5), "
    "ROSBNDS N(20,5), ROSSNDS N(20,5), RRSBNDS N(20,5), RRSSNDS N(20,5), RPRSBNDS1 N(20,5), "
    "RPRSSNDS1 N(20,5), RPRSBNDS2 N(20,5), RPRSSNDS2 N(20,5), " +
    kRows +
    ", PRTTYP C(25), OWNR_KEY C(25), XSUMM1 N(20,5), XSUMM2 N(20,5), CODES1 C(250), CHDATE C(8), "
    "VNDR1 C(100), VNDR2 D, VNDR3 C(100), RSUM8 N(20,5), MARK N(20,5), RSUM9 N(20,5), RSUM10 N(20,5), "
    "RSUM11 N(20,5), RSUM12 N(20,5), PAYM N(20,5)");

class TdmBuhTorvil final : public TDbfFolderExporter {
protected:
    std::string_view SqlText() const override { return Sql(); }
    std::string KeyColumn() const override { return "DOCTYPE"; }
    TKeyTable TableFor(int64_t key, const std::string& keyText) const override {
        switch (key) {
            case 1: return {"PRIHOD" + Suffix(), &expPrihod};
            case 11: return {"RETPRIH" + Suffix(), &expRetPrith};
            case 13: return {"TRAPTEKA" + Suffix(), &expTrapteka};
            case 19: return {"FNDPART" + Suffix(), &expFndpart};
            case 40: return {"SALES" + Suffix(), &expSales};
        }
        throw ELgxError("Тип документа не реализован : " + keyText);
    }
    // The mask of this run's tables: the run's time makes it match them alone.
    std::string ReturnedName(const std::vector<TWrittenFile>&) const override {
        return NormalDir(FParams.OutPath) + "*" + Suffix();
    }
    // A table of any run: a type's name, the infix, 14 digits of a time.
    bool IsSetFile(const std::string& name, const std::set<std::string>&) const override {
        static constexpr std::string_view kInfix = "_BODIES_ALLINONE_";
        for (std::string_view type : {"PRIHOD", "RETPRIH", "TRAPTEKA", "FNDPART", "SALES"}) {
            const std::string head = std::string(type) + std::string(kInfix);
            if (name.size() != head.size() + 14 + 4 || name.compare(0, head.size(), head) != 0 ||
                name.compare(name.size() - 4, 4, ".dbf") != 0)
                continue;
            if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()), name.end() - 4,
                            [](char c) { return c >= '0' && c <= '9'; }))
                return true;
        }
        return false;
    }

private:
    // The same for every file of one run: the run's start time.
    std::string Suffix() const { return "_BODIES_ALLINONE_" + RunText("ddmmyyyyhhnnss") + ".dbf"; }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhTorvil() { return std::make_unique<TdmBuhTorvil>(); }

}  // namespace lgx
