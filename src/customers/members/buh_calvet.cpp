// TdmBuhCalvet (export code 22): one dBase III table (Windows-1251) per kind
// of document, fixed file names, all from one query sorted by the kind
// (DOCTYPE_SA) and the tax number of the department's firm:
//
//   DOCTYPE_SA  documents                            file            DOCTYPE OBJ2TYPE, OBJ2CODE OPERCODE
//    1  supplier receipts (type 1, no subtype)       INVOUCES.dbf          1  3 supplier          2
//    2  repricing (type 2)                           REPRICES.dbf         23  5 node              6
//    3  transfers in from another node (type 3)      MOVES.dbf           202  4 sending node      2
//   11  returns to suppliers (type 11)               RETURNS.dbf           5  3 supplier         10
//   16  wholesale (type 16)                          OPTSALES.dbf          4  1 client            3
//   19  inventory lines with a difference            INVENTS.dbf       15/16  0 node          10/20
//   20  write-offs (type 20 but 301, 3019, 313, 319) CORRECTS.dbf         26  5 node             10
//   40  sale receipts, annulled ones left out        SALES.dbf         1/311  -                  -
//   42  return receipts                              SALESRETURN.dbf   1/311  -                  -
//
// Quantities are positive for receipts, transfers in, repricing and return
// receipts and negative for returns, wholesale, write-offs and sales: the
// sign is the kind's, as the layout fixes it, so a write-off of subtype 310
// (goods brought back, stored with a positive sign) is negative as well.
// Inventory lines give the size of the difference, 15 and 10 for a surplus,
// 16 and 20 for a shortage. Sums carry the sign of their quantity; prices are
// positive. A receipt sold against a reservation made through the online
// ordering service (ISASNA) has DOCTYPE 311.
#include "customers/dbf_folder_exporter.h"
#include "customers/members/members.h"
#include "customers/union_query.h"
#include "infra/errors.h"
#include "infra/utils.h"

