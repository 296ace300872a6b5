/*
 * Turns the attributes and child elements of an export pattern into TExpParams fields and plain
 * values, and checks comma lists of ids. Small readers at the top supply defaults and number
 * parsing for the public functions below. A null node reads like one without attributes, so it
 * yields defaults. Warnings are returned as text for the caller to log, while an out-of-range port
 * or a malformed list raises ELgxError. ResolveIncompatibleSwitches works on the flags
 * ReadRunSwitches stores, so it has to run after it.
 */
#include "app/run_settings.h"

#include <climits>
#include <cstdint>
#include <optional>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/setting_int.h"
#include "selection/int_list.h"

namespace lgx {

namespace {

constexpr std::string_view kYes = "Да";
constexpr std::string_view kNo = "Нет";

// def stands in only for a missing attribute; one that is present but empty yields an empty text.
std::string Attr(pugi::xml_node n, const char* name, std::string_view def = "") {
    pugi::xml_attribute a = n.attribute(name);
    return a ? std::string(a.value()) : std::string(def);
}

// The compare is exact, so a present attribute with other text, even an empty one, is false
// although def is "Да".
bool Switch(pugi::xml_node n, const char* name, std::string_view def) { return Attr(n, name, def) == kYes; }

// The own text of the first child element of that name; empty without one.
std::string ChildText(pugi::xml_node n, const char* name) {
    std::string text;
    // Text and CDATA pieces are joined in document order; text inside nested elements is left out.
    for (pugi::xml_node c : n.child(name).children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    return text;
}

// Strips spaces and tabs only, not line breaks. The result is a view into s and must not outlive
// its text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The attribute as a 32-bit integer by the program's rule (blanks around it
// allowed, as hand-written patterns have them); def when it is missing.
int32_t AttrInt(pugi::xml_node n, const char* name, int32_t def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    return SettingIntOf<int32_t>(Trim(a.value()), "атрибута " + std::string(name) + " узла " + n.name());
}

// The "Port" of the FTP element: 21 when missing or not an integer; a port
// outside 1..65535 stops the run.
int32_t FtpPortOf(pugi::xml_node ftp) {
    pugi::xml_attribute a = ftp.attribute("Port");
    if (!a) return 21;
    int64_t port = 0;
    // "70000" leaves the switch by break and reaches the throw, while "abc" quietly gives 21.
    switch (CheckStrToIntRange(Trim(a.value()), kMinFtpPort, kMaxFtpPort, port)) {
        case TIntTextCheck::Ok: return int32_t(port);
        case TIntTextCheck::NotInteger: return 21;
        case TIntTextCheck::OutOfRange: break;
    }
    throw ELgxError("Неверное значение атрибута Port узла FTP: \"" + std::string(a.value()) +
                    "\" (ожидается номер порта от 1 до 65535)");
}

// A word of an id list: only the characters SQL text may carry (IsIntWord:
// decimal digits, an optional "-"), read by the program's rule within limits.
std::optional<int64_t> IdWord(std::string_view w, int64_t min, int64_t max) {
    if (!IsIntWord(w)) return std::nullopt;
    return TryStrToIntRange(w, min, max);
}

template <class F>
void ForEachWord(std::string_view s, F&& f) {
    size_t start = 0;
    // With <=, the empty word after a trailing comma is visited too: "1," yields "1" and then "",
    // and an empty text yields one empty word. The callers decide what an empty word means.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) comma = s.size();
        f(Trim(s.substr(start, comma - start)));
        start = comma + 1;
    }
}

[[noreturn]] void RaiseBadList(std::string_view value, const std::string& what) {
    throw ELgxError("Неверное значение " + what + ": \"" + std::string(value) +
                    "\" (ожидаются целые числа через запятую)");
}

}  // namespace

// "ПоДокументам" (kPatternTypeByDocs) has no code here and gives kFrmtUnknown, so a caller has to
// tell it apart by the text itself.
int16_t GetOutputFrmt(std::string_view Text) {
    if (Text == "DBF формат") return kFrmtDBF;
    if (Text == "XML формат 1С ver 8") return kFrmtXML1C8;
    if (Text == "XLS формат") return kFrmtXLS;
    if (Text == "TXT формат") return kFrmtTXT;
    return kFrmtUnknown;
}

std::vector<std::string> ReadUploadTarget(pugi::xml_node ParamNode, TExpParams& P) {
    std::vector<std::string> warnings;
    std::string target = ParamNode.child("Выгрузка") ? ChildText(ParamNode, "Выгрузка") : std::string();
    // Any other word means the local folder without a warning; API and EMAIL are kept so that the
    // branch below can warn about them.
    if (target != "FTP" && target != "API" && target != "EMAIL") target.clear();
    if (target == "FTP") {
        pugi::xml_node ftp = ParamNode.child("FTP");
        if (ftp) {
            P.FTP.FtpHost = Attr(ftp, "Host");
            // A port outside the range throws from here, before P.Target is assigned.
            P.FTP.FtpPort = FtpPortOf(ftp);
            P.FTP.FtpUser = Attr(ftp, "User");
            P.FTP.FtpPassword = Attr(ftp, "Password");
            P.FTP.FtpDir = Attr(ftp, "Dir");
        } else {
            warnings.push_back("Внимание! Ошибка чтения параметров FTP. Выгрузка в локальный каталог.");
            target.clear();
        }
    } else if (target == "API" || target == "EMAIL") {
        warnings.push_back("Внимание! Метод выгрузки не реализован. Выгрузка в локальный каталог.");
        target.clear();
    }
    P.Target = target;
    return warnings;
}

// The same -1000 results whether the element or only its attribute is missing.
int32_t ReadStartInventoryCode(pugi::xml_node ParamNode) {
    pugi::xml_node n = ParamNode.child("СтартоваяИнвентаризация");
    return n ? AttrInt(n, "КодСправочника", -1000) : -1000;
}

// Assigns each of these flags afresh, whatever P held before. With no attributes at all, DetailKKM
// and ExtDocInfo end up true and the others false.
void ReadRunSwitches(pugi::xml_node S, TExpParams& P) {
    P.DoCalc = Switch(S, "ДорассчитатьНедостающиеТО", kNo);
    P.DoReCalc = Switch(S, "ПересчитатьВсеТОзаПериод", kNo);
    P.NotControlDicLink = Switch(S, "НеПроверятьПривязки", kNo);
    P.SingleDepFile = Switch(S, "ОтдФайлНаОтдел", kNo);
    P.isControlBorder = Switch(S, "КонтролироватьГраницыПериодаВыгрузки", kNo);
    P.DetailKKM = Switch(S, "ДетализироватьПоКассам", kYes);
    P.CombyPaySep = Switch(S, "ВыделитьКомбинированнуюОплату", kNo);
    P.GiftCardSep = Switch(S, "ВыделитьСуммыОплатПоПодарочнойКарте", kNo);
    P.ExtDocInfo = Switch(S, "ДопИнфоПоДокументам", kYes);
    P.ExtDicInfo = Switch(S, "НоменклатураПост", kNo);
    P.DetailUser = Switch(S, "ДетализироватьПоСотрудникам", kNo);
    P.ExpenseInvoice = Switch(S, "РасходПоПриходнымНакладным", kNo);
    P.TO_Meds = Switch(S, "НоменклатураТО", kNo);
    P.DetailCat = Switch(S, "ДетализироватьПоКатегориям", kNo);
}

// ExpenseInvoice wins over TO_Meds, and TO_Meds over DetailCat, so at most one of the three stays
// on. With all three set, only ExpenseInvoice survives and two warnings come back.
std::vector<std::string> ResolveIncompatibleSwitches(TExpParams& P) {
    std::vector<std::string> warnings;
    if (P.ExpenseInvoice) {
        if (P.TO_Meds) {
            P.TO_Meds = false;
            warnings.push_back(
                "Внимание! \"НоменклатураТО = ВЫКЛ\". Параметр несовместим с \"РасходПоПриходнымНакладным\"");
        }
        if (P.DetailCat) {
            P.DetailCat = false;
            warnings.push_back(
                "Внимание! \"ДетализироватьПоКатегориям = ВЫКЛ\". Параметр несовместим с "
                "\"РасходПоПриходнымНакладным\"");
        }
    } else if (P.TO_Meds && P.DetailCat) {
        P.DetailCat = false;
        warnings.push_back(
            "Внимание! \"ДетализироватьПоКатегориям = ВЫКЛ\". Параметр несовместим с \"НоменклатураТО\"");
    }
    return warnings;
}

// The attribute is a negation and is compared with "Нет" instead of going through Switch: a text
// that is neither "Да" nor "Нет" turns the check off.
bool GoodsReportCheckWanted(pugi::xml_node SetupNode) { return Attr(SetupNode, "НеПроверятьТО", kNo) == kNo; }

bool IgnoreBadReports(pugi::xml_node SetupNode) { return Switch(SetupNode, "ИгнорироватьНеактуальностьТО", kNo); }

// Order and duplicates are kept, and a blank list gives an empty vector. "3,,5" gives 3 and 5;
// "3,70000" raises, because 70000 does not fit 16 bits.
std::vector<int16_t> ParseDepList(std::string_view SDeps) {
    std::vector<int16_t> deps;
    ForEachWord(SDeps, [&](std::string_view w) {
        if (w.empty()) return;
        auto v = IdWord(w, INT16_MIN, INT16_MAX);
        if (!v) RaiseBadList(SDeps, "списка отделов");
        deps.push_back(static_cast<int16_t>(*v));
    });
    return deps;
}

void CheckIdList(std::string_view Value, const std::string& What, bool AllowEmptyWords) {
    // A blank list has to pass here, since ForEachWord would hand over one empty word and raise
    // when AllowEmptyWords is false.
    if (Trim(Value).empty()) return;
    ForEachWord(Value, [&](std::string_view w) {
        // An empty word is judged by AllowEmptyWords alone, any other must be a 64-bit integer:
        // "5,,7" passes only with the flag, "5,x" never.
        if (w.empty() ? !AllowEmptyWords : !IdWord(w, INT64_MIN, INT64_MAX)) RaiseBadList(Value, What);
    });
}

}  // namespace lgx
