// ledgrix-docgen: prints the parts of the documentation that come from the
// program's own tables, so that they cannot drift from the code.
//
//   build/ledgrix-docgen variables > docs/variables.md
//   build/ledgrix-docgen layouts     (the part of docs/customer-exporters.md between its markers)
//   build/ledgrix-docgen functions   (the part of docs/patterns.md between its markers)
#include <cstring>
#include <exception>
#include <iostream>

#include "infra/format.h"
#include "marked_parts.h"
#include "variables_doc.h"

int main(int argc, char** argv) {
    try {
        lgx::RussianRegionSettings(lgx::FormatSettings());
        if (argc == 2 && std::strcmp(argv[1], "variables") == 0) {
            lgx::docgen::PrintVariablesDoc(std::cout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "layouts") == 0) {
            lgx::docgen::PrintCustomerLayouts(std::cout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "functions") == 0) {
            lgx::docgen::PrintFunctions(std::cout);
            return 0;
        }
        std::cerr << "usage: ledgrix-docgen variables | layouts | functions\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "ledgrix-docgen: " << e.what() << "\n";
        return 1;
    }
}
