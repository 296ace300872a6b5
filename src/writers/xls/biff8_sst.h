// The shared string table of a BIFF8 workbook: the SST record with its
// CONTINUE records, and the EXTSST index that points into it.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/xls/biff_record_writer.h"
#include "writers/xls/shared_strings.h"

namespace lgx::xls::biff8 {

struct SstBucket {
    uint32_t streamOffset;  // where the bucket's first string starts in the stream
    uint16_t recordOffset;  // the same, from the start of its record (header included)
};

struct SstIndex {
    uint16_t stringsPerBucket = 8;
    std::vector<SstBucket> buckets;
};

// Writes SST (and CONTINUE records where the strings cross the record size
// limit; a string split between records repeats its flags byte). Texts whose
// characters are all below 256 are stored one byte per character.
SstIndex WriteSst(BiffRecordWriter& w, const SharedStrings& strings, uint64_t textCellCount);

void WriteExtSst(BiffRecordWriter& w, const SstIndex& index);

}  // namespace lgx::xls::biff8
