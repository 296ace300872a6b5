// Values of the operations query's macros, from each export object's
// attributes and the run settings.
#include "infra/errors.h"
#include "infra/format.h"
#include "selection/export_selection.h"
#include "selection/int_list.h"

namespace lgx {
namespace {

// Ends an error message. The number n is also the suffix of the object's macros, so a message
// about "атрибута DOCTYPE объекта выгрузки 3" points at the macro DOCTYPE3.
std::string Describe(pugi::xml_node obj, int n) {
    return "объекта выгрузки " + std::to_string(n) + " (" + obj.name() + ")";
}

// An integer attribute text that goes into SQL as it is written.
const std::string& CheckedIntText(const std::string& text, const std::string& what) {
    if (!IsIntWord(text))
        throw ELgxError("Недопустимое значение " + what + ": \"" + text + "\" (ожидается целое число)");
    // The result refers to the argument itself. A caller that passes a temporary must use it
    // within the same expression, as the DOCTYPE branch below does by appending a space at once.
    return text;
}

}  // namespace

void TExportSelection::SetMacros() {
    FObjPayments.clear();
    if (qrData.FindMacro("RecType")) {
        const bool withComp = selnode::ReadAttrStrDef(FSetupNode, "СуммКомпЗап", "Нет") == "Да";
        qrData.SetMacro("RecType", withComp ? " trd.rectype in (1,2)" : " trd.rectype=1");
    }
    const bool itemOrInvoice = FParams.TO_Meds || FParams.ExpenseInvoice;
    ForIncluded([&](pugi::xml_node obj, int n, int) {
        const std::string sn = std::to_string(n);
        auto set = [&](const std::string& name, const std::string& v) { qrData.SetMacro(name + sn, v); };
        auto trySet = [&](const std::string& name, const std::string& v) { qrData.TrySetMacro(name + sn, v); };
        auto has = [&](const std::string& name) { return qrData.FindMacro(name + sn) != nullptr; };
        auto attr = [&](const char* name) { return selnode::ReadAttrStrDef(obj, name, ""); };
        auto list = [&](const char* name, TIntListRules rules) {
            std::string v = attr(name);
            CheckIntList(v, rules, "атрибута " + std::string(name) + " " + Describe(obj, n));
            return v;
        };

        const int16_t kind = selnode::DocType(obj);
        const std::string codeText = attr("КодОперацииВК");
        const int code = selnode::HasAttr(obj, "КодОперацииВК") ? selnode::OperCode(obj) : kind;
        const std::string codeSql = selnode::HasAttr(obj, "КодОперацииВК")
                                        ? CheckedIntText(codeText, "атрибута КодОперацииВК " + Describe(obj, n))
                                        : std::to_string(kind);
        pugi::xml_node op = selnode::NodeByNameEx(obj, "Операция");
        const bool retail = kind == 40 || kind == -1 || kind == -2;

        // 1-2: the movement types of the object.
        if (selnode::ReadAttrStrDef(op, "ОбработатьСимметричныйТипДвижения", "Нет") == "ДА") {
            set("DOCTYPE", " and TRD.DOCTYPE in (2,12) ");
            const bool withdrawal = kind == 12;
            set("DTSIMM", withdrawal ? "2" : "12");
            qrData.SetMacro("DTBSIMM", withdrawal ? "12" : "2");
            set("SDOCTYPE", withdrawal ? "cast(12 as smallint) as DOCTYPE," : "cast(2 as smallint) as DOCTYPE,");
            qrData.SetMacro("DOC_ID", withdrawal ? "MAX(TRD.DOC_ID) as DOC_ID ," : "MIN(TRD.DOC_ID) as DOC_ID ,");
        } else if (kind > 0) {
            trySet("SDOCTYPE", "cast(" + codeSql + " as smallint) as DOCTYPE,");
            pugi::xml_node ret = selnode::NodeByName(obj, "ИсключитьВозвраты");
            const bool noReturns = ret && selnode::NodeText(ret) == "Да";
            if (FParams.CombyPaySep && (codeText == "98" || codeText == "99" || codeText == "91")) {
                set("DOCTYPE", std::string(" and (TRD.DOCTYPE=40 and TRD.SUBTYPE<>47") +
                                   (noReturns ? " and TRD.SUBTYPE<>42" : "") + ")");
            } else if (codeText == "91" || codeText == "97" || codeText == "98" || codeText == "99") {
                set("DOCTYPE", std::string(" and (TRD.DOCTYPE=40 ") + (noReturns ? " and TRD.SUBTYPE<>42" : "") + ")");
            } else {
                const std::string s = attr("SPISSTR");
                std::string v;
                if (s == "319" || s == "310") v = s;
                else v = CheckedIntText(attr("DOCTYPE"), "атрибута DOCTYPE " + Describe(obj, n)) + " ";
                trySet("DOCTYPE", " and TRD.DOCTYPE=" + v);
            }
        }
        // 3: partners.
        if (has("CONTRSTR")) {
            const std::string c = list("CONTRSTR", {.leadingMinus = true});
            if (c.empty()) set("CONTRSTR", " ");
            else if (c[0] == '-') set("CONTRSTR", " and not (PRN.PARTNER_ID in (" + c.substr(1) + ")) ");
            else set("CONTRSTR", " and (PRN.PARTNER_ID in (" + c + ")) ");
        }
        // 4: cash registers left out.
        if (retail) {
            std::string k = list("KKMSTR_EXCLUDE", {.leadingMinus = true});
            if (!k.empty()) {
                if (k[0] == '-') k.erase(0, 1);
                set("KKMSEXCLUDESTR", " and not (" + std::string(kind == 40 ? "TRD" : "KS") + ".kkm_id in (" + k + ")) ");
            }
        }
        // 5: write-off subtypes.
        if (has("SPISSTR")) {
            const std::string s = list("SPISSTR", {});
            set("SPISSTR", !s.empty() && s != "310" && s != "319" ? " and (TRD.SUBTYPE in (" + s + ")) " : "");
        }
        // 6-7: payment kinds and sale types.
        if (retail) {
            const std::string p = list("PAYMENTSSTR", {});
            if (!p.empty()) {
                const std::string bills = " and (BL.PAYMENT in (" + p + ")) ";
                set("PAYMENTSSTR", kind == 40 ? " and (TRD.PAYMENT_ID in (" + p + ")) " : bills);
                if (itemOrInvoice) set("BL_PAYMENTSSTR", bills);
                // The receipt category wrapper lists only the receipts the
                // operation's payment filter selects, like its category sums.
                else if (FParams.DetailCat) trySet("BL_PAYMENTSSTR", bills);
                FObjPayments[n] = bills;
            }
            const std::string t = list("SALETYPESSTR", {});
            if (!t.empty())
                set("SALETYPESSTR", kind == 40 ? " and (TRD.SALETYPE_ID in (" + t + ")) "
                                               : " and (BL.SALETYPE in (" + t + ")) ");
        }
        // 8-9: cash register and cashier detail.
        if (FParams.DetailKKM) {
            trySet("FKKM", "TRD.KKM_ID,");
            trySet("GRKKM", "TRD.KKM_ID,");
        } else {
            trySet("FKKM", "cast(null as integer) as KKM_ID,");
            trySet("GRKKM", "");
        }
        if (FParams.DetailUser && kind == 40) {
            trySet("FUSER",
                   " (select first 1 U.USER_NAME  from DOCS D         inner join USERS U on U.USER_ID = D.USER_ID  "
                   "where D.DOCDATE = TRD.DOCDATE        and D.DEP_ID = TR.DEP_ID        and D.DOCTYPE = 40        "
                   "and D.STATUS + 0 = 2) as USER_NAME,");
            trySet("GUSER", "36,");
        } else {
            trySet("FUSER", "cast(null as varchar(60)) as USER_NAME,");
            trySet("GUSER", "");
        }
        // 10: document total rows.
        if (FParams.TO_Meds) {
            if (selnode::ReadAttrStrDef(op, "Документ", "Нет") == "ДА")
                trySet("DOCTOTAL", std::string("cast(1 as smallint) as DOC_TOTAL,") +
                                       (selnode::ReadAttrStrDef(op, "ДокументСуммы", "Нет") == "ДА"
                                            ? " cast(1 as smallint) as DOC_TOTAL_SUM,"
                                            : " cast(0 as smallint) as DOC_TOTAL_SUM,"));
            else
                trySet("DOCTOTAL", "cast(0 as smallint) as DOC_TOTAL,cast(null as smallint) as DOC_TOTAL_SUM,");
        }
        // 11: inventory shortages or surpluses.
        if (!FParams.TO_Meds && (code == 71 || code == 72)) {
            set("SDOCTYPE", "cast(" + std::to_string(code) + " as smallint) as DOCTYPE,");
            trySet("INVENT_TYPE", code == 71 ? " and DI_REF.QTTY>DI.QTTY " : " and DI_REF.QTTY<DI.QTTY ");
        }
    });
}

void TExportSelection::EmptyDepsParam() {
    // The statement is built with every department filter empty.
    FDepIds.clear();
}

}  // namespace lgx
