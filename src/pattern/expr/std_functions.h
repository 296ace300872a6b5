// The standard functions scripts may call besides the registered ones:
//   strings:  Length, Copy, Pos, Trim, TrimLeft, TrimRight, UpperCase, LowerCase,
//             AnsiUpperCase, AnsiLowerCase, StringReplace, QuotedStr,
//             StringOfChar, Chr, Ord
//   numbers:  IntToStr, FloatToStr, StrToInt, StrToIntDef, StrToFloat,
//             StrToFloatDef, FormatFloat, Round, Trunc, Int, Frac, Abs, Min, Max
//   dates:    FormatDateTime, DateToStr, TimeToStr, DateTimeToStr, StrToDate,
//             StrToDateTime, Now, Date, Time, YearOf, MonthOf, DayOf
//   variants: VarIsNull, VarToStr
// Texts are counted in characters. UpperCase and LowerCase change Cyrillic
// letters too. StringReplace takes an optional set of rfReplaceAll and
// rfIgnoreCase; without it every occurrence is replaced. Round rounds halves to
// even (banker's rounding). Conversions and formatting use the process
// format settings.
#pragma once

#include <span>

#include "pattern/expr/script_function.h"

namespace lgx::expr {

std::span<const ScriptFunction> StandardFunctions();

// Function bodies shared with the registered functions.
void FormatDateTimeInto(std::string_view format, const Value& dt, Value& out);
// Text of v with Delphi's variant rules; Null gives an empty text.
void TextInto(const Value& v, Value& out);

}  // namespace lgx::expr
