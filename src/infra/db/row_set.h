// The in-memory rows of a fetched result. Rows of a wide result repeat most
// of their values (a document's columns on each of its lines) or leave them
// NULL, so a row is packed once into only what sets it apart:
//  - a key row holds its non-NULL cells; any other row names a key row and
//    holds only the cells that differ from it (a new key is started when
//    that would save little);
//  - integers, decimals and dates are variable-length integers, a text is
//    the number of a distinct text of its column or its own bytes.
// Packed rows live in chunks and never change afterwards; a row being written
// is held open, one cell per column, and packed again when it leaves the few
// open slots. The visible order is an index with a gap at the last insertion
// point, so inserting rows while walking forward costs no more than the walk.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/db/field_type.h"
#include "infra/db/text_dictionary.h"
#include "infra/value.h"

namespace lgx {

struct BlobId {
    int32_t high = 0;
    uint32_t low = 0;
    bool IsLocal() const { return high == -1 && low == 0xFFFFFFFFu; }
};

class TRowSet {
public:
    TRowSet();
    ~TRowSet();
    TRowSet(const TRowSet&) = delete;
    TRowSet& operator=(const TRowSet&) = delete;

    // Sets the columns (their width is computed here) and drops all rows.
    void Reset(std::vector<TColumnDef> cols);
    // Drops all rows and text, keeps the columns.
    void Clear();

    const std::vector<TColumnDef>& Columns() const { return cols_; }

    // Rows in visible order.
    size_t Count() const { return count_; }
    uint32_t IdAt(size_t pos) const {
        if (identity_) return uint32_t(pos);
        return pos < gapStart_ ? order_[pos] : order_[pos + gapLen_];
    }

    // Storage: a new all-NULL row that is not yet in the order.
    uint32_t NewRow();
    uint32_t CopyRow(uint32_t src);  // a new row holding src's values
    // Gives dst the values of src (blob texts included).
    void CopyValues(uint32_t dst, uint32_t src);
    void OrderInsert(size_t pos, uint32_t id);
    void OrderErase(size_t pos);

    // Whether SortBy orders by a column of this type exactly as Firebird's
    // ORDER BY does: numbers, booleans, dates and times. Texts are not, their
    // order depends on the collation of the column in the database.
    static bool Sortable(const TColumnDef& c);
    // Puts the visible rows in order by the columns: ascending, NULL first,
    // rows equal on all of them in their present order. Raises on a column
    // that is not Sortable.
    void SortBy(const std::vector<size_t>& cols);

    bool IsNull(uint32_t id, size_t col) const;
    // The column's value in the value model; blob columns give Null here (see GetBlobId).
    Value Get(uint32_t id, size_t col) const;
    // Valid until the row is written or the set cleared.
    std::string_view GetText(uint32_t id, size_t col) const;
    BlobId GetBlobId(uint32_t id, size_t col) const;
    int64_t GetInt(uint32_t id, size_t col) const;  // integer columns only
    // Stores v converted to the column's type; Null clears. Raises on a value
    // that does not fit the column, leaving the row as it was.
    void Set(uint32_t id, size_t col, const Value& v);
    void SetBlobId(uint32_t id, size_t col, BlobId b);
    // Text kept in place of a blob id (a local row's memo).
    void SetLocalBlobText(uint32_t id, size_t col, std::string_view text);
    const std::string* LocalBlobText(uint32_t id, size_t col) const;
    bool SameValue(uint32_t a, uint32_t b, size_t col) const;

    // Appends a fetched Firebird message (columns' fbType/msgOffset/nullOffset).
    void AppendMessage(const uint8_t* msg);

    // Bytes held by rows, texts, row index, order index and blob texts.
    size_t MemoryBytes() const;

private:
    // How a column's cell is written.
    enum class CellCode : uint8_t { Int, DateTime, Text, Raw };
    static constexpr uint32_t kNullCell = 0xFFFFFFFFu;

