// Fixed DBF layouts of the customer exporters, written as data in the form
// the customers' descriptions use: "NAME C(30), DOC_DATE D, SUM N(15,2), F L".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "writers/dbf/dbf_table.h"

namespace lgx {

struct TDbfTableDef {
    TDbfVersion Version = TDbfVersion::DBase3;
    bool Oem = false;  // text in code page 866; otherwise Windows-1251
    std::vector<TDbfFieldDef> Fields;
};

// One table a member writes: its file name and layout.
struct TNamedDbfTable {
    std::string FileName;
    const TDbfTableDef* Def = nullptr;
};

// Parses a layout list; a malformed entry throws naming it (a fault of the
// program's own tables, caught by the tests).
std::vector<TDbfFieldDef> ParseDbfFields(std::string_view layout);
TDbfTableDef DbfTableDef(TDbfVersion version, bool oem, std::string_view layout);

// Sets the definition and the file of a closed table; its text goes through
// the run's encoder in the definition's code page.
void DefineDbfTable(TDbfTable& table, const TDbfTableDef& def, const std::string& path, const TTextEncoder& encoder);

}  // namespace lgx
