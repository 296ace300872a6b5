/*
 * Implements the registered script functions and lists them, with their signatures and Russian
 * descriptions, in one table handed out by ZrvFunctions. Each body receives its arguments as a
 * mutable span and writes its result to out; texts are obtained through Arg or ToText, and
 * integers through ToInt64, which raises on Null. Only GetPropVal uses the host.
 */
#include "pattern/expr/zrv_functions.h"

#include "pattern/expr/std_functions.h"
#include "pattern/expr/script_error.h"
#include "pattern/expr/utf8_text.h"
#include "pattern/expr/variant_ops.h"

namespace lgx::expr {
namespace {

using Args = std::span<Value>;

// Converts the argument slot itself to text, so the returned reference stays valid after the call,
// as long as that slot is not assigned again. Converting a different slot does not disturb it.
const std::string& Arg(Args a, size_t i) {
    if (!a[i].isText()) a[i] = Value(ToText(a[i]));
    return a[i].text();
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty search text would be found at every position without moving on, and the loop would
    // not end.
    if (from.empty()) return;
    size_t p = s.find(from);
    if (p == std::string::npos) return;
    std::string r;
    size_t pos = 0;
    // The search runs over the original text, so inserted text is not scanned again: replacing "a"
    // by "aa" in "aba" gives "aabaa".
    for (; p != std::string::npos; p = s.find(from, pos)) {
        r.append(s, pos, p - pos);
        r += to;
        pos = p + from.size();
    }
    r.append(s, pos);
    if (r.size() > kMaxTextLength) throw ScriptRuntimeError("Слишком длинная строка");
    s = std::move(r);
}

void ReplaceStr(ScriptHost&, Args a, Value& out) {
    std::string s = Arg(a, 0);
    ReplaceAll(s, Arg(a, 1), Arg(a, 2));
    out = Value(std::move(s));
}

// A Null gives no value (printed as an empty text), so IFNULL(Str(x),'-')
// still sees the missing value; the value model's "unassigned" is Null.
void Str(ScriptHost&, Args a, Value& out) {
    if (a[0].isNull()) {
        out = Value();
        return;
    }
    TextInto(a[0], out);
}

void IfNotNull(ScriptHost&, Args a, Value& out) { out = a[0].isNull() ? a[0] : a[1]; }
// Only Null counts as missing; an empty text is returned as it is.
void IfNull(ScriptHost&, Args a, Value& out) { out = a[0].isNull() ? a[1] : a[0]; }
// VariantEquals decides, so two Nulls are equal and the text "10" equals the number 10. Otherwise
// the first argument comes back unconverted.
void IfEqual(ScriptHost&, Args a, Value& out) { out = VariantEquals(a[0], a[1]) ? a[2] : a[0]; }

void Sxml(ScriptHost&, Args a, Value& out) {
    std::string s = ToText(a[0]);
    if (!s.empty()) {
        // The ampersand has to go first, or those brought in by the later replacements would be
        // escaped again. The line break goes last for the same reason: the angle brackets of its
        // tag must stay as they are.
        ReplaceAll(s, "&", "&amp;");
        ReplaceAll(s, "<", "&lt;");
        ReplaceAll(s, ">", "&gt;");
        ReplaceAll(s, "\"", "&quot;");
        ReplaceAll(s, "\r\n", "<br/>");
    }
    out = Value(std::move(s));
}

// Words are numbered from 1 and a run of "#" counts as one separator. In "#a##b", number 2 is "b";
// a number below 1 or past the last word gives an empty text.
void ExtractWd(ScriptHost&, Args a, Value& out) {
    const std::string& s = Arg(a, 0);
    int64_t num = ToInt64(a[1]);
    int64_t n = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == '#') ++i;
        if (i >= s.size()) break;
        size_t e = s.find('#', i);
        if (e == std::string::npos) e = s.size();
        if (++n == num) {
            out = Value(s.substr(i, e - i));
            return;
        }
        i = e;
    }
    ResetText(out);
}

void FormatDateTimeDef(ScriptHost&, Args a, Value& out) {
    // An empty text counts as a missing date just like Null; testing it here keeps it from
    // reaching the date formatting.
    if (a[1].isNull() || ToText(a[1]).empty()) {
        TextInto(a[2], out);
        return;
    }
    FormatDateTimeInto(Arg(a, 0), a[1], out);
}