    // A whole row as cells: each column's encoded bytes, or kNullCell.
    struct Cells {
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> at, len;
    };
    // A row being written.
    struct OpenRow {
        uint32_t id;
        uint64_t lastUse = 0;
        std::vector<uint8_t> nulls;  // bit per column
        std::vector<std::string> cells;
    };
    // One packed row read so far: where each walked column's cell is.
    struct Cursor {
        const uint8_t* row = nullptr;
        const uint8_t* key = nullptr;  // its key row, nullptr when it is one
        const uint8_t* changed = nullptr;
        const uint8_t* nulls = nullptr;
        size_t walked = 0, rank = 0, pos = 0;
        std::vector<uint32_t> at;  // 0: NULL; kFromKey: as in the key row; else the cell's offset
    };
    static constexpr uint32_t kFromKey = 0xFFFFFFFFu;

    uint64_t& Loc(uint32_t id) { return locBlocks_[id >> kLocBits][id & kLocMask]; }
    uint64_t Loc(uint32_t id) const { return locBlocks_[id >> kLocBits][id & kLocMask]; }
    uint32_t AddId(uint64_t loc);
    const uint8_t* PackedRow(uint64_t loc) const;
    uint64_t Place(const uint8_t* bytes, size_t n);
    // Packs a whole row, against the current key row or as a new key row.
    uint64_t PackRow(Cells& row);  // may swap row with the key it becomes

    // The encoded cell of a non-null column, nullptr for NULL.
    const uint8_t* Cell(uint32_t id, size_t col) const;
    const uint8_t* PackedCell(const uint8_t* row, size_t col) const;
    int64_t IntOfCell(const uint8_t* cell, size_t col) const;
    // The cell as an unsigned number in the column's ascending order.
    uint64_t OrderKey(const uint8_t* cell, size_t col) const;
    Cursor& CursorOf(const uint8_t* row) const;
    size_t CellLength(const uint8_t* p, size_t col) const;
    std::string_view TextOfCell(const uint8_t* p, size_t col) const;
    uint8_t* PutText(uint8_t* p, size_t col, const char* text, size_t n);

    OpenRow& Open(uint32_t id);
    OpenRow& TakeSlot();
    void Seal(OpenRow& r);
    void SetCell(uint32_t id, size_t col, const uint8_t* bytes, size_t n);
    void InvalidateCursors() const;
    void Materialize();
    void MoveGap(size_t pos);

    static constexpr unsigned kLocBits = 12;
    static constexpr uint32_t kLocMask = (uint32_t(1) << kLocBits) - 1;
    static constexpr size_t kOpenSlots = 4;
    static constexpr uint32_t kNoRow = 0xFFFFFFFFu;

    std::vector<TColumnDef> cols_;
    std::vector<CellCode> codes_;
    std::vector<TTextDictionary> dicts_;  // per column, text columns only used
    size_t nullBytes_ = 0;
    size_t maxRowBytes_ = 0;  // of a fetched message's cells

    // Row id -> location of its packed bytes or its open slot.
    std::vector<std::unique_ptr<uint64_t[]>> locBlocks_;
    uint32_t stored_ = 0;  // rows in storage

    // Packed rows.
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    size_t chunkUsed_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> bigRows_;
    size_t bigBytes_ = 0;
    std::vector<uint64_t> keyLocs_;  // key rows by number
    Cells key_;                      // the current key row
    bool haveKey_ = false;
    Cells row_;                      // the row being packed
    std::vector<uint8_t> packed_;

    std::array<OpenRow, kOpenSlots> open_;
    uint64_t useClock_ = 0;
    mutable std::array<Cursor, 4> cursors_;
    mutable unsigned nextCursor_ = 0;

    // Visible order: identity until the first insertion out of sequence.
    bool identity_ = true;
    size_t count_ = 0;
    std::vector<uint32_t> order_;
    size_t gapStart_ = 0, gapLen_ = 0;

    std::unordered_map<uint64_t, std::string> localBlobs_;
};

}  // namespace lgx
