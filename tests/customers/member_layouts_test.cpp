// Every field of every DBF table the customer members write, against the
// layouts the customers' descriptions give: name, type, length and decimals,
// in order. The layouts are written out here, field by field, as those
// descriptions list them (never taken from the members' own definitions);
// each member is run by the program over fixture data that makes it write
// every one of its tables, and every file is read back by dbfread and dbf.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

using Layout = std::vector<std::string>;  // "NAME:T:len:dec" per field, as read_dbf.py prints them

// Text of this file's layouts that is no field entry (a slip in the table below).
std::vector<std::string>& Unread() {
    // Local to the function so that it is built on the first call: the layouts below are filled by
    // Fields during static initialization and add to it before main starts. Nothing empties it, so
    // a slip stays visible to the tests run later.
    static std::vector<std::string> unread;
    return unread;
}

// "NAME C(30), DOC_DATE D, SUM N(15,2), F L" as a layout; D fields are 8 long, L fields 1.
Layout Fields(const std::string& text) {
    // Groups: 1 the name, 2 the type letter, 3 the length, 4 the decimals; the bracket may be left
    // out, as D and L fields do. An entry takes its closing comma along, and the blank after that
    // comma goes to the next entry's leading \s*, so well-formed text is covered without gaps.
    static const std::regex entry(R"(\s*([A-Z0-9_]+) ([CNDL])(?:\((\d+)(?:,(\d+))?\))?\s*(,|$))");
    Layout out;
    // Offset just past the last entry matched; text between it and the next match was read by
    // nobody.
    size_t read = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // The iterator searches, so it would step over a mistyped entry in silence and the
        // expected layout would just be one field short. The gap gives it away: in "A C(3), b D, C
        // D" the first match ends at 7 and the next starts at 12, so " b D," is recorded.
        if (static_cast<size_t>(m.position()) != read) Unread().push_back(text.substr(read, m.position() - read));
        // position() counts from the start of the whole text, not from the previous match, so it
        // can be compared with read directly.
        read = m.position() + m.length();
        const std::string type = m[2];
        // Only D and L have a length of their own. A C or N entry written without its bracket
        // still counts as read and gets an empty length, as in "NAME:C::0"; it shows up when the
        // fields are compared, not in Unread().
        const std::string length = type == "D" ? "8" : type == "L" ? "1" : m[3].str();
        // Decimals not given are written as 0, since the expected text must equal the reader's
        // character for character: "QTTY N(15,3)" gives "QTTY:N:15:3" and "DOC_DATE D" gives
        // "DOC_DATE:D:8:0".
        out.push_back(m[1].str() + ":" + type + ":" + length + ":" + (m[4].matched ? m[4].str() : "0"));
    }
    // The loop sees gaps only in front of a match, so a slip in the last entry is caught here.
    // Empty text leaves read at 0, equal to its size, and gives an empty layout with nothing
    // recorded.
    if (read != text.size()) Unread().push_back(text.substr(read));
    return out;
}

