// The BIFF8 "Workbook" stream of a one-sheet workbook: the workbook globals
// (built in memory, since BOUNDSHEET needs the sheet's offset) followed by the
// worksheet, which is streamed record by record.
#pragma once

#include "writers/xls/biff_record_writer.h"
#include "writers/xls/sheet.h"

namespace lgx::xls::biff8 {

// Throws ESheetError when the sheet exceeds 65,536 rows or 256 columns.
void CheckXlsLimits(const Sheet& sheet);

// Writes the whole stream (padded to at least 4,096 bytes, which Excel needs
// for a workbook stream) into the sink.
void WriteWorkbookStream(const Sheet& sheet, ByteSink& sink);

}  // namespace lgx::xls::biff8
