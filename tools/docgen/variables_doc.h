// docs/variables.md: every variable of the export dictionary, printed from
// the dictionary's own tables and the statements that fill its columns.
#pragma once

#include <ostream>

namespace lgx::docgen {

void PrintVariablesDoc(std::ostream& out);

}  // namespace lgx::docgen
