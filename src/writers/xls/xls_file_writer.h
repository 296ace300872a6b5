// Saves a sheet as an Excel 97-2003 workbook (.xls: BIFF8 in a compound document).
#pragma once

#include <string>

#include "platform/staged_file_set.h"
#include "writers/xls/sheet.h"

namespace lgx::xls {

// Writes the one-sheet workbook to `path`, replacing an existing file. Sheet
// limits (65,536 rows, 256 columns) are checked before anything is written; on
// every error (ESheetError) no file is left and an existing one is unchanged.
// With a set, the complete file goes to it instead of its place.
void WriteXlsFile(const Sheet& sheet, const std::string& path, TStagedFileSet* staging = nullptr);

// Everything WriteXlsFile does but the file: the limits and the workbook
// stream, whose bytes are counted and dropped (a check of the sheet).
void CheckXlsFile(const Sheet& sheet);

}  // namespace lgx::xls
