/*
 * Writes the shared strings in index order, the number by which LABELSST cells refer to them, and
 * notes where every n-th string begins. WriteSst returns these places as an SstIndex, which
 * WriteExtSst turns into the EXTSST record, so the two calls must come in that order. The offsets
 * come from the writer's own position, so they are stream offsets only while that writer started
 * at the beginning of the stream.
 */
#include "writers/xls/biff8_sst.h"

#include <algorithm>
#include <string>

#include "writers/xls/biff8_record_types.h"
#include "writers/xls/utf16_text.h"

namespace lgx::xls::biff8 {

namespace {

constexpr size_t kMaxBuckets = 128;

// Copies through a small chunk: 512 one-byte or 256 two-byte characters per pass. The caller must
// have checked that the whole count fits in the open record.
void PutChars(BiffRecordWriter& w, const std::u16string& units, size_t from, size_t count, bool compressed) {
    uint8_t chunk[512];
    while (count > 0) {
        const size_t per = compressed ? sizeof chunk : sizeof chunk / 2;
        const size_t n = std::min(count, per);
        for (size_t k = 0; k < n; ++k) {
            const char16_t u = units[from + k];
            if (compressed) {
                chunk[k] = static_cast<uint8_t>(u);
            } else {
                chunk[2 * k] = static_cast<uint8_t>(u);
                chunk[2 * k + 1] = static_cast<uint8_t>(u >> 8);
            }
        }
        w.Bytes(chunk, compressed ? n : 2 * n);
        from += n;
        count -= n;
    }
}

}  // namespace

SstIndex WriteSst(BiffRecordWriter& w, const SharedStrings& strings, uint64_t textCellCount) {
    const uint32_t unique = strings.Count();
    SstIndex index;
    // Rounding up keeps the bucket count down to kMaxBuckets: 1,024 strings take 8 per bucket,
    // 1,025 strings take 9 and need 114 buckets.
    index.stringsPerBucket =
        static_cast<uint16_t>(std::max<size_t>(8, (unique + kMaxBuckets - 1) / kMaxBuckets));

    w.Begin(kSst);
    w.U32(static_cast<uint32_t>(std::min<uint64_t>(textCellCount, UINT32_MAX)));
    w.U32(unique);
    std::u16string units;
    for (uint32_t i = 0; i < unique; ++i) {
        const SharedStrings::Entry& e = strings.At(i);
        units.clear();
        AppendUtf16(strings.Text(i), units);
        const bool compressed = e.latin1;
        const size_t charSize = compressed ? 1 : 2;
        const uint8_t flags = compressed ? 0x00 : 0x01;

        // The 3-byte string header and its first character stay together.
        if (w.RecordSpace() < 3 + (units.empty() ? 0 : charSize)) {
            w.End();
            w.Begin(kContinue);
        }
        // This comes after the possible switch to a CONTINUE record, so both offsets belong to the
        // record that holds the string's header. The 4 added is the record header, which
        // RecordSize leaves out.
        if (i % index.stringsPerBucket == 0)
            index.buckets.push_back({static_cast<uint32_t>(w.Position()), static_cast<uint16_t>(w.RecordSize() + 4)});
        w.U16(static_cast<uint16_t>(units.size()));
        w.U8(flags);
        size_t done = 0;
        while (done < units.size()) {
            // A two-byte character is not split between records: with 5 bytes free, 2 characters
            // fit and the last byte stays unused.
            size_t fit = w.RecordSpace() / charSize;
            if (fit == 0) {
                w.End();
                w.Begin(kContinue);
                w.U8(flags);
                fit = w.RecordSpace() / charSize;
            }
            const size_t n = std::min(fit, units.size() - done);
            PutChars(w, units, done, n, compressed);
            done += n;
        }
    }
    w.End();
    return index;
}

void WriteExtSst(BiffRecordWriter& w, const SstIndex& index) {
    w.Begin(kExtSst);
    w.U16(index.stringsPerBucket);
    for (const SstBucket& b : index.buckets) {
        w.U32(b.streamOffset);
        w.U16(b.recordOffset);
        w.U16(0);
    }
    w.End();
}

}  // namespace lgx::xls::biff8
