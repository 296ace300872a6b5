// The operations query: one sub-query per export object, taken from its
// template, wrapped for the run's detail, numbered with the object's index
// and joined by UNION ALL.
#include <initializer_list>
#include <iterator>
#include <vector>

#include "infra/errors.h"
#include "infra/format.h"
#include "selection/deps_filter.h"
#include "selection/export_selection.h"
#include "selection/int_list.h"
#include "selection/macro_text.h"
#include "selection/sql_templates.h"

namespace lgx {
namespace {

bool In(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}

// The finished query lands at the wrapper's &MAIN. Later replacements on the result therefore also
// reach markers still open inside the nested query, so each wrapper's own markers are filled
// before the next one goes around it.
std::string Wrap(std::string_view wrapper, const std::string& sql) {
    return ReplaceMacroText(wrapper, "MAIN", sql);
}

// The department column a base template filters: the goods report's for
// report lines, the sold card's document for gift cards, else the document's.
std::string_view DepColumnOf(std::string_view templateName) {
    if (templateName == "qrBase" || templateName == "qrSYM" || templateName == "qrSaleAvans") return "TR.DEP_ID";
    if (templateName == "qrGiftCards") return "GSD.DEP_ID";
    // Any other name ends here without an error, so a new base template that has no alias D needs
    // a case of its own above.
    return "D.DEP_ID";
}

// The number counts from 0 over all elements, so "2" in a message means the third object of the
// pattern.
std::string Describe(pugi::xml_node obj, int n) {
    return "объекта выгрузки " + std::to_string(n) + " (" + obj.name() + ")";
}

}  // namespace

// The choice goes by operation code, not by DOCTYPE. Each branch puts the base query into one
// wrapper and fills the select, join and condition markers that differ for the code.
std::string TExportSelection::AddMeds(int16_t code, const std::string& sql) const {
    using namespace sqltpl;
    // Item sub-queries without the goods dictionary still give EXT_CODE while it
    // is on, so that all item sub-queries of a statement have the same columns.
    const std::string_view extNull = FParams.ExtDicInfo ? EXT_CODE_NULL : std::string_view();
    // With the dictionary on, its join is dropped and its column becomes the null one; with it
    // off, the text is returned with both markers untouched.
    auto noDic = [&](std::string s) {
        if (!FParams.ExtDicInfo) return s;
        s = ReplaceMacroText(s, "EXTDIC_FROM", "");
        return ReplaceMacroText(s, "EXTDIC", extNull);
    };
    std::string s;
    if (code == 3) {
        s = Wrap(qrTO_Doc_Meds, sql);
        s = ReplaceMacroText(s, "REF_FROM", " Inner join DOCS D on D.DOC_ID=TOVD.DOC_ID");
        s = ReplaceMacroText(s, "REF_SELECT", R2);
        return noDic(s);
    }
    if (In(code, {19, 71, 72})) {
        s = Wrap(qrTO_Doc_Meds, sql);
        s = ReplaceMacroText(s, "REF_SELECT", R3);
        s = ReplaceMacroText(s, "REF_FROM", J1);
        // Code 71 keeps lines whose DI_REF quantity is the larger, code 72 those where it is the
        // smaller. With DI_REF.QTTY 10 and DI.QTTY 7 the line belongs to 71; equal quantities
        // belong to neither, while code 19 gets no such condition.
        if (code == 71) s = ReplaceMacroText(s, "REF_WHERE", " and DI_REF.QTTY>DI.QTTY");
        if (code == 72) s = ReplaceMacroText(s, "REF_WHERE", " and DI_REF.QTTY<DI.QTTY");
        return noDic(s);
    }
    if (code == 73) {
        s = Wrap(qrTO_Doc_Meds, sql);
        s = ReplaceMacroText(s, "REF_SELECT", R4);
        s = ReplaceMacroText(s, "REF_FROM", J2);
        s = ReplaceMacroText(s, "REF_WHERE", " and I_REF.MED_ID=I.MED_ID");
        return noDic(s);
    }
    std::string_view wrapper;
    if (In(code, {91, 92, 97, 98, 99})) wrapper = qrTO_Bill_Meds;
    else if (In(code, {93, 94})) wrapper = qrTO_Bill_Ret_Meds;
    else if (In(code, {95, 96})) wrapper = qrTO_EDoc_Meds;
    if (!wrapper.empty()) {
        s = Wrap(wrapper, sql);
        // These wrappers have a single marker for the whole list: the null dictionary column comes
        // first, or nothing when the dictionary is off, followed by R1.
        return ReplaceMacroText(s, "REF_SELECT_EMPTY", std::string(extNull) + std::string(R1));
    }
    s = Wrap(qrTO_Doc_Meds, sql);
    s = ReplaceMacroText(s, "REF_SELECT", R1);
    if (FParams.ExtDicInfo) {
        s = ReplaceMacroText(s, "EXTDIC_FROM", EXTDIC_FROM);
        s = ReplaceMacroText(s, "EXTDIC", EXTDIC);
    }
    return s;
}

// Every path returns a wrapped query, with the empty wrapper for codes that have no case. Code 72
// is one of those here, although AddCategory handles it together with 71.
std::string TExportSelection::AddInvoice(int16_t code, const std::string& sql) const {
    using namespace sqltpl;
    if (In(code, {11, 12, 13, 16, 20, 71})) {
        std::string s = Wrap(qrTO_Doc_Invoice, sql);
        if (code == 71) {
            s = ReplaceMacroText(s, "REF_FROM", J1);
            s = ReplaceMacroText(s, "REF_WHERE", " and DI_REF.QTTY>DI.QTTY");
        }
        return s;
    }
    if (In(code, {93, 94})) return Wrap(qrTO_Bill_Ret_Invoice, sql);
    if (In(code, {97, 98, 99})) return Wrap(qrTO_Bill_Invoice, sql);
    return Wrap(qrTO_Empty_Invoice, sql);
}

std::string TExportSelection::AddCategory(int16_t code, const std::string& sql) const {
    using namespace sqltpl;
    if (In(code, {1, 2, 3, 6, 11, 12, 13, 16, 20, 71, 72})) {
        std::string s = Wrap(qrTO_Doc_Category, sql);
        if (code == 71 || code == 72) {
            s = ReplaceMacroText(s, "REF_FROM", J1);
            s = ReplaceMacroText(s, "REF_WHERE", code == 71 ? " and DI_REF.QTTY>DI.QTTY" : " and DI_REF.QTTY<DI.QTTY");
        }
        return s;
    }
    if (In(code, {97, 98, 99})) return Wrap(qrTO_Bill_Category, sql);
    // Codes such as 19, 93 and 94 end here, though AddMeds or AddInvoice has a case for them.
    return Wrap(qrTO_Empty_Category, sql);
}

// The loop runs to the size of kBaseTemplates but reads the member table, so that table must have
// at least as many entries.
std::string_view TExportSelection::BaseTemplate(std::string_view name) const {
    for (size_t k = 0; k < std::size(sqltpl::kBaseTemplates); ++k)
        if (BaseTemplates[k].name == name) return *BaseTemplates[k].sql;
    throw ELgxError("Нет шаблона запроса " + std::string(name));
}

void TExportSelection::CreateSQL() {
    using namespace sqltpl;
    try {
        Log("Производится формирование Sql запроса ...");
        std::string statement;
        int i = 0;
        int n = -1;
        for (pugi::xml_node obj : selnode::Elements(FObjNode)) {
            // Counted before the inclusion test, so skipped objects use up a number too. With the
            // second of three objects excluded, the sub-queries carry 0 and 2 while i ends at 2.
            ++n;
            pugi::xml_node op = selnode::NodeByNameEx(obj, "Операция");
            // Must come before OperCode below, which reads the attribute this call may add and
            // would otherwise fall back to DOCTYPE.
            selnode::OperId(obj);
            if (!IsIncluded(obj)) continue;
            // An empty word passes, as in "1,,2", but a leading minus stops the run.
            CheckIntList(selnode::AttrByNameEx(obj, "DEPSTR"), {.leadingMinus = false, .emptyWords = true},
                         "атрибута DEPSTR " + Describe(obj, n));

            // Here i is still the number of sub-queries already joined, so the break replaces
            // UNION ALL once, before the tenth: 12 included objects give 9 in front of it and 3
            // behind.
            if (!statement.empty())
                statement += (FParams.TO_Meds || FParams.ExpenseInvoice) && i == 9 ? " #BREAK# " : " UNION ALL \r";
            ++i;

            selnode::AttrByNameEx(obj, "DOCTYPE");
            const int kind = selnode::DocType(obj);
            const int16_t code = selnode::OperCode(obj);
            // The comparison is exact: any other spelling, "Да" included, counts as no.
            const bool symmetric =
                selnode::ReadAttrStrDef(op, "ОбработатьСимметричныйТипДвижения", "Нет") == "ДА";

            // Kinds without a template of their own and not above zero would
            // leave the sub-query without its DOCTYPE column.
            if (!symmetric && (kind == 0 || kind < -6))
                throw ELgxError("Неизвестный вид операции DOCTYPE=" + selnode::AttrByNameEx(obj, "DOCTYPE") + " " +
                                Describe(obj, n));

            // None leaves the template bare whatever detail the run asks for; InvoiceCategory
            // skips only the goods wrapper.
            enum Wrapping { None, All, InvoiceCategory };
            std::string_view name;
            Wrapping wrap = All;
            const std::vector<std::string_view>* numbered = nullptr;
            // The lists name the macros that get the object's number; a macro left out of its list
            // keeps one shared name across all sub-queries. They are static because numbered keeps
            // a pointer to one of them.
            static const std::vector<std::string_view> kBase40 = {
                "SDOCTYPE", "SPISSTR", "CONTRSTR", "KKMSEXCLUDESTR", "PAYMENTSSTR", "BL_PAYMENTSSTR", "DOCTOTAL",
                "SALETYPESSTR", "DOCTYPE", "FKKM", "GRKKM", "FUSER", "GUSER"};
            static const std::vector<std::string_view> kBase = {
                "SDOCTYPE", "SPISSTR", "CONTRSTR", "KKMSEXCLUDESTR", "PAYMENTSSTR", "DOCTOTAL",
                "SALETYPESSTR", "DOCTYPE", "FKKM", "GRKKM", "FUSER"};
            static const std::vector<std::string_view> kSaleSmen = {
                "KKMSEXCLUDESTR", "PAYMENTSSTR", "BL_PAYMENTSSTR", "DOCTOTAL", "SALETYPESSTR"};
            static const std::vector<std::string_view> kSalePart = {"KKMSEXCLUDESTR", "PAYMENTSSTR",
                                                                                  "SALETYPESSTR"};
            static const std::vector<std::string_view> kMovePart = {"CONTRSTR"};
            static const std::vector<std::string_view> kSaleAvans = {
                "DOCTOTAL", "FKKM", "GRKKM", "KKMSEXCLUDESTR", "PAYMENTSSTR", "SALETYPESSTR"};
            static const std::vector<std::string_view> kGiftCards = {"FKKM", "GRKKM",
                                                                                   "KKMSEXCLUDESTR"};
            static const std::vector<std::string_view> kSym = {"SDOCTYPE", "CONTRSTR", "DOCTYPE",
                                                                             "DTSIMM"};
            static const std::vector<std::string_view> kSaleCorrect = {"DOCTOTAL"};
            static const std::vector<std::string_view> kInventDiff = {"SDOCTYPE", "INVENT_TYPE"};

            // The first match wins, so kind 40 and the negative kinds take their own template even
            // when the object is symmetric. Kind 40 shares qrBase with the last branch but also
            // numbers BL_PAYMENTSSTR and GUSER. Inventory codes 71 and 72 reach qrBase when
            // TO_Meds is on, and AddMeds then applies their quantity condition.
            if (kind == 40) name = "qrBase", numbered = &kBase40;
            else if (kind == -1) name = "qrSaleSmen", numbered = &kSaleSmen;
            else if (kind == -2) name = "qrSalePart", numbered = &kSalePart, wrap = None;
            else if (kind == -3) name = "qrMovePart", numbered = &kMovePart, wrap = None;
            else if (kind == -4 || kind == -5) name = "qrSaleAvans", numbered = &kSaleAvans;
            else if (kind == -6) name = "qrGiftCards", numbered = &kGiftCards, wrap = None;
            else if (symmetric) name = "qrSYM", numbered = &kSym, wrap = None;
            else if (kind == 20 && code == 74) name = "qrSaleCorrect", numbered = &kSaleCorrect;
            else if (kind == 19 && (code == 71 || code == 72) && !FParams.TO_Meds)
                name = "qrInventDiff", numbered = &kInventDiff, wrap = InvoiceCategory;
            else name = "qrBase", numbered = &kBase;

            const std::string_view tpl = BaseTemplate(name);

            std::string sub(tpl);
            // The wrappers nest in this order, goods innermost and category outermost.
            if (wrap == All && FParams.TO_Meds) sub = AddMeds(code, sub);
            if (wrap != None && FParams.ExpenseInvoice) sub = AddInvoice(code, sub);
            if (wrap != None && FParams.DetailCat) sub = AddCategory(code, sub);

            const std::string sn = std::to_string(n);
            // Done after wrapping, so listed macros that a wrapper brought in are numbered as
            // well: for n = 2, &SPISSTR becomes &SPISSTR2.
            sub = NumberMacroText(sub, *numbered, sn);
            // DEPSTR is in none of the lists, so it still has its plain name here; the number goes
            // in through the filter instead.
            sub = ReplaceMacroText(sub, "DEPSTR", MarkedDepsFilter(n, DepColumnOf(name), {}));
            // Gives each result row the number of its object, the same n as in the macro names.
            sub = ReplaceMacroText(sub, "OBJ_ID", "cast(" + sn + " as smallint) as OBJ_ID, ");
            if (name == "qrSaleAvans")
                sub = ReplaceMacroText(sub, "SUBTYPE", kind == -4 ? " and TRD.SUBTYPE=47" : " and TRD.SUBTYPE=48");
            statement += sub;
        }
        // The text has to be set first, as the macros filled next are those of this statement. An
        // error in the loop above leaves qrData with its former text, but operation codes already
        // written onto the elements stay.
        qrData.SetSQL(statement);
        SetMacros();
        EmptyDepsParam();
        Log("   Выполнено  (" + std::to_string(i) + " опер.)");
    } catch (const std::exception& e) {
        // Errors raised inside, such as an unknown template name, get this prefix too and keep
        // their own text behind it.
        throw ELgxError("Ошибка подготовки запроса : " + std::string(e.what()));
    }
}

}  // namespace lgx
