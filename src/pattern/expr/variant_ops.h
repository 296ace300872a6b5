// Operators and conversions of the script dialect on lgx::Value, following
// Delphi's variant rules where they are sound:
//  - Null in arithmetic, concatenation or logic gives Null; Null = Null is true,
//    Null = anything else false, ordering comparisons with Null are false.
//  - "+" with a text operand concatenates; the other operand becomes its text
//    with the process format settings (ValueToStr).
//  - Texts in other arithmetic convert to numbers with the process settings
//    (decimal comma); a text that is no number is an error.
//  - Integer and Decimal operands stay exact in +, -, * (Decimal with the larger
//    scale; on overflow the result becomes a double); "/" always gives a double;
//    a double operand makes the result a double.
//  - A date plus or minus a number is a date; a date minus a date is a number.
//  - div and mod work on integers (other numbers rounded half to even first).
//  - Comparing a text with a number compares numbers when the text is one,
//    otherwise the texts; texts compare by character codes, case-sensitively.
//  - and, or, xor, not are logical on Booleans and bitwise on integers.
#pragma once

#include <string>

#include "infra/value.h"
#include "pattern/expr/program.h"

namespace lgx::expr {

// Longest text a script may build; longer results are an error, not an
// unbounded allocation.
inline constexpr size_t kMaxTextLength = 16 * 1024 * 1024;

// a := a op b for the arithmetic, logical and comparison operators.
void ApplyBinary(BinOp op, Value& a, const Value& b);

bool VariantEquals(const Value& a, const Value& b);

void Negate(Value& a);
void LogicalNot(Value& a);

// Conversions that raise ScriptRuntimeError with a Russian message when the
// value has no such form.
bool ToBoolean(const Value& v);
int64_t ToInt64(const Value& v);
double ToDouble(const Value& v);
DateTime ToDateTime(const Value& v);
std::string ToText(const Value& v);     // Null gives an empty text
void AppendText(std::string& out, const Value& v);

// The text inside v, made a text first (keeping the string's capacity when v
// already holds one).
std::string& MutableText(Value& v);
// v becomes an empty text, keeping its capacity.
std::string& ResetText(Value& v);

}  // namespace lgx::expr