namespace lgx {

namespace {

const std::vector<TUnionColumn> kColumns = {
    {"DOCTYPE_SA", "integer"},     {"DOCTYPE", "integer"},       {"OBJ2TYPE", "integer"},
    {"OBJ2CODE", "integer"},       {"OPERCODE", "integer"},      {"NUMDCM", "varchar(20)"},
    {"QNTEND", "numeric(18,3)"},   {"SNDSOPT", "numeric(18,4)"}, {"SENDROZ", "numeric(18,2)"},
    {"SOPTNNDS", "numeric(18,4)"}, {"DOCDATE", "date"},          {"SKDCODE", "integer"},
    {"CMPNAME", "varchar(120)"},   {"CMPCODE", "integer"},       {"CMPART", "varchar(15)"},
    {"INN", "varchar(20)"},        {"CONTRNM", "varchar(60)"},   {"SKLADINN", "varchar(20)"},
    {"DOCCODE", "bigint"},         {"SKDNAME", "varchar(60)"},   {"SALLNDS", "numeric(18,4)"},
    {"SALLOPT", "numeric(18,4)"},  {"DATANAKL", "date"},         {"INVNUM", "varchar(20)"},
    {"INVSF", "varchar(20)"},      {"CNROZN", "numeric(18,2)"},  {"CROZN", "numeric(18,2)"},
    {"CROZNOT", "numeric(18,2)"},  {"CROZNIN", "numeric(18,2)"}, {"SUBTYPE", "integer"},
    {"SSUPNDS", "numeric(18,4)"},  {"SSUPPALL", "numeric(18,4)"}, {"CROZNAFT", "numeric(18,2)"},
    {"CROZNBEF", "numeric(18,2)"}, {"SALETYPE", "integer"},      {"CROZNDSC", "numeric(18,2)"},
    {"SROZNDSC", "numeric(18,2)"}, {"SDISC", "numeric(18,2)"},   {"SROZN", "numeric(18,2)"},
    {"SOPTWNDS", "numeric(18,2)"}, {"DTMODIFY", "date"},         {"ISRETURN", "integer"},
    {"ITEMID", "bigint"},          {"LINE_NO", "integer"},
};

// The lines of the branch's documents with their goods, department, node and firm.
const std::string kLines =
    "  join DOCITEM DI on DI.DOC_ID = D.DOC_ID\n"
    "  join ITEMS I on I.IID = DI.IID\n"
    "  join MEDICINE MED on MED.MED_ID = I.MED_ID\n"
    "  left join MED_BUILD MB on MB.MED_ID = MED.MED_ID\n"
    "  join DEPARTMENT DEP on DEP.DEP_ID = D.DEP_ID\n"
    "  left join NODES N on N.NODE_ID = DEP.NODE_ID\n"
    "  left join FIRMS F on F.FIRM_ID = DEP.FIRM_ID\n";

// Closed documents of the type in the period and the run's departments.
std::string Closed(std::string_view type) {
    return "where D.DOCTYPE = " + std::string(type) +
           " and D.STATUS = 2 and D.DOCDATE between :B_DATE and :E_DATE &SDEPS";
}

// A line amount with the branch's sign: "+" its size, "-" its negated size.
std::string Signed(std::string_view sign, std::string_view column) {
    if (sign == "+") return "DI.ZNAK * DI." + std::string(column);
    return "-DI.ZNAK * DI." + std::string(column);
}

// A document total of its lines with the branch's sign.
std::string DocTotal(std::string_view sign, std::string_view amount) {
    return std::string(sign == "-" ? "-" : "") + "(select sum(X.ZNAK * (" + std::string(amount) +
           ")) from DOCITEM X where X.DOC_ID = D.DOC_ID)";
}

using TValues = std::vector<std::pair<std::string_view, std::string>>;

TValues Head(std::string_view sa, std::string_view docType, std::string_view objType, std::string_view objCode,
             std::string_view operCode) {
    return {{"DOCTYPE_SA", std::string(sa)},     {"DOCTYPE", std::string(docType)},
            {"OBJ2TYPE", std::string(objType)},  {"OBJ2CODE", std::string(objCode)},
            {"OPERCODE", std::string(operCode)}};
}

// The columns every document branch fills alike.
void AddDocument(TValues& v) {
    for (auto& p : TValues{{"NUMDCM", "D.DOCNO"},          {"DOCDATE", "D.DOCDATE"},  {"SKDCODE", "DEP.NODE_ID"},
                           {"CMPNAME", "MED.MED_NAME"},    {"CMPCODE", "MED.MED_ID"}, {"CMPART", "MB.ARTICLE"},
                           {"SKLADINN", "F.INN"},          {"DOCCODE", "D.DOC_ID"},   {"SKDNAME", "N.NODE_NAME"},
                           {"LINE_NO", "DI.NUM"}})
        v.push_back(std::move(p));
}

// Quantity and the purchase and retail sums of the line.
void AddAmounts(TValues& v, std::string_view sign, bool retail = true) {
    v.emplace_back("QNTEND", Signed(sign, "FLOATQTTY"));
    v.emplace_back("SNDSOPT", Signed(sign, "SNDSSUM"));
    v.emplace_back("SOPTNNDS", Signed(sign, "SSUM"));
    if (retail) v.emplace_back("SENDROZ", Signed(sign, "RSUM"));
}

// Partner columns and the document's purchase totals of the supplier documents.
void AddPartner(TValues& v, std::string_view sign, bool totals) {
    v.emplace_back("INN", "P.INN");
    v.emplace_back("CONTRNM", "P.PARTNER_NAME");
    if (!totals) return;
    v.emplace_back("SALLNDS", DocTotal(sign, "X.SSUM + X.SNDSSUM"));
    v.emplace_back("SALLOPT", DocTotal(sign, "X.SNDSSUM"));
}

TUnionBranch Receipts() {
    TValues v = Head("1", "1", "3", "D.PARTNER_ID", "2");
    AddDocument(v);
    AddAmounts(v, "+");
    AddPartner(v, "+", true);
    v.emplace_back("DATANAKL", "PA.INVOICE_DATE");
    v.emplace_back("INVNUM", "PA.INVOICE_NUM");
    v.emplace_back("INVSF", "PA.FACTURA_NUM");
    return {v, "from DOCS D\n" + kLines +
                   "  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID\n"
                   "  left join PARTIES PA on PA.PART_ID = I.PART_ID\n" +
                   Closed("1") + " and D.SUBTYPE is null"};
}

TUnionBranch Returns() {
    TValues v = Head("11", "5", "3", "D.PARTNER_ID", "10");
    AddDocument(v);
    AddAmounts(v, "-");
    AddPartner(v, "-", true);
    v.emplace_back("CNROZN", "I.RPRICE");
    return {v, "from DOCS D\n" + kLines + "  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID\n" + Closed("11")};
}

TUnionBranch Moves() {
    TValues v = Head("3", "202", "4", "SD.NODE_ID", "2");
    AddDocument(v);
    AddAmounts(v, "+");
    v.emplace_back("CROZNOT", "I.RPRICE");
    v.emplace_back("CROZNIN", "iif(DI.FLOATQTTY = 0, I.RPRICE, DI.RSUM / DI.FLOATQTTY)");
    // The sending department is the document's partner (a department's partner id is its own).
    return {v, "from DOCS D\n" + kLines + "  left join DEPARTMENT SD on SD.DEP_ID = D.PARTNER_ID\n" + Closed("3") +
                   " and SD.NODE_ID is distinct from DEP.NODE_ID"};
}

TUnionBranch Reprices() {
    TValues v = Head("2", "23", "5", "DEP.NODE_ID", "6");
    AddDocument(v);
    AddAmounts(v, "+", false);
    v.emplace_back("CROZNAFT", "I.RPRICE");
    v.emplace_back("CROZNBEF", "OI.RPRICE");
    return {v, "from DOCS D\n" + kLines + "  left join ITEMS OI on OI.IID = coalesce(DI.OLD_IID, I.OLD_IID)\n" +
                   Closed("2")};
}

TUnionBranch Corrects() {
    TValues v = Head("20", "26", "5", "DEP.NODE_ID", "10");
    AddDocument(v);
    AddAmounts(v, "-");
    v.emplace_back("CROZN", "I.RPRICE");
    return {v, "from DOCS D\n" + kLines + Closed("20") + " and coalesce(D.SUBTYPE, 0) not in (301, 3019, 313, 319)"};
}

TUnionBranch OptSales() {
    TValues v = Head("16", "4", "1", "D.PARTNER_ID", "3");
    AddDocument(v);
    AddAmounts(v, "-");
    AddPartner(v, "-", false);
    v.emplace_back("CROZN", "I.RPRICE");
    return {v, "from DOCS D\n" + kLines + "  left join PARTNERS P on P.PARTNER_ID = D.PARTNER_ID\n" + Closed("16")};
}

TUnionBranch Invents() {
    // The difference between the counted (line) and the recorded quantity, in packs.
    const std::string diff = "(abs(DI.QTTY - coalesce(INV.QTTY, 0)) * 1.000 / I.DIVISOR)";
    const std::string surplus = "DI.QTTY > coalesce(INV.QTTY, 0)";
    TValues v = Head("19", "iif(" + surplus + ", 15, 16)", "0", "DEP.NODE_ID", "iif(" + surplus + ", 10, 20)");
    AddDocument(v);
    v.emplace_back("QNTEND", diff);
    v.emplace_back("SNDSOPT", diff + " * I.SNDSSUME");
    v.emplace_back("SOPTNNDS", diff + " * I.SPRICE");
    v.emplace_back("SENDROZ", diff + " * I.RPRICE");
    v.emplace_back("SUBTYPE", "D.SUBTYPE");
    v.emplace_back("SSUPNDS", diff + " * I.SNDSSUME");
    v.emplace_back("SSUPPALL", diff + " * coalesce(I.SALLPRICE, I.SPRICE + I.SNDSSUME)");
    return {v, "from DOCS D\n" + kLines +
                   "  left join INVENTSTOCK INV on INV.DOC_ID = D.DOC_ID and INV.IID = DI.IID\n" + Closed("19") +
                   " and DI.QTTY <> coalesce(INV.QTTY, 0)"};
}

// Sale (40) and return (42) receipts of the cash registers.
TUnionBranch Receipts40(bool returns) {
    const std::string_view sign = returns ? "+" : "-";
    TValues v = {{"DOCTYPE_SA", returns ? "42" : "40"}, {"DOCTYPE", "iif(RS.ISASNA = 1, 311, 1)"}};
    for (auto& p : TValues{{"DOCDATE", "D.DOCDATE"},   {"SKDCODE", "DEP.NODE_ID"},  {"CMPNAME", "MED.MED_NAME"},
                           {"CMPCODE", "MED.MED_ID"},  {"CMPART", "MB.ARTICLE"},    {"SKLADINN", "F.INN"},
                           {"DOCCODE", "D.DOC_ID"},    {"LINE_NO", "DI.NUM"},       {"SALETYPE", "BL.SALETYPE"},
                           {"DTMODIFY", "cast(D.CLOSEDATE as date)"},               {"ISRETURN", returns ? "1" : "0"},
                           {"ITEMID", "DI.IID"},       {"CNROZN", "I.RPRICE"},
                           {"CROZNDSC", "iif(DI.FLOATQTTY = 0, null, DI.ASUM / DI.FLOATQTTY)"}})
        v.push_back(std::move(p));
    v.emplace_back("QNTEND", Signed(sign, "FLOATQTTY"));
    v.emplace_back("SROZNDSC", Signed(sign, "ASUM"));
    v.emplace_back("SDISC", Signed(sign, "DISCSUM"));
    v.emplace_back("SROZN", Signed(sign, "RSUM"));
    v.emplace_back("SOPTNNDS", Signed(sign, "SSUM"));
    v.emplace_back("SNDSOPT", Signed(sign, "SNDSSUM"));
    v.emplace_back("SOPTWNDS", "(" + Signed(sign, "SSUM") + ") + (" + Signed(sign, "SNDSSUM") + ")");
    std::string from = "from DOCS D\n"
                       "  join BILLS BL on BL.DOC_ID = D.DOC_ID\n"
                       "  join KM_SMEN KS on KS.SMEN_ID = BL.SMEN_ID\n"
                       "  left join RESERVES RS on RS.RESERV_ID = BL.RESERV_ID\n" +
                       kLines + Closed("40") + " &SKKM_EXCLUDE and D.SUBTYPE = " + (returns ? "42" : "40");
    if (!returns)
        from += "\n  and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID and A.DOCTYPE = 40"
                " and A.SUBTYPE = 41 and A.STATUS = 2)";
    return {v, from};
}

const std::string& Sql() {
    static const std::string sql = UnionSql(kColumns,
                                            {Receipts(), Returns(), Moves(), Reprices(), Corrects(), OptSales(),
                                             Receipts40(false), Receipts40(true), Invents()},
                                            true, "R.DOCTYPE_SA, R.SKLADINN, R.DOCDATE, R.DOCCODE, R.LINE_NO");
    return sql;
}

TDbfTableDef Calvet(std::string_view layout) { return DbfTableDef(TDbfVersion::DBase3, false, layout); }

// The layouts share their leading fields.
const std::string kDocHead = "DOCTYPE N(9), OBJ2TYPE N(9), OBJ2CODE N(9), OPERCODE N(9), NUMDCM C(20), QNTEND N(15,3), ";
const std::string kAmounts =
    "SNDSOPT N(15,4), SENDROZ N(15,2), SOPTNNDS N(15,4), DOCDATE D, SKDCODE N(9), CMPNAME C(120), ";
const std::string kGoods = "CMPCODE N(15), CMPART C(15), ";
const std::string kStore = "SKLADINN C(15), DOCCODE N(15), SKDNAME C(60)";
const std::string kInvoice19 = kDocHead + kAmounts + kGoods + "INN C(15), CONTRNM C(60), " + kStore;
const std::string kMoves17 = kDocHead + kAmounts + kGoods + kStore;
const std::string kSales18 =
    "DOCTYPE N(9), DOCDATE D, SALETYPE N(5), SKDCODE N(9), QNTEND N(15,3), CROZNDSC N(15,2), SROZNDSC N(15,2), "
    "SDISC N(15,2), SROZN N(15,2), SOPTNNDS N(15,4), SNDSOPT N(15,4), SOPTWNDS N(15,2), CMPNAME C(120), "
    "CMPCODE N(15), CMPART C(15), SKLADINN C(15), DTMODIFY D, ISRETURN N(5)";

const TDbfTableDef expInvoices =
    Calvet(kInvoice19 + ", SALLNDS N(15,4), SALLOPT N(15,4), DATANAKL D, INVNUM C(20), INVSF C(20)");
const TDbfTableDef expReturns = Calvet(kInvoice19 + ", SALLNDS N(15,4), SALLOPT N(15,4), CNROZN N(15,2)");
const TDbfTableDef expOptSales = Calvet(kInvoice19 + ", CROZN N(15,2)");
const TDbfTableDef expMoves = Calvet(kMoves17 + ", CROZNOT N(15,2), CROZNIN N(15,2)");
const TDbfTableDef expCorrects = Calvet(kMoves17 + ", CROZN N(15,2)");
const TDbfTableDef expInvents = Calvet(kMoves17 + ", SUBTYPE N(5), SSUPNDS N(15,4), SSUPPALL N(15,4)");
const TDbfTableDef expReprices = Calvet(kDocHead +
                                        "SNDSOPT N(15,4), CROZNAFT N(15,2), CROZNBEF N(15,2), SOPTNNDS N(15,4), "
                                        "DOCDATE D, SKDCODE N(9), CMPNAME C(120), " +
                                        kGoods + kStore);
const TDbfTableDef expSales = Calvet(kSales18 + ", ITEMID N(15), CNROZN N(15,2)");
const TDbfTableDef expSalesReturn = Calvet(kSales18);

class TdmBuhCalvet final : public TDbfFolderExporter {
protected:
    std::string_view SqlText() const override { return Sql(); }
    std::string KeyColumn() const override { return "DOCTYPE_SA"; }
    TKeyTable TableFor(int64_t key, const std::string& keyText) const override {
        switch (key) {
            case 1: return {"INVOUCES.dbf", &expInvoices};
            case 2: return {"REPRICES.dbf", &expReprices};
            case 3: return {"MOVES.dbf", &expMoves};
            case 11: return {"RETURNS.dbf", &expReturns};
            case 16: return {"OPTSALES.dbf", &expOptSales};
            case 19: return {"INVENTS.dbf", &expInvents};
            case 20: return {"CORRECTS.dbf", &expCorrects};
            case 40: return {"SALES.dbf", &expSales};
            case 42: return {"SALESRETURN.dbf", &expSalesReturn};
        }
        throw ELgxError("Тип документа не реализован : " + keyText);
    }
};

}  // namespace

std::unique_ptr<TCustomerExporter> CreateBuhCalvet() { return std::make_unique<TdmBuhCalvet>(); }

}  // namespace lgx
