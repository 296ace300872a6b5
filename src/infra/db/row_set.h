// The in-memory rows of a fetched result: every row is a packed record (a null
// bitmap followed by each column at its natural width), rows live in fixed-size
// blocks, text in an arena of 1 MB chunks, and the visible order is an index with
// a gap at the last insertion point, so inserting rows while walking forward
// costs no more than the walk itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/db/field_type.h"
#include "infra/value.h"

namespace lgx {

struct BlobId {
    int32_t high = 0;
    uint32_t low = 0;
    bool IsLocal() const { return high == -1 && low == 0xFFFFFFFFu; }
};

class TRowSet {
public:
    // Sets the columns (their offset and width are computed here) and drops all rows.
    void Reset(std::vector<TColumnDef> cols);
    // Drops all rows and text, keeps the columns.
    void Clear();

    const std::vector<TColumnDef>& Columns() const { return cols_; }
    size_t RowSize() const { return rowSize_; }

    // Rows in visible order.
    size_t Count() const { return count_; }
    uint32_t IdAt(size_t pos) const {
        if (identity_) return uint32_t(pos);
        return pos < gapStart_ ? order_[pos] : order_[pos + gapLen_];
    }

    // Storage: a new all-NULL row that is not yet in the order.
    uint32_t NewRow();
    uint32_t CopyRow(uint32_t src);  // a new row holding src's values
    void OrderInsert(size_t pos, uint32_t id);
    void OrderErase(size_t pos);

    uint8_t* Row(uint32_t id) { return blocks_[id >> blockShift_].get() + size_t(id & blockMask_) * rowSize_; }
    const uint8_t* Row(uint32_t id) const {
        return blocks_[id >> blockShift_].get() + size_t(id & blockMask_) * rowSize_;
    }

    bool IsNull(uint32_t id, size_t col) const { return (Row(id)[col >> 3] >> (col & 7) & 1) != 0; }
    // The column's value in the value model; blob columns give Null here (see GetBlobId).
    Value Get(uint32_t id, size_t col) const;
    std::string_view GetText(uint32_t id, size_t col) const;
    BlobId GetBlobId(uint32_t id, size_t col) const;
    int64_t GetInt(uint32_t id, size_t col) const;  // integer columns only
    // Stores v converted to the column's type; Null clears. Raises on a value
    // that does not fit the column.
    void Set(uint32_t id, size_t col, const Value& v);
    void SetBlobId(uint32_t id, size_t col, BlobId b);
    // Text kept in place of a blob id (a local row's memo).
    void SetLocalBlobText(uint32_t id, size_t col, std::string_view text);
    const std::string* LocalBlobText(uint32_t id, size_t col) const;
    bool SameValue(uint32_t a, uint32_t b, size_t col) const;

    // Appends a fetched Firebird message (columns' fbType/msgOffset/nullOffset).
    void AppendMessage(const uint8_t* msg);

    // Bytes held by rows, text, order index and blob texts.
    size_t MemoryBytes() const;

private:
    void SetNull(uint8_t* row, size_t col, bool null) {
        if (null)
            row[col >> 3] |= uint8_t(1u << (col & 7));
        else
            row[col >> 3] &= uint8_t(~(1u << (col & 7)));
    }
    uint64_t PutText(const char* p, size_t n);
    std::string_view TextOf(uint64_t ref) const;
    void Materialize();
    void MoveGap(size_t pos);

    std::vector<TColumnDef> cols_;
    size_t rowSize_ = 1;
    size_t nullBytes_ = 0;
    unsigned blockShift_ = 0;
    uint32_t blockMask_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint32_t stored_ = 0;  // rows in storage

    // Text arena.
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkUsed_ = 0;
    std::vector<std::unique_ptr<char[]>> bigTexts_;
    size_t bigBytes_ = 0;

    // Visible order: identity until the first insertion out of sequence.
    bool identity_ = true;
    size_t count_ = 0;
    std::vector<uint32_t> order_;
    size_t gapStart_ = 0, gapLen_ = 0;

    std::unordered_map<uint64_t, std::string> localBlobs_;
};

}  // namespace lgx