// The left side is taken by value: the shared constants are extended into a copy and keep their
// own fields. Layout is only an alias of a std type, so the operator is found by ordinary lookup
// and has to stay in a scope enclosing its uses.
Layout operator+(Layout a, const Layout& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The first n fields of a layout.
Layout First(const Layout& l, size_t n) { return Layout(l.begin(), l.begin() + std::min(n, l.size())); }
// The fields of a layout up to and including the named one.
Layout UpTo(const Layout& l, const std::string& name) {
    // A name that the layout does not have never stops the loop, and the whole layout comes back.
    Layout out;
    for (const std::string& f : l) {
        out.push_back(f);
        // The field is added before the test, so the named one is included. The colon makes the
        // name match whole: "NDS" would not stop at "NDS1:N:20:5".
        if (f.rfind(name + ":", 0) == 0) break;
    }
    return out;
}
// The named fields ("A, B, C") as another layout defines them, in the order named.
Layout Pick(const Layout& from, const std::string& names) {
    // A name that the source layout lacks adds nothing and is not recorded in Unread(); the result
    // is then one field shorter, which only the comparison with the written table can show.
    Layout out;
    static const std::regex name(R"([A-Z0-9_]+)");
    // The names drive the outer loop, so the result follows the order asked for and not that of
    // the source. The REPRICES and MOVES layouts of code 22 take their leading fields from
    // kInvoices this way.
    for (auto it = std::sregex_iterator(names.begin(), names.end(), name); it != std::sregex_iterator(); ++it)
        for (const std::string& f : from)
            if (f.rfind(it->str() + ":", 0) == 0) out.push_back(f);
    return out;
}

// Code 22: one table per kind of document.
const Layout kInvoices = Fields(
    "DOCTYPE N(9), OBJ2TYPE N(9), OBJ2CODE N(9), OPERCODE N(9), NUMDCM C(20), QNTEND N(15,3), "
    "SNDSOPT N(15,4), SENDROZ N(15,2), SOPTNNDS N(15,4), DOCDATE D, SKDCODE N(9), CMPNAME C(120), "
    "CMPCODE N(15), CMPART C(15), INN C(15), CONTRNM C(60), SKLADINN C(15), DOCCODE N(15), "
    "SKDNAME C(60), SALLNDS N(15,4), SALLOPT N(15,4), DATANAKL D, INVNUM C(20), INVSF C(20)");
// Built from kInvoices, which has to stay defined above it, as constants of one file are
// initialized in order. The 17 picked fields come first and the two prices after them: CORRECTS
// and INVENTS take First(kMoves, 17), so a name added to or dropped from this list means changing
// that count too.
const Layout kMoves = Pick(kInvoices,
                           "DOCTYPE, OBJ2TYPE, OBJ2CODE, OPERCODE, NUMDCM, QNTEND, SNDSOPT, SENDROZ, SOPTNNDS, DOCDATE, "
                           "SKDCODE, CMPNAME, CMPCODE, CMPART, SKLADINN, DOCCODE, SKDNAME") +
                      Fields("CROZNOT N(15,2), CROZNIN N(15,2)");
// SALES has all 20 fields; SALESRETURN takes the first 18, up to and including ISRETURN. A field
// inserted before ITEMID changes both tables and moves that cut.
const Layout kCalvetSales = Fields(
    "DOCTYPE N(9), DOCDATE D, SALETYPE N(5), SKDCODE N(9), QNTEND N(15,3), CROZNDSC N(15,2), "
    "SROZNDSC N(15,2), SDISC N(15,2), SROZN N(15,2), SOPTNNDS N(15,4), SNDSOPT N(15,4), "
    "SOPTWNDS N(15,2), CMPNAME C(120), CMPCODE N(15), CMPART C(15), SKLADINN C(15), DTMODIFY D, "
    "ISRETURN N(5), ITEMID N(15), CNROZN N(15,2)");

// Code 20: the eight fields every table starts with.
const Layout kTorvilHead =
    Fields("GLKEY C(25), OUTNAME C(25), PARENT C(25), CREATED D, LSTWRT D, IDSTATE N(20,5), ROWS N(20,5), "
           "COMMENT C(250)");
// RETPRIH uses it whole. FNDPART takes it up to OWNR_KEY, leaving out MARK and PRIHOD, and adds
// two fields of its own, so a change before OWNR_KEY reaches both tables.
const Layout kRetPrith = kTorvilHead + Fields(
    "APT_KEY C(25), APT_NAME C(150), OTD_KEY C(25), OTD_NAME C(150), OSBNDS N(20,5), OSSNDS N(20,5), "
    "RSBNDS N(20,5), RSSNDS N(20,5), VNDR_KEY C(25), VNDR_NAME C(150), VNDR_INN C(25), RGLKEY C(25), "
    "RNUM N(20,5), RVNDR_DOC C(25), RVNDR_DATE D, RAMOUNT1 N(20,5), RAMOUNT2 N(20,5), ROSBNDS N(20,5), "
    "ROSSNDS N(20,5), RRSBNDS N(20,5), RRSSNDS N(20,5), RNOMKEY C(25), RNOMNAME1 C(250), "
    "RNOMNAME2 C(250), RPRZKEY C(25), RPRZNAME1 C(250), RPRZNAME2 C(250), NDS1 N(20,5), NDS2 N(20,5), "
    "OWNR_KEY C(25), MARK N(20,5), PRIHOD C(25)");

// The expression has to match the whole file name, which is why "SALES\\.dbf" does not also take
// SALESRETURN.dbf. A table may have many files, as code 14 does with one per document, but they
// share these fields.
struct TableCase {
    std::string file;  // a regular expression for the names of the table's files
    Layout fields;
};

// One run of the program and what it must leave behind: each file of the output folder has to
// belong to one of the tables, and each table needs at least one file. Fixture data or a period
// that gives a table no rows to write can therefore fail the case.
struct MemberCase {
    int code;
    std::string deps, params, from, to;
    std::string encoding;  // the tables' code page
    std::vector<TableCase> tables;
};

// The single file of a member that names it by a date or the period.
const std::string kOneFile = R"([0-9_-]+\.dbf)";

// The layouts written inline here go through Fields as well. The test parameters are made before
// the tests start, so slips in them are already in Unread() when the first test looks.
std::vector<MemberCase> Members() {
    // Codes 10 and 12 spell the period in their file names (01.03.2024 to 31.03.2024 gives
    // 01032024_31032024.dbf), so their patterns change together with the dates. The counts under
    // code 22 are cut points: First(kInvoices, 21) ends at SALLOPT, and First(kInvoices, 19) at
    // SKDNAME.
    return {
        {5, "900", "", "01.03.2024", "10.03.2024", "cp866", {{kOneFile, Fields(
             "DEP_NAME C(30), DOC_DATE D, DOC_NUM C(16), SUP_PRICE N(15,2), SUP_NDS N(15,2), NDS10 N(15,2), "
             "NDS18 N(15,2), RATE_APT N(15,2), RETAIL_PR N(15,2), SPRICE_NDS N(15,2), NPSUM N(15,2), "
             "DISC N(15,2), DEP_ID C(11), MOVETYPE C(40), MOVETYPE_I N(7), DETAIL_NAM C(30), KOD_CONTR C(11), "
             "RATESUM0 N(15,2), RATESUM10 N(15,2), RATESUM18 N(15,2), RSUM0 N(15,2), RSUM10 N(15,2), "
             "RSUM18 N(15,2), DOC_ID C(30), KKM_ID C(10), KKM_NUM C(20), NAKL_NUM C(16), INN_CONTR C(16), "
             "KPP_CONTR C(10), FNUM C(16), CONTRN C(10), CONTRTD C(10), SSUM0 N(15,2), SSUM10 N(15,2), "
             "SSUM18 N(15,2), RSUM N(15,2), ASUM N(15,2), ASSUM0 N(15,2), ASUM10 N(15,2), ASUM18 N(15,2), "
             "DISC0 N(15,2), DISC10 N(15,2), DISC18 N(15,2), NDSSUM N(15,2), NDSSUM10 N(16,2), NDSSUM18 N(15,2)")}}},
        {6, "900,901", "", "01.03.2024", "10.03.2024", "cp1251", {{kOneFile, Fields(
             "TYPE C(15), NTYPE C(50), NDOC C(11), DDOC D, CONTR C(150), INN C(150), SUMP0 N(15,2), "
             "SUMP10 N(15,2), SUMP18 N(15,2), SUMP20 N(12,2), SUMR0 N(15,2), SUMR10 N(15,2), SUMR18 N(15,2), "
             "SUMR20 N(15,2), NDSP10 N(15,2), NDSP18 N(15,2), NDSP20 N(15,2), SKLAD C(150), SKLAD1 C(150), "
             "SKLAD2 C(150), INDATE D, INNUM C(150), FACNUM C(150)")}}},
        {8, "900", "", "01.03.2024", "10.03.2024", "cp1251", {{"Ledgrix\\.dbf", Fields(
             "TYPE_DOC C(1), NUM_DOC C(50), DATE_DOC D, INN_POST C(12), NAME_POST C(100), CODE C(20), "
             "GOOD C(100), ENTERP C(100), CODEENTERP C(50), COUNTRY C(50), CODECOUNTR C(50), QUANT N(12,3), "
             "NDS N(2), PRICE N(15,2), MARGIN N(12,4), PRICEROZ N(15,2), SUMMA N(15,2), SUMMA_NDS N(15,2), "
             "SUMAROZ N(15,2), INC_NDS N(1), SUMADOC N(15,2), SERT C(200), SERTWHO C(100), SERTDATE D, "
             "SERTDATEB D, SERT_HOLD C(100), GTD C(100), SERIAL C(50), DATEB D, PV N(1), DATEPV D, "
             "REESTR N(15,2), DATER D, EAN13 C(13), NUM_SF C(50), DATE_SF D, NUMINDOC C(100), DATINDOC D, "
             "NUM_DOG C(50), DATE_DOG D, MNN C(100), PRICEROZOL N(15,2), PRICEENT N(4,2), PRICEENTND N(15,2), "
             "NUM_PLACE C(50), CASH N(1), NUM_PLACEN C(50)")}}},
        {9, "900", "<КодАптеки>12</КодАптеки><КодУчётный>7</КодУчётный>", "01.03.2024", "10.03.2024", "cp1251",
         {{"Dunmar\\.dbf", Fields(
             "DISTRIBID N(9), DISTRIB C(100), DOC_DATE D, TYPE N(9), NDOC C(60), SUM_ZAK N(8,2), SUM_NDS N(8,2), "
             "SUM_ROZN N(8,2), NKKM N(9), ID N(9), UZEL_ID N(9), SUM_SK N(8,2), INV_DATE D, CLIENT_ID N(9), "
             "CLIENT C(200)")}}},
        {10, "905", "", "01.03.2024", "31.03.2024", "cp866", {{"01032024_31032024\\.dbf", Fields(
             "DOCTYPE N(4), DOCNUM C(20), DOCDATE D, DOCENUM C(20), INVDATE D, INVNUM C(20), CNTRINN N(12), "
             "CNTRKPP N(9), CONTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(60), SSUM N(15,2), "
             "RSUM N(15,2), SNDSSUM N(15,2), NDSSUM N(15,2), SDOCR N(15,2), SDOCE N(15,2), SDOCA N(15,2), "
             "MEDNAME C(120), MED_ID N(15), GTD C(30), CNTRNAME C(30), VNDNAME C(60), VALIDDATE D, "
             "SERTNUM C(100), NDS N(15,2), PRICESALE N(15,2), QTTY N(15,3), ZKKM C(30)")}}},
        {11, "900,901", "", "01.03.2024", "10.03.2024", "cp1251", {{kOneFile, Fields(
             "P001 C(20), P002 D, P003 C(100), P004 C(20), P005 C(100), P006 C(20), P007 C(60), P008 C(20), "
             "P009 C(60), P010 C(20), P011 C(20), P012 N(15,2), P013 N(15,3), P014 N(15,2), P015 N(15,2), "
             "P016 N(15,2), P017 N(15,2), P018 N(15,2), P019 N(5), P020 C(20), P021 D, P022 C(20), P023 D, "
             "P024 D, P025 C(100)")}}},
        {12, "905", "", "01.03.2024", "31.03.2024", "cp866", {{"01032024_31032024\\.dbf", Fields(
             "DOCTYPE N(4), DOCNUM C(20), DOCDATE D, DOCENUM C(20), INVDATE D, INVNUM C(20), CNTRINN N(12), "
             "CNTRKPP N(9), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(60), TOVAR C(120), "
             "STRANA C(30), GTD C(30), NDS N(2), ZKKM C(30), QTTY N(15,3), SPRICE N(18,4), RPRICE N(15,2), "
             "SSUM N(15,4), SNDS N(15,4), RSUM N(15,2), SNDSR N(15,2), DSCSUM N(15,2), NALSUM N(15,2), "
             "BNALSUM N(15,2)")}}},
        {13, "906", "", "01.03.2024", "31.03.2024", "cp866", {{kOneFile, Fields(
             "DOCTYPE N(9), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), CNTRINN C(20), "
             "CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(30), DOGDATE D, CONTRNUM C(30), CONTRDT D, SKLAD C(60), "
             "SKLAD2 C(50), NDS N(5), PRODNAME C(120), PRODID N(15), SNUM C(100), SXP D, COUNT N(15,3), "
             "SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), SNDSR N(15,2), DSCSUM N(15,2), ZKKM C(30), "
             "AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2), MANUFACT C(150), BARCODE C(13), IBAR C(13), "
             "IBAROLD C(13), ISGV N(1), HAS_TAGS N(1), VPRICE N(12,2), REGPRICE N(12,2), GTIN C(14), "
             "SERT_NUM C(80)")}}},
        // One table per document, all of one layout.
        {14, "900", "", "01.03.2024", "10.03.2024", "cp1251", {{R"((ПП|ВП|РО|СП|РТ|ПЦ|ДП|ДР|ИН)_\d{12}_.*\.dbf)", Fields(
             "P001 C(20), P002 C(12), P003 C(20), P004 D, P005 C(100), P006 C(12), P007 C(9), P008 C(60), "
             "P009 C(12), P010 C(9), P011 C(60), P012 C(10), P013 C(60), P014 C(10), P015 C(30), P016 C(120), "
             "P017 N(12), P018 C(60), P019 C(20), P020 C(13), P021 N(12), P022 C(50), P023 C(100), P024 D, "
             "P025 N(15,2), P026 N(15,2), P027 N(15,2), P028 L, P029 N(15,2), P030 N(15,3), P031 N(15,2), "
             "P032 N(15,2), P033 N(15,2), P034 N(15,2), P035 N(15,2), P036 N(5), P037 N(15,2), P038 N(15,2), "
             "P039 C(100), P040 C(20), P041 D, P042 N(19), P043 N(15,2), P044 N(15,2), P045 D, P046 C(12), "
             "P047 C(12), P048 D, P049 D, P050 D, P051 C(20), P053 C(20), P054 C(20), P055 C(20), P056 D")}}},
        {15, "905", "", "01.03.2024", "31.03.2024", "cp866", {{kOneFile, Fields(
             "DOCID N(15), DOCTYPE N(4), DTNAME C(60), DOCNUM C(20), DOCDATE D, SFNUM C(20), INVDATE D, "
             "INVNUM C(20), CNTRINN N(12), CNTRKPP N(9), CNTRNAME C(100), SKLAD C(60), SKLAD2 C(60), ZKKM C(30), "
             "SPISTYPE C(60), CODE N(15), TOVAR C(120), PROIZV C(60), COUNTRY C(30), BARCODE C(13), ISGV N(1), "
             "NDS N(5,2), QTTY N(12,3), SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), RNDS N(15,2), DSCSUM N(15,2), "
             "AVNSSUM N(15,2), NALSUM N(15,2), BNALSUM N(15,2)")}}},
        {16, "900", "", "01.03.2024", "10.03.2024", "cp866", {{kOneFile, Fields(
             "DOCTYPE N(9), DOCID C(20), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), "
             "CNTRINN C(20), CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, CONTRNUM C(30), CONTRDT D, "
             "SKLAD C(60), SKLAD2 C(50), NDS N(5), PRODNAME C(120), PRODID N(15), SNUM C(100), SXP D, ZKKM C(30), "
             "MANUFACT C(150), COUNT N(15,3), SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), SNDSR N(15,2), "
             "DSCSUM N(15,2), AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2), IID N(15)")}}},
        {17, "906", "", "01.03.2024", "31.03.2024", "cp866", {{kOneFile, Fields(
             "DOCTYPE N(2), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), CNTRINN C(20), "
             "CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(50), CODE C(20), "
             "TOVAR C(120), PROIZV C(60), QTTY N(15,2), SUM N(15,2), NDSSUM N(15,2), NDS N(15,2), ZKKM C(30), "
             "AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2)")}}},
        {18, "906", "", "01.03.2024", "31.03.2024", "cp866", {{kOneFile, Fields(
             "DOCTYPE N(2), DOCNUM C(20), DOCDATE D, INVNUM C(20), INVDATE D, DOCENUM C(20), CNTRINN C(20), "
             "CNTRKPP C(10), CNTRNAME C(100), DOGNUM C(20), DOGDATE D, SKLAD C(60), SKLAD2 C(50), NDS N(5), "
             "PRODNAME C(120), PRODID N(15), COUNT N(15,3), SSUM N(15,2), SNDS N(15,2), RSUM N(15,2), "
             "SNDSR N(15,2), AVNSSUM N(15,2), BNALSUM N(15,2), NALSUM N(15,2), MANUFACT C(150)"
             )}}},
        {20, "904", "", "01.03.2024", "31.03.2024", "cp866",
         {{"PRIHOD_BODIES_ALLINONE_\\d{14}\\.dbf", kTorvilHead + Fields(
             "APT_KEY C(25), APT_NAME C(150), VNDR_KEY C(25), VNDR_NAME C(150), VNDR_INN C(25), OTD_KEY C(25), "
             "OTD_NAME C(150), OSBNDS N(20,5), OSSNDS N(20,5), VNDR_DOC C(25), VNDR_DATE D, RSBNDS N(20,5), "
             "RSSNDS N(20,5), PAID_DATE D, PAID_SUMM N(20,5), RGLKEY C(25), RNUM N(20,5), RAMOUNT N(20,5), "
             "ROSBNDS N(20,5), ROSSNDS N(20,5), RRSBNDS N(20,5), RRSSNDS N(20,5), RNOMKEY C(25), "
             "RNOMNAME1 C(250), RNOMNAME2 C(250), RPRZKEY C(25), RPRZNAME1 C(250), RPRZNAME2 C(250), "
             "NDS1 N(20,5), NDS2 N(20,5), OWNR_KEY C(25), OTHER C(250), USN N(20,5), CHF_DATE D, CHF_NUM C(25), "
             "MARK N(20,5)")},
          {"RETPRIH_BODIES_ALLINONE_\\d{14}\\.dbf", kRetPrith},
          {"FNDPART_BODIES_ALLINONE_\\d{14}\\.dbf", UpTo(kRetPrith, "OWNR_KEY") + Fields("VNDR1 C(100), VNDR2 D")},
          {"TRAPTEKA_BODIES_ALLINONE_\\d{14}\\.dbf", kTorvilHead + Fields(
             "APTK_FROM C(100), APTK_TO C(100), APTN_FROM C(100), APTN_TO C(100), OTDK_FROM C(100), "
             "OTDK_TO C(100), OTDN_FROM C(100), OTDN_TO C(100), OSBNDS N(20,5), OSSNDS N(20,5), RSBNDS N(20,5), "
             "RSSNDS N(20,5), RGLKEY N(20,5), RNUM N(20,5), RAMOUNT N(20,5), ROSBNDS N(20,5), ROSSNDS N(20,5), "
             "RRSBNDS N(20,5), RRSSNDS N(20,5), RNOMKEY C(25), RNOMNAME1 C(250), RNOMNAME2 C(250), RPRZKEY C(25), "
             "RPRZNAME1 C(250), RPRZNAME2 C(250), NDS1 N(20,5), NDS2 N(20,5), VND_COD C(100), PRH_DAT1 D, "
             "PRH_NUM1 C(50), PRH_DAT2 D, PRH_NUM2 C(50), RAMOUNT2 N(20,5), OWNR_KEY C(25), ARTIKUL C(25), "
             "MARK N(20,5)")},
          {"SALES_BODIES_ALLINONE_\\d{14}\\.dbf", kTorvilHead + Fields(
             "APT_KEY C(25), APT_NAME C(150), OTD_KEY C(25), OTD_NAME C(150), OSBNDS N(20,5), OSSNDS N(20,5), "
             "RSBNDS N(20,5), RSSNDS N(20,5), PRSBNDS1 N(20,5), PRSSNDS1 N(20,5), PRSBNDS2 N(20,5), "
             "PRSSNDS2 N(20,5), KASSAKEY C(25), KASSANAME C(25), SMENANUM1 C(25), SMENANUM2 C(25), SMENADATE1 D, "
             "SMENADATE2 D, KASSIRKEY C(25), KASSIRNAME C(25), RGLKEY C(25), RNUM N(20,5), RAMOUNT1 N(20,5), "
             "RAMOUNT2 N(20,5), ROSBNDS N(20,5), ROSSNDS N(20,5), RRSBNDS N(20,5), RRSSNDS N(20,5), "
             "RPRSBNDS1 N(20,5), RPRSSNDS1 N(20,5), RPRSBNDS2 N(20,5), RPRSSNDS2 N(20,5), RNOMKEY C(25), "
             "RNOMNAME1 C(250), RNOMNAME2 C(250), RPRZKEY C(25), RPRZNAME1 C(250), RPRZNAME2 C(250), "
             "NDS1 N(20,5), NDS2 N(20,5), PRTTYP C(25), OWNR_KEY C(25), XSUMM1 N(20,5), XSUMM2 N(20,5), "
             "CODES1 C(250), CHDATE C(8), VNDR1 C(100), VNDR2 D, VNDR3 C(100), RSUM8 N(20,5), MARK N(20,5), "
             "RSUM9 N(20,5), RSUM10 N(20,5), RSUM11 N(20,5), RSUM12 N(20,5), PAYM N(20,5)")}}},
        {22, "904", "", "01.03.2024", "31.03.2024", "cp1251",
         {{"INVOUCES\\.dbf", kInvoices},
          {"RETURNS\\.dbf", First(kInvoices, 21) + Fields("CNROZN N(15,2)")},
          {"OPTSALES\\.dbf", First(kInvoices, 19) + Fields("CROZN N(15,2)")},
          {"MOVES\\.dbf", kMoves},
          {"CORRECTS\\.dbf", First(kMoves, 17) + Fields("CROZN N(15,2)")},
          {"INVENTS\\.dbf", First(kMoves, 17) + Fields("SUBTYPE N(5), SSUPNDS N(15,4), SSUPPALL N(15,4)")},
          {"REPRICES\\.dbf", Pick(kInvoices, "DOCTYPE, OBJ2TYPE, OBJ2CODE, OPERCODE, NUMDCM, QNTEND, SNDSOPT") +
                                  Fields("CROZNAFT N(15,2), CROZNBEF N(15,2), SOPTNNDS N(15,4), DOCDATE D, SKDCODE N(9), "
                                         "CMPNAME C(120), CMPCODE N(15), CMPART C(15), SKLADINN C(15), DOCCODE N(15), "
                                         "SKDNAME C(60)")},
          {"SALES\\.dbf", kCalvetSales},
          {"SALESRETURN\\.dbf", First(kCalvetSales, 18)}}},
    };
}

// Found by googletest through the type's namespace, so it has to stay beside MemberCase. Without
// it a failure would print the parameter as raw bytes instead of its code.
void PrintTo(const MemberCase& c, std::ostream* os) { *os << "code " << c.code; }

// The run fixture is an ordinary one; WithParamInterface adds GetParam() to it without bringing in
// a second test base class.
class MemberLayoutsTest : public CustomerRunTest, public ::testing::WithParamInterface<MemberCase> {};

// Checks both ways: the loop over files finds the table each one belongs to and compares its
// fields, and the last loop makes sure that no table of the case went unwritten.
TEST_P(MemberLayoutsTest, EveryTableHasTheFieldsOfItsLayoutInOrder) {
    const MemberCase& c = GetParam();
    // Comes before the run because a layout with a dropped entry would blame the member for a slip
    // in the text above. The list is shared by the layouts of all codes, so one slip fails the
    // test of each code and not just its own.
    ASSERT_EQ(Unread(), std::vector<std::string>{}) << "entries of the layouts above that are no field";
    const std::string status = Export(c.code, c.deps, c.params, c.from, c.to);
    // rfind with position 0 tests the beginning only; what follows the bracket differs from member
    // to member.
    ASSERT_EQ(status.rfind("Выполнено (", 0), 0u) << status << LogText();
    const std::vector<std::string> files = Files(out());
    // Files counted per table, by the same index as c.tables.
    std::vector<size_t> written(c.tables.size(), 0);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // One past the last index stands for "no table yet". The loop below does not stop at a
        // match, so if two patterns fit one name the later table gets the file; keep the patterns
        // of a case apart.
        size_t table = c.tables.size();
        for (size_t i = 0; i < c.tables.size(); ++i)
            if (std::regex_match(file, std::regex(c.tables[i].file))) table = i;
        // Has to end the test and not just note the failure: table is used as an index right
        // below, and here it would be past the end.
        ASSERT_LT(table, c.tables.size()) << "a file of no table";
        // The count goes up for each file, read or not, while the old value decides: of three
        // files of one table the first sees 0 and is read, the others see 1 and 2 and are skipped,
        // and written ends at 3.
        if (written[table]++ > 0) continue;  // the files of one table share its layout: one is read
        const DbfRead t = ReadDbf(out() + file, c.encoding);
        // A table that could not be read has no fields worth comparing, so the test stops with the
        // reader's own message.
        ASSERT_TRUE(t.error.empty()) << t.error;
        EXPECT_EQ(t.version, 0x03);
        // Compared as whole lists, so an extra or absent field, two fields swapped, or a different
        // type, length or decimals each fail it.
        EXPECT_EQ(t.fields, c.tables[table].fields);
    }
    // The loop above starts from the files and cannot notice a table that has none; without this a
    // member that stopped writing one of its tables would still pass. EXPECT goes on, so one run
    // names all such tables.
    for (size_t i = 0; i < c.tables.size(); ++i) EXPECT_GT(written[i], 0u) << "no file of " << c.tables[i].file;
}

// Gives one test per member, shown as
// Members/MemberLayoutsTest.EveryTableHasTheFieldsOfItsLayoutInOrder/Code5, so a single member can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Members, MemberLayoutsTest, ::testing::ValuesIn(Members()),
                         [](const ::testing::TestParamInfo<MemberCase>& info) {
                             // googletest requires these names to be unique and made of letters,
                             // digits and underscores. A second case for the same code would need
                             // something more in its name.
                             return "Code" + std::to_string(info.param.code);
                         });

}  // namespace
}  // namespace lgx::test
