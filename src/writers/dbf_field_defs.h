// The fields of a DBF pattern: every child of "ФайлОпераций" is one field
// ("FNAME", "FTYPE" by the pattern's type names, "FSIZE" except for ftSmallint,
// "FPRECISION" for ftBCD, "FKEY" = 1 for a key field), checked against the
// table version ("ТипФайла" LEVEL).
#pragma once

#include <vector>

#include "infra/diagnostics.h"
#include "pattern/xml_node.h"
#include "writers/dbf/dbf_types.h"

namespace lgx {

struct TDbfPatternField {
    TDbfFieldDef def;
    bool key = false;  // a zero amount in it drops the record
};

// The fields in pattern order. A field that fails its check is reported to
// diag with its name and left out: a sink that stops at the first problem
// raises it (the failure the export reports), a collecting one receives every
// faulty field of the pattern.
std::vector<TDbfPatternField> ReadDbfFieldDefs(TXmlNode fileOps, int level, TDiagnostics& diag);

}  // namespace lgx
