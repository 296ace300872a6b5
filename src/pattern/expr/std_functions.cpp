/*
 * Implements the standard functions a script can call, held in one table that pairs each native
 * function with its name, argument limits and display texts. Each function takes its arguments as
 * a span of values, converts them itself and writes its result to out. Text arguments are mostly
 * turned into text inside their own slot and read by reference, and results are built completely
 * before out is overwritten. Positions and lengths seen by scripts count characters, while the
 * code works on byte offsets and translates at the edges. Failures raise ScriptRuntimeError
 * without a position, since these functions do not know where they were called.
 */
#include "pattern/expr/std_functions.h"

#include <cmath>

#include "infra/format.h"
#include "pattern/expr/script_error.h"
#include "pattern/expr/utf8_text.h"
#include "pattern/expr/variant_ops.h"

namespace lgx::expr {

// The date is read out of dt before out is reset, so out may be the same value as dt. The format
// is still read after the reset, so it must not be a view of out's own text.
void FormatDateTimeInto(std::string_view format, const Value& dt, Value& out) {
    DateTime d = ToDateTime(dt);
    AppendFormatDateTime(ResetText(out), format, d);
}

void TextInto(const Value& v, Value& out) {
    // Source and target can be one object. Resetting out would then wipe the text before it is
    // read, so this case converts through a temporary, or leaves a value that is already text as
    // it is.
    if (&v == &out) {
        if (!v.isText()) out = Value(ToText(v));
        return;
    }
    AppendText(ResetText(out), v);
}

namespace {

using Args = std::span<Value>;

// Taking the string by value means the result is separate from the arguments before out changes,
// so out may be the slot the text was read from.
void SetText(Value& out, std::string s) { out = Value(std::move(s)); }

// Text of an argument, converted in place so that no copy is made.
const std::string& Arg(Args a, size_t i) {
    // The original kind of the argument is lost here, so a function that branches on the kind has
    // to test it before calling Arg. The returned reference holds only until the slot is assigned
    // again.
    if (!a[i].isText()) a[i] = Value(ToText(a[i]));
    return a[i].text();
}

// The cast matters where char is signed: bytes of 0x80 and above, which make up Cyrillic letters
// in UTF-8, would be negative, count as blank and be trimmed away.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

void Length(ScriptHost&, Args a, Value& out) { out = Value(static_cast<int64_t>(CharCount(Arg(a, 0)))); }

// Works in characters, then cuts bytes. For Copy('привет', 2, 3) the start is one character in,
// byte 2, and three characters from there span 6 bytes, giving 'рив'.
void Copy(ScriptHost&, Args a, Value& out) {
    const std::string& s = Arg(a, 0);
    int64_t index = ToInt64(a[1]);
    // Without a third argument the count is effectively unlimited, so the rest of the string is
    // taken.
    int64_t count = a.size() > 2 ? ToInt64(a[2]) : INT64_MAX;
    // A start below 1 is moved to 1 without shortening the count: Copy(s, 0, 3) still yields the
    // first three characters.
    if (index < 1) index = 1;
    if (count <= 0) {
        ResetText(out);
        return;
    }
    size_t from = CharOffset(s, static_cast<size_t>(index - 1));
    size_t to = CharOffset(std::string_view(s).substr(from), static_cast<size_t>(std::min<int64_t>(count, INT32_MAX)));
    std::string r = s.substr(from, to);
    SetText(out, std::move(r));
}

void Pos(ScriptHost&, Args a, Value& out) {
    const std::string& sub = Arg(a, 0);
    const std::string& s = Arg(a, 1);
    // An empty substring is reported as not found, because find would match it at offset 0 and
    // give position 1.
    size_t p = sub.empty() ? std::string::npos : s.find(sub);
    // Turns the byte offset into a 1-based character position by counting the characters before
    // the match. For 'в' in 'привет' the match is at byte 6, three characters precede it, and the
    // result is 4.
    out = Value(p == std::string::npos ? int64_t{0} : static_cast<int64_t>(CharCount(std::string_view(s).substr(0, p)) + 1));
}

void TrimBoth(ScriptHost&, Args a, Value& out) {
    std::string_view s = Arg(a, 0);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    // The view points into the argument's text, so it is copied to a new string before out is
    // assigned.
    SetText(out, std::string(s));
}

void TrimL(ScriptHost&, Args a, Value& out) {
    std::string_view s = Arg(a, 0);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    SetText(out, std::string(s));
}

void TrimR(ScriptHost&, Args a, Value& out) {
    std::string_view s = Arg(a, 0);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    SetText(out, std::string(s));
}

void Upper(ScriptHost&, Args a, Value& out) { SetText(out, UpperText(Arg(a, 0))); }
void Lower(ScriptHost&, Args a, Value& out) { SetText(out, LowerText(Arg(a, 0))); }

// Searches in h but copies from s, so text outside the matches keeps its case. With 'aXbx', 'x',
// '-' and flags 3, the search runs over 'AXBX', matches at 1 and 3, and returns 'a-b-'. When the
// flags are omitted, all matches are replaced and case matters.
void StringReplace(ScriptHost&, Args a, Value& out) {
    const std::string& s = Arg(a, 0);
    const std::string& from = Arg(a, 1);
    const std::string& to = Arg(a, 2);
    int64_t flags = a.size() > 3 ? ToInt64(a[3]) : 1;  // bit 0: all, bit 1: ignore case
    bool all = flags & 1, ignoreCase = flags & 2;
    // An empty pattern matches at every offset without moving pos forward, so the loop below would
    // not advance; the text is returned unchanged instead.
    if (from.empty()) {
        SetText(out, s);
        return;
    }
    std::string hay = ignoreCase ? UpperText(s) : std::string();
    std::string needle = ignoreCase ? UpperText(from) : std::string();
    const std::string& h = ignoreCase ? hay : s;
    const std::string& n = ignoreCase ? needle : from;
    // Upper-casing keeps byte lengths of Latin and Cyrillic letters, so offsets agree.
    std::string r;
    size_t pos = 0;
    for (;;) {
        size_t f = h.find(n, pos);
        if (f == std::string::npos) break;
        r.append(s, pos, f - pos);
        r += to;
        if (r.size() > kMaxTextLength) throw ScriptRuntimeError("Слишком длинная строка");
        // The search resumes behind the match in the source, so inserted text is not searched
        // again and replacing 'a' with 'aa' ends.
        pos = f + n.size();
        if (!all) break;
    }
    r.append(s, pos);
    SetText(out, std::move(r));
}

void QuotedStr(ScriptHost&, Args a, Value& out) {
    const std::string& s = Arg(a, 0);
    std::string r = "'";
    for (char c : s) {
        r += c;
        // Doubles each inner apostrophe, so it's becomes 'it''s' with the outer quotes included.
        if (c == '\'') r += '\'';
    }
    r += '\'';
    SetText(out, std::move(r));
}

void StringOfChar(ScriptHost&, Args a, Value& out) {
    const std::string& ch = Arg(a, 0);
    int64_t n = ToInt64(a[1]);
    std::string r;
    if (!ch.empty() && n > 0) {
        size_t len = 0;
        // Moves len from 0 to the byte length of the first character, so only that character is
        // repeated: 'яб' with a count of 3 gives 'яяя'.
        NextChar(ch, len);
        if (static_cast<uint64_t>(n) * len > kMaxTextLength) throw ScriptRuntimeError("Слишком длинная строка");
        for (int64_t i = 0; i < n; ++i) r.append(ch, 0, len);
    }
    SetText(out, std::move(r));
}

void Chr(ScriptHost&, Args a, Value& out) {
    int64_t c = ToInt64(a[0]);
    // Checked before the cast to 32 bits, which would otherwise cut a larger number down to some
    // unrelated character.
    if (c < 0 || c > 0x10FFFF) throw ScriptRuntimeError("Неверный код символа");
    std::string r;
    AppendChar(r, static_cast<char32_t>(c));
    SetText(out, std::move(r));
}

// Does not use Arg, because turning a number into text first would give the code of its first
// digit: Ord(65) is 65, not 54. Booleans give 1 or 0, and empty text gives 0.
void Ord(ScriptHost&, Args a, Value& out) {
    if (a[0].kind() == ValueKind::Boolean) {
        out = Value(int64_t{a[0].boolean() ? 1 : 0});
        return;
    }
    if (!a[0].isText()) {
        out = Value(ToInt64(a[0]));
        return;
    }
    const std::string& s = a[0].text();
    size_t i = 0;
    out = Value(s.empty() ? int64_t{0} : static_cast<int64_t>(NextChar(s, i)));
}

void IntToStrFn(ScriptHost&, Args a, Value& out) { SetText(out, IntToStr(ToInt64(a[0]))); }
void FloatToStrFn(ScriptHost&, Args a, Value& out) { SetText(out, FloatToStr(ToDouble(a[0]))); }
void StrToIntFn(ScriptHost&, Args a, Value& out) { out = Value(StrToInt(Arg(a, 0))); }
void StrToIntDefFn(ScriptHost&, Args a, Value& out) {
    auto v = TryStrToInt(Arg(a, 0));
    // The default is converted only when the text does not parse, so an unusable default goes
    // unnoticed as long as the text is a number.
    out = v ? Value(*v) : Value(ToInt64(a[1]));
}
void StrToFloatFn(ScriptHost&, Args a, Value& out) { out = Value(StrToFloat(Arg(a, 0))); }
void StrToFloatDefFn(ScriptHost&, Args a, Value& out) {
    auto v = TryStrToFloat(Arg(a, 0));
    out = Value(v ? *v : ToDouble(a[1]));
}
void FormatFloatFn(ScriptHost&, Args a, Value& out) { SetText(out, FormatFloat(Arg(a, 0), ToDouble(a[1]))); }

// The rounding is entirely that of ToInt64, so a change to that conversion changes Round as well
// as the index and count arguments above.
void RoundFn(ScriptHost&, Args a, Value& out) { out = Value(ToInt64(a[0])); }
void TruncFn(ScriptHost&, Args a, Value& out) {
    // Integers skip the path through double, which cannot hold every whole number beyond 2^53
    // exactly.
    if (a[0].kind() == ValueKind::Integer) {
        out = a[0];
        return;
    }
    if (a[0].kind() == ValueKind::Decimal) {
        const Decimal& d = a[0].decimal();
        int64_t p = 1;
        for (int i = 0; i < d.scale; ++i) p *= 10;
        // Integer division drops the fraction towards zero without using floating point: mantissa
        // -1275 with scale 2 is divided by 100 and gives -12.
        out = Value(d.mantissa / p);
        return;
    }
    double f = std::trunc(ToDouble(a[0]));
    // Written as a negated comparison so that NaN, for which every such comparison is false, is
    // rejected too. The bound lies just below 2^63, which keeps the cast in range.
    if (!(std::fabs(f) < 9.2e18)) throw ScriptRuntimeError("Число вне диапазона целых");
    out = Value(static_cast<int64_t>(f));
}
// Cuts towards zero like Trunc, but the result stays a floating-point number and so has no integer
// range check.
void IntFn(ScriptHost&, Args a, Value& out) { out = Value(std::trunc(ToDouble(a[0]))); }
void FracFn(ScriptHost&, Args a, Value& out) {
    double f = ToDouble(a[0]);
    // The fraction keeps the sign of the argument: -2.5 gives -0.5.
    out = Value(f - std::trunc(f));
}
// Null stays Null, and integers and decimals keep their kind; a decimal also keeps its scale, so
// -12.50 becomes 12.50. Other kinds are converted to double.
void AbsFn(ScriptHost&, Args a, Value& out) {
    const Value& v = a[0];
    switch (v.kind()) {
        case ValueKind::Null: out = Value(); return;
        case ValueKind::Integer:
            if (v.integer() < 0) {
                out = v;
                Negate(out);
            } else {
                out = v;
            }
            return;
        case ValueKind::Decimal: out = Value(Decimal{std::llabs(v.decimal().mantissa), v.decimal().scale}); return;
        default: out = Value(std::fabs(ToDouble(v))); return;
    }
}
void MinMax(Args a, Value& out, BinOp keepFirst) {
    // ApplyBinary leaves the comparison result in its left operand, so it works on a copy and a[0]
    // remains available to be returned.
    Value t = a[0];
    ApplyBinary(keepFirst, t, a[1]);
    // Both callers pass an operator that includes equality, so a tie returns the first argument.
    // The chosen value is returned unconverted, with its own kind.
    out = t.boolean() ? a[0] : a[1];
}
void MinFn(ScriptHost&, Args a, Value& out) { MinMax(a, out, BinOp::Le); }
void MaxFn(ScriptHost&, Args a, Value& out) { MinMax(a, out, BinOp::Ge); }

void FormatDateTimeFn(ScriptHost&, Args a, Value& out) { FormatDateTimeInto(Arg(a, 0), a[1], out); }
void DateToStrFn(ScriptHost&, Args a, Value& out) { SetText(out, DateToStr(ToDateTime(a[0]))); }
void TimeToStrFn(ScriptHost&, Args a, Value& out) { SetText(out, TimeToStr(ToDateTime(a[0]))); }
void DateTimeToStrFn(ScriptHost&, Args a, Value& out) { SetText(out, DateTimeToStr(ToDateTime(a[0]))); }
void StrToDateFn(ScriptHost&, Args a, Value& out) { out = Value(StrToDate(Arg(a, 0))); }
void StrToDateTimeFn(ScriptHost&, Args a, Value& out) { out = Value(StrToDateTime(Arg(a, 0))); }
void NowFn(ScriptHost& h, Args, Value& out) { out = Value(h.CurrentDateTime()); }
// A DateTime counts days, with the time of day as the fraction: 45000.75 gives the date 45000 here
// and 0.75, or 18:00, in TimeFn.
void DateFn(ScriptHost& h, Args, Value& out) { out = Value(DateTime{std::floor(h.CurrentDateTime().days)}); }
void TimeFn(ScriptHost& h, Args, Value& out) {
    // The clock is read once, so the value and the floor taken from it belong to the same moment
    // even around midnight.
    double d = h.CurrentDateTime().days;
    out = Value(DateTime{d - std::floor(d)});
}
// Part 0 selects the year, 1 the month and anything else the day.
void DatePart(Args a, Value& out, int part) {
    int y, m, d;
    DecodeDate(ToDateTime(a[0]), y, m, d);
    out = Value(int64_t{part == 0 ? y : part == 1 ? m : d});
}
void YearOfFn(ScriptHost&, Args a, Value& out) { DatePart(a, out, 0); }
void MonthOfFn(ScriptHost&, Args a, Value& out) { DatePart(a, out, 1); }
void DayOfFn(ScriptHost&, Args a, Value& out) { DatePart(a, out, 2); }

void VarIsNullFn(ScriptHost&, Args a, Value& out) { out = Value(a[0].isNull()); }
// Goes through TextInto, which copes with out being the argument itself.
void VarToStrFn(ScriptHost&, Args a, Value& out) { TextInto(a[0], out); }

constexpr std::string_view kCategory = "Стандартные";

// The functions index their arguments without checking the span, so the minimum count must cover
// every index used unconditionally. Optional arguments, the third of Copy and the fourth of
// StringReplace, are tested by size in the function. Several names may share one function, as
// UpperCase and AnsiUpperCase do.
const ScriptFunction kStandard[] = {
    {"Length", 1, 1, Length, "function Length(s: string): Integer", kCategory, "Длина строки в символах"},
    {"Copy", 2, 3, Copy, "function Copy(s: string; Index, Count: Integer): string", kCategory, "Часть строки"},
    {"Pos", 2, 2, Pos, "function Pos(Substr, S: string): Integer", kCategory, "Позиция подстроки, 0 если нет"},
    {"Trim", 1, 1, TrimBoth, "function Trim(s: string): string", kCategory, "Без пробелов по краям"},
    {"TrimLeft", 1, 1, TrimL, "function TrimLeft(s: string): string", kCategory, "Без пробелов слева"},
    {"TrimRight", 1, 1, TrimR, "function TrimRight(s: string): string", kCategory, "Без пробелов справа"},
    {"UpperCase", 1, 1, Upper, "function UpperCase(s: string): string", kCategory, "Прописные буквы"},
    {"LowerCase", 1, 1, Lower, "function LowerCase(s: string): string", kCategory, "Строчные буквы"},
    {"AnsiUpperCase", 1, 1, Upper, "function AnsiUpperCase(s: string): string", kCategory, "Прописные буквы"},
    {"AnsiLowerCase", 1, 1, Lower, "function AnsiLowerCase(s: string): string", kCategory, "Строчные буквы"},
    {"StringReplace", 3, 4, StringReplace,
     "function StringReplace(S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string", kCategory,
     "Замена подстроки"},
    {"QuotedStr", 1, 1, QuotedStr, "function QuotedStr(s: string): string", kCategory, "Строка в апострофах"},
    {"StringOfChar", 2, 2, StringOfChar, "function StringOfChar(ch: Char; Count: Integer): string", kCategory,
     "Строка из повторов символа"},
    {"Chr", 1, 1, Chr, "function Chr(X: Integer): Char", kCategory, "Символ по коду"},
    {"Ord", 1, 1, Ord, "function Ord(X: Variant): Integer", kCategory, "Код символа"},
    {"IntToStr", 1, 1, IntToStrFn, "function IntToStr(i: Integer): string", kCategory, "Целое в строку"},
    {"FloatToStr", 1, 1, FloatToStrFn, "function FloatToStr(e: Extended): string", kCategory, "Число в строку"},
    {"StrToInt", 1, 1, StrToIntFn, "function StrToInt(s: string): Integer", kCategory, "Строка в целое"},
    {"StrToIntDef", 2, 2, StrToIntDefFn, "function StrToIntDef(s: string; Default: Integer): Integer", kCategory,
     "Строка в целое, значение по умолчанию"},
    {"StrToFloat", 1, 1, StrToFloatFn, "function StrToFloat(s: string): Extended", kCategory, "Строка в число"},
    {"StrToFloatDef", 2, 2, StrToFloatDefFn, "function StrToFloatDef(s: string; Default: Extended): Extended",
     kCategory, "Строка в число, значение по умолчанию"},
    {"FormatFloat", 2, 2, FormatFloatFn, "function FormatFloat(Format: string; Value: Extended): string", kCategory,
     "Форматирование числа"},
    {"Round", 1, 1, RoundFn, "function Round(e: Extended): Integer", kCategory, "Округление"},
    {"Trunc", 1, 1, TruncFn, "function Trunc(e: Extended): Integer", kCategory, "Целая часть"},
    {"Int", 1, 1, IntFn, "function Int(e: Extended): Extended", kCategory, "Целая часть"},
    {"Frac", 1, 1, FracFn, "function Frac(X: Extended): Extended", kCategory, "Дробная часть"},
    {"Abs", 1, 1, AbsFn, "function Abs(e: Variant): Variant", kCategory, "Модуль числа"},
    {"Min", 2, 2, MinFn, "function Min(a, b: Variant): Variant", kCategory, "Меньшее из двух"},
    {"Max", 2, 2, MaxFn, "function Max(a, b: Variant): Variant", kCategory, "Большее из двух"},
    {"FormatDateTime", 2, 2, FormatDateTimeFn, "function FormatDateTime(Fmt: string; DateTime: TDateTime): string",
     kCategory, "Форматирование даты и времени"},
    {"DateToStr", 1, 1, DateToStrFn, "function DateToStr(e: Extended): string", kCategory, "Дата в строку"},
    {"TimeToStr", 1, 1, TimeToStrFn, "function TimeToStr(e: Extended): string", kCategory, "Время в строку"},
    {"DateTimeToStr", 1, 1, DateTimeToStrFn, "function DateTimeToStr(e: Extended): string", kCategory,
     "Дата и время в строку"},
    {"StrToDate", 1, 1, StrToDateFn, "function StrToDate(s: string): Extended", kCategory, "Строка в дату"},
    {"StrToDateTime", 1, 1, StrToDateTimeFn, "function StrToDateTime(s: string): Extended", kCategory,
     "Строка в дату и время"},
    {"Now", 0, 0, NowFn, "function Now: TDateTime", kCategory, "Текущие дата и время"},
    {"Date", 0, 0, DateFn, "function Date: TDateTime", kCategory, "Текущая дата"},
    {"Time", 0, 0, TimeFn, "function Time: TDateTime", kCategory, "Текущее время"},
    {"YearOf", 1, 1, YearOfFn, "function YearOf(d: TDateTime): Integer", kCategory, "Год даты"},
    {"MonthOf", 1, 1, MonthOfFn, "function MonthOf(d: TDateTime): Integer", kCategory, "Месяц даты"},
    {"DayOf", 1, 1, DayOfFn, "function DayOf(d: TDateTime): Integer", kCategory, "День месяца даты"},
    {"VarIsNull", 1, 1, VarIsNullFn, "function VarIsNull(v: Variant): Boolean", kCategory, "Значение пусто"},
    {"VarToStr", 1, 1, VarToStrFn, "function VarToStr(v: Variant): string", kCategory, "Значение в строку"},
};

}  // namespace

// The span covers a static array, so pointers to its entries, such as a Call node's fn, stay valid
// while the program runs.
std::span<const ScriptFunction> StandardFunctions() { return kStandard; }

}  // namespace lgx::expr