void GetPropVal(ScriptHost& host, Args a, Value& out) {
    int64_t med = ToInt64(a[0]), prop = ToInt64(a[1]);
    out = Value(host.GetPropVal(med, prop));
}

// Null becomes an empty text here, so unlike with Str, an IFNULL around this call does not see the
// missing value.
void StrF(ScriptHost&, Args a, Value& out) { TextInto(a[0], out); }

// Lengths are in characters, and a text already len or longer is returned whole, not cut. With
// "0", "42" and 5, add is 3 and padding on the left gives "00042".
void Pad(Args a, Value& out, bool right) {
    const std::string& ch = Arg(a, 0);
    std::string s = Arg(a, 1);
    int64_t len = ToInt64(a[2]);
    int64_t have = static_cast<int64_t>(CharCount(s));
    // An empty padding character leaves the text as it is.
    if (!ch.empty() && have < len) {
        size_t cl = 0;
        // Only the first character of ch is used; cl becomes its length in bytes, 2 for a Cyrillic
        // letter, so the whole character is repeated.
        NextChar(ch, cl);
        uint64_t add = static_cast<uint64_t>(len - have);
        if (add * cl + s.size() > kMaxTextLength) throw ScriptRuntimeError("Слишком длинная строка");
        std::string pad;
        pad.reserve(add * cl);
        for (uint64_t i = 0; i < add; ++i) pad.append(ch, 0, cl);
        s = right ? s + pad : pad + s;
    }
    out = Value(std::move(s));
}

void AddChar(ScriptHost&, Args a, Value& out) { Pad(a, out, false); }
void AddCharR(ScriptHost&, Args a, Value& out) { Pad(a, out, true); }

// The bodies index their arguments without checking how many there are, so the counts in an entry
// must match what its body reads.
const ScriptFunction kZrv[] = {
    {"ReplaceStr", 3, 3, ReplaceStr, "function ReplaceStr(const S, Srch, Replace: string): string", kZrvCategory,
     "Заменить подстроку в строке : Строка, подстрока поиска, подстрока замены"},
    {"Str", 1, 1, Str, "function Str(const v :variant): string", kZrvCategory, "Представление в виде строки"},
    {"IFNOTNULL", 2, 2, IfNotNull, "function IFNOTNULL(const val,valExpr:variant): variant", kZrvCategory,
     "Если не Пусто"},
    {"IFNULL", 2, 2, IfNull, "function IFNULL(const val,valExpr:variant): variant", kZrvCategory, "Если Пусто"},
    {"IFEQUAL", 3, 3, IfEqual, "function IFEQUAL(const valExpr, valEqual, valRes :variant): variant", kZrvCategory,
     "Если <Параметр1> = <Параметр2>, то <Параметр3> Иначе <Параметр1>"},
    {"SXML", 1, 1, Sxml, "function SXML(const val:variant): string", kZrvCategory, "Параметр в виде тега XML"},
    {"EXTRACT_WD", 2, 2, ExtractWd, "function EXTRACT_WD(const s : string; num : Integer): string", kZrvCategory,
     "Извлечь слово из строки S c номером Num, разд. #"},
    {"FormatDateTimeDef", 3, 3, FormatDateTimeDef,
     "function FormatDateTimeDef(const frm : String; dt : TDateTime;  Def : string): string", kZrvCategory,
     "Форматирование даты, значение по умолчанию"},
    {"GetPropVal", 2, 2, GetPropVal, "function GetPropVal(MED_ID : integer; PROP_ID : integer): string",
     kZrvCategory, "Получить значение свойства товара"},
    {"StrF", 1, 1, StrF, "function StrF(const v :variant): string", kZrvCategory,
     "Представление в виде строки, если null-пустая строка"},
    {"AddChar", 3, 3, AddChar, "function AddChar(const ch : char; s : string; len : integer): string", kZrvCategory,
     "Дополнить слева символами"},
    {"AddCharR", 3, 3, AddCharR, "function AddCharR(const ch : char; s : string; len : integer): string",
     kZrvCategory, "Дополнить справа символами"},
};

}  // namespace

// The span points at a static array, so it stays valid for the whole run.
std::span<const ScriptFunction> ZrvFunctions() { return kZrv; }

}  // namespace lgx::expr
