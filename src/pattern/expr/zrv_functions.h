// The functions the export registers for pattern expressions (category "ЗРВ"),
// with their Pascal signatures and descriptions as registered.
#pragma once

#include <span>

#include "pattern/expr/script_function.h"

namespace lgx::expr {

inline constexpr std::string_view kZrvCategory = "ЗРВ";

std::span<const ScriptFunction> ZrvFunctions();

}  // namespace lgx::expr
