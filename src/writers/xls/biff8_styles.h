// The formatting records of a BIFF8 workbook for one sheet's cell styles: FONT,
// FORMAT, the 16 standard XFs plus one cell XF per style, and STYLE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/xls/biff_record_writer.h"
#include "writers/xls/sheet.h"

namespace lgx::xls::biff8 {

struct StyleTable {
    std::vector<std::pair<uint16_t, std::string>> customFormats;  // FORMAT records
    std::vector<uint16_t> formatOfStyle;                          // per StyleId
    std::vector<uint16_t> xfOfStyle;                              // per StyleId
};

// Built-in format numbers for codes that have one, others from 164 on.
StyleTable BuildStyleTable(const Sheet& sheet);

void WriteStyleRecords(BiffRecordWriter& w, const Sheet& sheet, const StyleTable& table);

// Writes a BIFF8 unicode string: length (1 or 2 bytes), flags, characters.
void WriteUnicodeString(BiffRecordWriter& w, std::string_view utf8, bool shortLength);

}  // namespace lgx::xls::biff8
