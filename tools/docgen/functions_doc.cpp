/*
 * Prints the functions part of the documentation as two Markdown tables, the program's own
 * functions first and the standard ones after them, both through PrintTable and between the BEGIN
 * and END markers.
 */
#include "marked_parts.h"

#include <span>

#include "pattern/expr/std_functions.h"
#include "pattern/expr/zrv_functions.h"

namespace lgx::docgen {
namespace {

void PrintTable(std::ostream& out, std::span<const expr::ScriptFunction> functions) {
    out << "| Function | Arguments | Declaration | What it does |\n|---|---|---|---|\n";
    for (const expr::ScriptFunction& f : functions) {
        out << "| `" << f.name << "` | " << f.minArgs;
        // A fixed number of arguments prints as "2", an optional range as "1 to 3".
        if (f.maxArgs != f.minArgs) out << " to " << f.maxArgs;
        out << " | `" << f.signature << "` | " << f.description << " |\n";
    }
}

}  // namespace

void PrintFunctions(std::ostream& out) {
    out << Marker("BEGIN", "functions") << "\n\n"
        << "Functions of the program (category \"" << expr::kZrvCategory << "\"):\n\n";
    PrintTable(out, expr::ZrvFunctions());
    out << "\nStandard functions:\n\n";
    PrintTable(out, expr::StandardFunctions());
    out << "\n" << Marker("END", "functions") << "\n";
}

}  // namespace lgx::docgen
