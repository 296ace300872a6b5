// Translation of a pattern expression into the text of a script expression:
// plain text becomes string literals, [Name] a variable, {Name} the same as
// [Name], [Name%Dformat] the date formatted (empty for a Null date).
#pragma once

#include <string>
#include <string_view>

namespace lgx {

// Whether the first five characters, upper-cased, are "BEGIN".
bool StartsWithBegin(std::string_view e);

// Changes E in place; false when E is a literal to be used as it stands.
// A "{" without "}", a "[" without "]" and a "%D" without "[" before or "]"
// after are left in the text as they are (the program then usually fails to
// compile with a position).
bool ConvertExpr(std::string& E);

}  // namespace lgx
