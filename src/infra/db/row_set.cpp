/*
 * Stores fetched rows in memory as delta-packed bytes and reads, edits, orders and sorts them by
 * row id. AppendMessage encodes a message into row_, PackRow writes it against the current key
 * row, and Place puts the bytes in a chunk or block; the id table then points to them. Reads go
 * from Cell through PackedCell, which walks a row with mutable cursors, so const calls change
 * shared state too. A write takes the row through Open into a slot, and Seal packs it again with
 * PackRow. Visible order is held apart from storage. Reset must set the columns before rows are
 * added.
 */
#include "infra/db/row_set.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <limits>

#include "infra/db/fb_dates.h"
#include "infra/db/value_convert.h"
#include "infra/errors.h"

namespace lgx {
namespace {

// Row chunks grow from 64 KB to 1 MB, so a query with a few rows stays small.
constexpr size_t kFirstChunk = size_t(64) * 1024;
constexpr size_t kChunkSize = size_t(1) << 20;
// A row of exactly 64 KB still goes into a chunk. That is also the size of the first chunk, so a
// fresh chunk has room for it.
constexpr size_t kBigRow = size_t(64) * 1024;  // longer rows get their own block
// The two top bits of a location tell where a row is: bit 63 means an open slot, bit 62 a block of
// its own. With neither set, the upper half is a chunk number and the lower half an offset.
constexpr uint64_t kOpenFlag = uint64_t(1) << 63;
constexpr uint64_t kBigFlag = uint64_t(1) << 62;
// A 64-bit value needs ten groups of 7 bits, because nine carry just 63.
constexpr size_t kMaxVarInt = 10;

// The size follows from the index alone, so it is not stored: 64, 128, 256 and 512 KB, then 1 MB
// from index 4 on. Place and MemoryBytes both rely on this.
size_t ChunkBytes(size_t index) { return index >= 4 ? kChunkSize : kFirstChunk << index; }

uint8_t WidthOf(TFieldType t) {
    switch (t) {
        case TFieldType::ftBoolean: return 1;
        case TFieldType::ftSmallint: return 2;
        case TFieldType::ftInteger: return 4;
        case TFieldType::ftDate: return 4;
        case TFieldType::ftTime: return 4;
        default: return 8;
    }
}

template <class T>
T Load(const uint8_t* p) {
    T v;
    // Packed cells can start at odd addresses, so values are copied out instead of being read
    // through a cast pointer.
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
uint8_t* Store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
}

// Integers as LEB128 of their zigzag form: small magnitudes of either sign take one or two bytes.
uint8_t* PutVar(uint8_t* p, uint64_t v) {
    // The low 7 bits go first and the high bit says that more follow: 300 becomes 0xAC 0x02.
    while (v >= 0x80) {
        *p++ = uint8_t(v) | 0x80;
        v >>= 7;
    }
    *p++ = uint8_t(v);
    return p;
}
// The end is found from the bytes themselves, so p must be at the start of a value written by
// PutVar.
const uint8_t* ReadVar(const uint8_t* p, uint64_t& v) {
    v = 0;
    for (unsigned shift = 0;; shift += 7) {
        uint8_t b = *p++;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return p;
    }
}
const uint8_t* SkipVar(const uint8_t* p) {
    while (*p++ & 0x80) {
    }
    return p;
}
// Folds the sign into bit 0: 0, -1, 1, -2 become 0, 1, 2, 3, so -64 to 63 fit in one byte. Without
// it a negative number would take all ten bytes.
uint64_t Zig(int64_t x) { return (uint64_t(x) << 1) ^ uint64_t(x >> 63); }
int64_t Unzig(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }
uint8_t* PutInt(uint8_t* p, int64_t x) { return PutVar(p, Zig(x)); }
int64_t ReadInt(const uint8_t* p) {
    uint64_t v;
    ReadVar(p, v);
    return Unzig(v);
}

bool NullBit(const uint8_t* bits, size_t col) { return (bits[col >> 3] >> (col & 7) & 1) != 0; }
void SetNullBit(uint8_t* bits, size_t col, bool null) {
    if (null)
        bits[col >> 3] |= uint8_t(1u << (col & 7));
    else
        bits[col >> 3] &= uint8_t(~(1u << (col & 7)));
}

// An integer column's value in its source message.
int64_t LoadInt(const uint8_t* src, const TColumnDef& c) {
    switch (c.width) {
        case 1: return src[0];
        case 2: return Load<int16_t>(src);
        // A time is an unsigned count, while other 4-byte integers are signed and must be
        // sign-extended.
        case 4: return c.type == TFieldType::ftTime ? int64_t(Load<uint32_t>(src)) : Load<int32_t>(src);
        default: return Load<int64_t>(src);
    }
}

size_t VarLength(uint64_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

size_t BitCount(const uint8_t* bits, size_t bytes) {
    size_t n = 0;
    for (size_t i = 0; i < bytes; ++i) n += size_t(__builtin_popcount(bits[i]));
    return n;
}

}  // namespace

// A packed row:
//   key number    variable-length integer: 0 for a key row, else 1 + the number of its key row
//   changed bits  one per column: the column differs from the key row (a key row: is not NULL)
//   NULL bits     rows with a key only: one per changed column, set when it became NULL
//   cells         of the changed non-NULL columns, in column order

TRowSet::TRowSet() {
    // The id has no default value, and TakeSlot tests it to find a free slot.
    for (auto& r : open_) r.id = kNoRow;
}

TRowSet::~TRowSet() = default;

// Derives each column's width, its cell code and the largest encoded row, then sizes the
// per-column arrays. Clear comes last because it drops the locations and cursors that belong to
// the old layout.
void TRowSet::Reset(std::vector<TColumnDef> cols) {
    cols_ = std::move(cols);
    nullBytes_ = (cols_.size() + 7) / 8;
    codes_.clear();
    for (auto& c : cols_) {
        // ftFMTBcd keeps the source width: NUMERIC(4,2) is 16-bit in the database.
        if (c.type == TFieldType::ftFMTBcd)
            c.width = c.fbType == SQL_SHORT ? 2 : c.fbType == SQL_LONG ? 4 : 8;
        else if (c.type == TFieldType::ftBoolean && c.fbType != SQL_BOOLEAN)  // integer domain
            c.width = c.fbType == SQL_SHORT ? 2 : c.fbType == SQL_LONG ? 4 : 8;
        else if (c.type == TFieldType::ftFloat)
            c.width = c.fbType == SQL_FLOAT ? 4 : 8;
        else
            c.width = WidthOf(c.type);
        switch (c.type) {
            case TFieldType::ftBoolean:
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftLargeint:
            case TFieldType::ftFMTBcd:
            case TFieldType::ftDate:
            case TFieldType::ftTime: codes_.push_back(CellCode::Int); break;
            case TFieldType::ftDateTime: codes_.push_back(CellCode::DateTime); break;
            case TFieldType::ftString: codes_.push_back(CellCode::Text); break;
            default: codes_.push_back(CellCode::Raw); break;
        }
    }
    // An upper bound, so that AppendMessage can make room once per row. A text needs its tag plus
    // at most fbLength bytes: an Int, a DateTime and a 20-byte text give 10 + 20 + 30 = 60.
    maxRowBytes_ = 0;
    for (size_t i = 0; i < cols_.size(); ++i) {
        switch (codes_[i]) {
            case CellCode::Int: maxRowBytes_ += kMaxVarInt; break;
            case CellCode::DateTime: maxRowBytes_ += 2 * kMaxVarInt; break;
            case CellCode::Text: maxRowBytes_ += kMaxVarInt + cols_[i].fbLength; break;
            case CellCode::Raw: maxRowBytes_ += cols_[i].width; break;
        }
    }
    dicts_.clear();
    dicts_.resize(cols_.size());
    for (Cells* c : {&row_, &key_}) {
        c->at.assign(cols_.size(), 0);
        c->len.assign(cols_.size(), kNullCell);
    }
    for (auto& r : open_) {
        r.nulls.assign(nullBytes_, 0xFF);
        r.cells.assign(cols_.size(), std::string());
    }
    for (auto& c : cursors_) c.at.assign(cols_.size(), 0);
    Clear();
}

void TRowSet::Clear() {
    // Keep the first chunk and index block: per-record queries reopen often.
    if (chunks_.size() > 1) chunks_.resize(1);
    chunkUsed_ = 0;
    bigRows_.clear();
    bigBytes_ = 0;
    if (locBlocks_.size() > 1) locBlocks_.resize(1);
    stored_ = 0;
    // Key numbers start again from here, so the current key row is forgotten with them; a later
    // row would otherwise refer to a number that no longer exists.
    keyLocs_.clear();
    keyLocs_.shrink_to_fit();
    haveKey_ = false;
    for (auto& d : dicts_) d.Clear();
    for (auto& r : open_) r.id = kNoRow;
    // The kept first chunk is filled again from offset 0, so a new row can get the address of an
    // old one. Cursors match by address and would give the old row's offsets.
    InvalidateCursors();
    identity_ = true;
    count_ = 0;
    order_.clear();
    order_.shrink_to_fit();
    gapStart_ = gapLen_ = 0;
    localBlobs_.clear();
}

void TRowSet::InvalidateCursors() const {
    for (auto& c : cursors_) c.row = nullptr;
}

uint32_t TRowSet::AddId(uint64_t loc) {
    if (stored_ == kNoRow) throw ELgxError("Слишком много строк в результате запроса");
    uint32_t id = stored_;
    // Locations come in blocks of 4096 that stay in place, so growth copies no entries. Id 5000 is
    // entry 904 of block 1.
    if ((id >> kLocBits) >= locBlocks_.size()) locBlocks_.emplace_back(new uint64_t[size_t(kLocMask) + 1]);
    Loc(id) = loc;
    ++stored_;
    return id;
}

// Copies the bytes and returns their location. Chunks and big rows are separate allocations, so
// pointers from PackedRow stay good while more rows are added.
uint64_t TRowSet::Place(const uint8_t* bytes, size_t n) {
    if (n > kBigRow) {
        std::unique_ptr<uint8_t[]> b(new uint8_t[n]);
        std::memcpy(b.get(), bytes, n);
        bigRows_.push_back(std::move(b));
        bigBytes_ += n;
        return kBigFlag | (bigRows_.size() - 1);
    }
    // A row is not split between chunks, so a remainder that is too short stays unused.
    if (chunks_.empty() || chunkUsed_ + n > ChunkBytes(chunks_.size() - 1)) {
        chunks_.emplace_back(new uint8_t[ChunkBytes(chunks_.size())]);
        chunkUsed_ = 0;
    }
    std::memcpy(chunks_.back().get() + chunkUsed_, bytes, n);
    uint64_t loc = (uint64_t(chunks_.size() - 1) << 32) | chunkUsed_;
    chunkUsed_ += n;
    return loc;
}

const uint8_t* TRowSet::PackedRow(uint64_t loc) const {
    if (loc & kBigFlag) return bigRows_[size_t(loc & ~kBigFlag)].get();
    return chunks_[size_t(loc >> 32)].get() + uint32_t(loc);
}

// Cells are found through at and len, so row.bytes may be larger than the row. When the row
// becomes the key, its buffers are swapped into key_ and the caller is left with those of the
// former key, so row must be filled anew after the call.
uint64_t TRowSet::PackRow(Cells& row) {
    const size_t n = cols_.size();
    auto same = [&](size_t c) {
        const uint32_t len = row.len[c];
        return len == key_.len[c] &&
               (len == kNullCell || std::memcmp(row.bytes.data() + row.at[c], key_.bytes.data() + key_.at[c], len) == 0);
    };
    size_t full = 0, changed = 0, delta = 0;
    for (size_t c = 0; c < n; ++c)
        if (row.len[c] != kNullCell) full += row.len[c];
    if (haveKey_)
        for (size_t c = 0; c < n; ++c)
            if (!same(c)) {
                ++changed;
                if (row.len[c] != kNullCell) delta += row.len[c];
            }
    // A row refers to the key when that at least halves it; otherwise it starts a new key.
    const uint64_t keyRef = keyLocs_.size();
    // The key's size includes the 8 bytes of its keyLocs_ entry. With 10 columns and 100 bytes of
    // cells it is 1 + 2 + 100 + 8 = 111. If two columns differ and hold 20 bytes, a row with
    // keyRef 1 takes 1 + 2 + 1 + 20 = 24, and 48 <= 111 makes it a delta. With 52 bytes it takes
    // 56, and 112 is too much, so a new key starts.
    const size_t keySize = 1 + nullBytes_ + full + sizeof(uint64_t);
    const size_t deltaSize = VarLength(keyRef) + nullBytes_ + (changed + 7) / 8 + delta;
    const bool asDelta = haveKey_ && deltaSize * 2 <= keySize;

    packed_.resize(std::max(keySize, deltaSize));
    uint8_t* const base = packed_.data();
    uint8_t* p = PutVar(base, asDelta ? keyRef : 0);
    uint8_t* const changedBits = p;
    std::memset(changedBits, 0, nullBytes_);
    p += nullBytes_;
    uint8_t* const nullBits = p;
    if (asDelta) {
        std::memset(nullBits, 0, (changed + 7) / 8);
        p += (changed + 7) / 8;
    }
    // rank numbers the changed columns, so nullBits spends nothing on unchanged ones. If columns
    // 2, 5 and 9 differ and 5 became NULL, bit 1 is set.
    size_t rank = 0;
    for (size_t c = 0; c < n; ++c) {
        const uint32_t len = row.len[c];
        if (asDelta) {
            if (same(c)) continue;
            SetNullBit(changedBits, c, true);
            if (len == kNullCell) SetNullBit(nullBits, rank, true);
            ++rank;
        } else {
            if (len == kNullCell) continue;
            SetNullBit(changedBits, c, true);
        }
        if (len == kNullCell) continue;
        std::memcpy(p, row.bytes.data() + row.at[c], len);
        p += len;
    }
    const uint64_t loc = Place(base, size_t(p - base));
    if (!asDelta) {
        // The key's number is its index here. Following rows refer to it as that index plus one,
        // since 0 marks a key row.
        keyLocs_.push_back(loc);
        std::swap(key_, row);
        haveKey_ = true;
    }
    return loc;
}

// Finds the cursor already on this row, or takes over the next one in turn and parses the row's
// header. The reference is good until a later call gives that cursor to another row.
TRowSet::Cursor& TRowSet::CursorOf(const uint8_t* row) const {
    for (auto& c : cursors_)
        if (c.row == row) return c;
    Cursor& c = cursors_[nextCursor_++ % cursors_.size()];
    uint64_t ref;
    const uint8_t* p = ReadVar(row, ref);
    c.row = row;
    // The key number is turned into an address once, so the walk need not look it up for each
    // unchanged cell.
    c.key = ref ? PackedRow(keyLocs_[size_t(ref - 1)]) : nullptr;
    c.changed = p;
    p += nullBytes_;
    c.nulls = nullptr;
    if (ref) {
        c.nulls = p;
        p += (BitCount(c.changed, nullBytes_) + 7) / 8;
    }
    c.walked = c.rank = 0;
    c.pos = size_t(p - row);
    return c;
}

// Cells vary in length, so a column's offset is known only after those before it are passed. The
// cursor keeps the offsets it has found: reading the columns in order walks the row once, and
// going back to an earlier column decodes nothing.
const uint8_t* TRowSet::PackedCell(const uint8_t* row, size_t col) const {
    Cursor& c = CursorOf(row);
    while (c.walked <= col) {
        const size_t k = c.walked++;
        if (!NullBit(c.changed, k)) {
            c.at[k] = kFromKey;
            continue;
        }
        // rank must advance for NULL and non-NULL changes alike, to match the numbering PackRow
        // used.
        if (c.nulls && NullBit(c.nulls, c.rank++)) {
            c.at[k] = 0;
            continue;
        }
        c.at[k] = uint32_t(c.pos);
        c.pos += CellLength(row + c.pos, k);
    }
    const uint32_t at = c.at[col];
    // A key row has no key of its own, so this goes one level deep at most, and an unmarked column
    // in a key row is NULL. The inner call may take over c for the key row, so c must not be read
    // after it.
    if (at == kFromKey) return c.key ? PackedCell(c.key, col) : nullptr;
    // Offset 0 can stand for NULL because a row's header comes before its cells.
    return at == 0 ? nullptr : row + at;
}

// The pointer leads into packed bytes or into an open slot. One from a slot is lost when that cell
// is written or the slot is reused.
const uint8_t* TRowSet::Cell(uint32_t id, size_t col) const {
    const uint64_t loc = Loc(id);
    if (loc & kOpenFlag) {
        const OpenRow& r = open_[size_t(loc & 0xFF)];
        return NullBit(r.nulls.data(), col) ? nullptr : reinterpret_cast<const uint8_t*>(r.cells[col].data());
    }
    return PackedCell(PackedRow(loc), col);
}

size_t TRowSet::CellLength(const uint8_t* p, size_t col) const {
    switch (codes_[col]) {
        case CellCode::Int: return size_t(SkipVar(p) - p);
        case CellCode::DateTime: return size_t(SkipVar(SkipVar(p)) - p);
        // An odd tag is the whole cell, while an even one is followed by its text: tag 7 is text 3
        // of the dictionary, tag 10 precedes 5 bytes.
        case CellCode::Text: {
            uint64_t tag;
            const uint8_t* q = ReadVar(p, tag);
            return size_t(q - p) + ((tag & 1) ? 0 : size_t(tag >> 1));
        }
        case CellCode::Raw: break;
    }
    return cols_[col].width;
}

// A text cell: the number of a text of the column's dictionary (odd tag) or
// the text's length (even tag) followed by its bytes.
uint8_t* TRowSet::PutText(uint8_t* p, size_t col, const char* text, size_t n) {
    // When Intern returns kInline the text is kept in the cell itself. An empty text is not
    // offered to the dictionary and becomes the single byte 0, which keeps it distinct from NULL.
    const int64_t number = n ? dicts_[col].Intern(std::string_view(text, n)) : TTextDictionary::kInline;
    if (number != TTextDictionary::kInline) return PutVar(p, (uint64_t(number) << 1) | 1);
    p = PutVar(p, uint64_t(n) << 1);
    std::memcpy(p, text, n);
    return p + n;
}

std::string_view TRowSet::TextOfCell(const uint8_t* p, size_t col) const {
    uint64_t tag;
    const uint8_t* q = ReadVar(p, tag);
    if (tag & 1) return dicts_[col].Text(tag >> 1);
    return {reinterpret_cast<const char*>(q), size_t(tag >> 1)};
}

// Takes a free slot, or else the one used longest ago after packing its row. The slot comes back
// with id kNoRow and its old cells, so the caller must fill it and bind it to a row.
TRowSet::OpenRow& TRowSet::TakeSlot() {
    size_t slot = 0;
    for (size_t i = 0; i < open_.size(); ++i) {
        if (open_[i].id == kNoRow) {
            slot = i;
            break;
        }
        if (open_[i].lastUse < open_[slot].lastUse) slot = i;
    }
    OpenRow& r = open_[slot];
    if (r.id != kNoRow) Seal(r);
    r.lastUse = ++useClock_;
    return r;
}

// The row's packed bytes stay as they are, since copies may share them. Sealing later writes new
// bytes elsewhere and changes just this row's location.
TRowSet::OpenRow& TRowSet::Open(uint32_t id) {
    const uint64_t loc = Loc(id);
    if (loc & kOpenFlag) {
        OpenRow& r = open_[size_t(loc & 0xFF)];
        r.lastUse = ++useClock_;
        return r;
    }
    OpenRow& r = TakeSlot();
    const uint8_t* row = PackedRow(Loc(id));
    // Cells taken from the key row are copied as well, because Seal needs the whole row to pack it
    // against whichever key is current by then.
    for (size_t k = 0; k < cols_.size(); ++k) {
        const uint8_t* p = PackedCell(row, k);
        SetNullBit(r.nulls.data(), k, p == nullptr);
        if (p)
            r.cells[k].assign(reinterpret_cast<const char*>(p), CellLength(p, k));
        else
            r.cells[k].clear();
    }
    r.id = id;
    Loc(id) = kOpenFlag | uint64_t(&r - open_.data());
    return r;
}

void TRowSet::Seal(OpenRow& r) {
    size_t total = 0;
    for (size_t k = 0; k < cols_.size(); ++k) total += r.cells[k].size();
    // The buffer grows but does not shrink; PackRow goes by length, so old bytes beyond total do
    // not matter.
    if (row_.bytes.size() < total) row_.bytes.resize(total);
    size_t pos = 0;
    for (size_t k = 0; k < cols_.size(); ++k) {
        if (NullBit(r.nulls.data(), k)) {
            row_.len[k] = kNullCell;
            continue;
        }
        std::memcpy(row_.bytes.data() + pos, r.cells[k].data(), r.cells[k].size());
        row_.at[k] = uint32_t(pos);
        row_.len[k] = uint32_t(r.cells[k].size());
        pos += r.cells[k].size();
    }
    // The location is replaced while r.id still names the row. Clearing the id then frees the
    // slot.
    Loc(r.id) = PackRow(row_);
    r.id = kNoRow;
}

// The row starts in a slot and has no packed bytes until it is sealed. If AddId throws, the slot's
// id is still kNoRow and the slot stays free.
uint32_t TRowSet::NewRow() {
    OpenRow& r = TakeSlot();
    std::fill(r.nulls.begin(), r.nulls.end(), uint8_t(0xFF));
    for (auto& c : r.cells) c.clear();
    r.id = AddId(kOpenFlag | uint64_t(&r - open_.data()));
    return r.id;
}

uint32_t TRowSet::CopyRow(uint32_t src) {
    // Packed bytes never change, so the copy shares them until either row is written.
    if (Loc(src) & kOpenFlag) Seal(open_[size_t(Loc(src) & 0xFF)]);
    // src had to be sealed first: a slot belongs to one row, and a shared slot location would make
    // a write to one row show in the other.
    uint32_t id = AddId(Loc(src));
    for (size_t c = 0; c < cols_.size(); ++c)
        if (auto* t = LocalBlobText(src, c)) localBlobs_[uint64_t(id) * cols_.size() + c] = *t;
    return id;
}

void TRowSet::CopyValues(uint32_t dst, uint32_t src) {
    // Without this test an open row would be sealed, and its blob texts assigned to themselves,
    // for nothing.
    if (dst == src) return;
    if (Loc(src) & kOpenFlag) Seal(open_[size_t(Loc(src) & 0xFF)]);
    // The pending values of dst are about to be replaced, so its slot is released without packing.
    // Left bound, it would later be sealed over the new location.
    if (Loc(dst) & kOpenFlag) open_[size_t(Loc(dst) & 0xFF)].id = kNoRow;
    Loc(dst) = Loc(src);
    for (size_t c = 0; c < cols_.size(); ++c) {
        const uint64_t key = uint64_t(dst) * cols_.size() + c;
        if (auto* t = LocalBlobText(src, c))
            localBlobs_[key] = *t;
        else
            localBlobs_.erase(key);
    }
}

// Writes out the order that identity_ implied, position i holding id i, with an empty gap at the
// end. Later changes can then move ids freely.
void TRowSet::Materialize() {
    if (!identity_) return;
    order_.resize(count_);
    for (size_t i = 0; i < count_; ++i) order_[i] = uint32_t(i);
    gapStart_ = count_;
    gapLen_ = 0;
    identity_ = false;
}

// Slides the ids between the old and new gap positions to the other side, so the cost is the
// distance moved. With A B C D and a gap of 2 at the end, MoveGap(1) gives A _ _ B C D, and
// IdAt(1) reads order_[1 + 2], which is B.
void TRowSet::MoveGap(size_t pos) {
    if (pos < gapStart_) {
        size_t n = gapStart_ - pos;
        std::memmove(&order_[pos + gapLen_], &order_[pos], n * sizeof(uint32_t));
    } else if (pos > gapStart_) {
        size_t n = pos - gapStart_;
        std::memmove(&order_[gapStart_], &order_[gapStart_ + gapLen_], n * sizeof(uint32_t));
    }
    gapStart_ = pos;
}

void TRowSet::OrderInsert(size_t pos, uint32_t id) {
    // Ids are given out in sequence, so plain appending keeps position equal to id and needs no
    // array.
    if (identity_ && pos == count_ && id == count_) {
        ++count_;
        return;
    }
    Materialize();
    // Half the count is added, but at least 1024, so repeated inserts seldom enlarge the array:
    // 10000 ids get 5000 free places.
    if (gapLen_ == 0) {
        // Grow: put the gap at the end of a bigger array, then move it.
        size_t add = std::max<size_t>(count_ / 2, 1024);
        MoveGap(count_);
        order_.resize(count_ + add);
        gapStart_ = count_;
        gapLen_ = add;
    }
    MoveGap(pos);
    order_[gapStart_] = id;
    ++gapStart_;
    --gapLen_;
    ++count_;
}

// The gap is put just after pos and then widened back over it. The row itself stays in storage
// under its id.
void TRowSet::OrderErase(size_t pos) {
    Materialize();
    MoveGap(pos + 1);
    --gapStart_;
    ++gapLen_;
    --count_;
}

bool TRowSet::IsNull(uint32_t id, size_t col) const { return Cell(id, col) == nullptr; }

// The view is empty for NULL, for an empty text and for a column that is not text; IsNull tells
// the first two apart.
std::string_view TRowSet::GetText(uint32_t id, size_t col) const {
    const uint8_t* p = codes_[col] == CellCode::Text ? Cell(id, col) : nullptr;
    return p ? TextOfCell(p, col) : std::string_view();
}

BlobId TRowSet::GetBlobId(uint32_t id, size_t col) const {
    const uint8_t* p = codes_[col] == CellCode::Raw && cols_[col].width == 8 ? Cell(id, col) : nullptr;
    if (!p) return {};
    return BlobId{Load<int32_t>(p), Load<uint32_t>(p + 4)};
}

// Stores a cell that is already encoded. The bytes must lie outside row_ and the open slots, since
// Open may seal one row and load another there.
void TRowSet::SetCell(uint32_t id, size_t col, const uint8_t* bytes, size_t n) {
    OpenRow& r = Open(id);
    r.cells[col].assign(reinterpret_cast<const char*>(bytes), n);
    SetNullBit(r.nulls.data(), col, false);
}

void TRowSet::SetBlobId(uint32_t id, size_t col, BlobId b) {
    uint8_t cell[8];
    Store(Store(cell, b.high), b.low);
    SetCell(id, col, cell, sizeof cell);
    // A new id replaces any text kept for this cell, which LocalBlobText would otherwise still
    // find.
    localBlobs_.erase(uint64_t(id) * cols_.size() + col);
}

// SetBlobId must come first because it erases the cell's entry. The id written here is the one
// IsLocal recognises.
void TRowSet::SetLocalBlobText(uint32_t id, size_t col, std::string_view text) {
    SetBlobId(id, col, BlobId{-1, 0xFFFFFFFFu});
    localBlobs_[uint64_t(id) * cols_.size() + col] = std::string(text);
}

const std::string* TRowSet::LocalBlobText(uint32_t id, size_t col) const {
    if (localBlobs_.empty()) return nullptr;
    // Cells are numbered row by row: with 12 columns, column 5 of row 3 has key 3 * 12 + 5 = 41.
    auto it = localBlobs_.find(uint64_t(id) * cols_.size() + col);
    return it == localBlobs_.end() ? nullptr : &it->second;
}

int64_t TRowSet::GetInt(uint32_t id, size_t col) const {
    const uint8_t* p = Cell(id, col);
    return p ? IntOfCell(p, col) : 0;
}

int64_t TRowSet::IntOfCell(const uint8_t* p, size_t col) const {
    switch (codes_[col]) {
        case CellCode::Int:
        // For a DateTime this is the date part alone, as ReadInt stops after the first number.
        case CellCode::DateTime: return ReadInt(p);
        case CellCode::Raw:
            switch (cols_[col].width) {
                case 1: return p[0];
                case 2: return Load<int16_t>(p);
                case 4: return Load<int32_t>(p);
                default: return Load<int64_t>(p);
            }
        case CellCode::Text: break;
    }
    return 0;
}

Value TRowSet::Get(uint32_t id, size_t col) const {
    const uint8_t* p = Cell(id, col);
    if (!p) return Value();
    const TColumnDef& c = cols_[col];
    switch (c.type) {
        case TFieldType::ftBoolean: return Value(ReadInt(p) != 0);
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint: return Value(ReadInt(p));
        case TFieldType::ftFMTBcd: return Value(Decimal{ReadInt(p), c.scale});
        case TFieldType::ftFloat:
            return c.width == 4 ? Value(double(Load<float>(p))) : Value(Load<double>(p));
        case TFieldType::ftDate: return Value(fbdate::ToDateTime(int32_t(ReadInt(p)), 0));
        // A time has no day of its own, so the epoch day is passed with it.
        case TFieldType::ftTime: return Value(fbdate::ToDateTime(fbdate::kDelphiEpoch, uint32_t(ReadInt(p))));
        case TFieldType::ftDateTime: {
            uint64_t d, t;
            ReadVar(ReadVar(p, d), t);
            return Value(fbdate::ToDateTime(int32_t(Unzig(d)), uint32_t(Unzig(t))));
        }
        case TFieldType::ftString: return Value(std::string(TextOfCell(p, col)));
        default: return Value();
    }
}

void TRowSet::Set(uint32_t id, size_t col, const Value& v) {
    const TColumnDef& c = cols_[col];
    if (v.isNull()) {
        OpenRow& r = Open(id);
        SetNullBit(r.nulls.data(), col, true);
        r.cells[col].clear();
        localBlobs_.erase(uint64_t(id) * cols_.size() + col);
        return;
    }
    auto checkRange = [&](int64_t x, int64_t lo, int64_t hi) {
        if (x < lo || x > hi)
            throw ELgxError(std::to_string(x) + " is not a valid value for field '" + c.name +
                            "'. The allowed range is " + std::to_string(lo) + " to " + std::to_string(hi));
    };
    // The value is converted and checked before the row is touched.
    uint8_t cell[2 * kMaxVarInt];
    uint8_t* end = cell;
    // The encoding could hold a larger number, so the width sets the limit: 40000 raises for a
    // 2-byte column. For a decimal it is the scaled mantissa that must fit.
    auto putInt = [&](int64_t x) {
        switch (c.width) {
            case 1: x = uint8_t(x); break;
            case 2: checkRange(x, INT16_MIN, INT16_MAX); break;
            case 4: checkRange(x, INT32_MIN, INT32_MAX); break;
            default: break;
        }
        end = PutInt(cell, x);
    };
    switch (c.type) {
        case TFieldType::ftBoolean: putInt(dbconv::ToBool(v) ? 1 : 0); break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint: putInt(dbconv::ToInt64(v)); break;
        case TFieldType::ftFMTBcd: putInt(dbconv::ToDecimal(v, c.scale).mantissa); break;
        case TFieldType::ftFloat:
            end = c.width == 4 ? Store(cell, float(dbconv::ToDouble(v))) : Store(cell, dbconv::ToDouble(v));
            break;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            int32_t d;
            uint32_t t;
            fbdate::FromDateTime(dbconv::ToDateTime(v), d, t);
            if (c.type == TFieldType::ftDate)
                end = PutInt(cell, d);
            else if (c.type == TFieldType::ftTime)
                end = PutInt(cell, t);
            else
                end = PutInt(PutInt(cell, d), t);
            break;
        }
        case TFieldType::ftString: {
            const std::string s = dbconv::ToText(v);
            // Whether the dictionary takes the text is not known yet, so there is room for a tag
            // and the whole text.
            std::string bytes(kMaxVarInt + s.size(), '\0');
            uint8_t* b = reinterpret_cast<uint8_t*>(bytes.data());
            SetCell(id, col, b, size_t(PutText(b, col, s.data(), s.size()) - b));
            return;
        }
        case TFieldType::ftMemo:
        case TFieldType::ftBlob: SetLocalBlobText(id, col, dbconv::ToText(v)); return;
        default: throw ELgxError("Поле '" + c.name + "' не поддерживает запись значения");
    }
    SetCell(id, col, cell, size_t(end - cell));
}

bool TRowSet::SameValue(uint32_t a, uint32_t b, size_t col) const {
    const uint8_t* pa = Cell(a, col);
    const uint8_t* pb = Cell(b, col);
    if (!pa || !pb) return !pa && !pb;
    const TColumnDef& c = cols_[col];
    // One row may hold a text by number and another by its bytes, so the texts are compared and
    // not the cells.
    if (codes_[col] == CellCode::Text) return TextOfCell(pa, col) == TextOfCell(pb, col);
    if (c.type == TFieldType::ftMemo || c.type == TFieldType::ftBlob) {
        auto* ta = LocalBlobText(a, col);
        auto* tb = LocalBlobText(b, col);
        // Local texts share one placeholder id, so comparing cells would make them all equal. A
        // local text equals only another local text.
        if (ta || tb) return ta && tb && *ta == *tb;
    }
    // Other cells are written one way only, so equal values have equal bytes.
    const size_t n = CellLength(pa, col);
    return n == CellLength(pb, col) && std::memcmp(pa, pb, n) == 0;
}

void TRowSet::AppendMessage(const uint8_t* msg) {
    Cells& r = row_;
    // PackRow may have swapped row_ with the former key's buffers, so the size is checked for each
    // message.
    if (r.bytes.size() < maxRowBytes_) r.bytes.resize(maxRowBytes_);
    uint8_t* const base = r.bytes.data();
    uint8_t* p = base;
    for (size_t i = 0; i < cols_.size(); ++i) {
        const TColumnDef& c = cols_[i];
        // A nonzero indicator marks NULL, and the data field is then not read.
        if (Load<int16_t>(msg + c.nullOffset) || c.fbType == SQL_NULL) {
            r.len[i] = kNullCell;
            continue;
        }
        const uint8_t* src = msg + c.msgOffset;
        uint8_t* const start = p;
        switch (c.fbType) {
            case SQL_VARYING:
                p = PutText(p, i, reinterpret_cast<const char*>(src + 2), Load<uint16_t>(src));
                break;
            case SQL_TEXT: {
                size_t n = c.fbLength;
                // Trailing blanks are padding in a fixed-length column. A value made up of blanks
                // becomes an empty text, not NULL.
                if (c.fixedChar)
                    while (n > 0 && src[n - 1] == ' ') --n;
                p = PutText(p, i, reinterpret_cast<const char*>(src), n);
                break;
            }
            default:
                switch (codes_[i]) {
                    case CellCode::Int: p = PutInt(p, LoadInt(src, c)); break;
                    case CellCode::DateTime:
                        p = PutInt(PutInt(p, Load<int32_t>(src)), Load<uint32_t>(src + 4));
                        break;
                    case CellCode::Text: break;  // no other source type gives text
                    case CellCode::Raw:
                        std::memcpy(p, src, c.width);
                        p += c.width;
                        break;
                }
        }
        // Even an empty text writes a byte, so an encoding that wrote nothing has no value and is
        // kept as NULL.
        if (p == start) {
            r.len[i] = kNullCell;
            continue;
        }
        r.at[i] = uint32_t(start - base);
        r.len[i] = uint32_t(p - start);
    }
    const uint32_t id = AddId(PackRow(r));
    // The row goes to the end of the visible order. Once the order is an array, or a stored row
    // was left out of it, position and id can differ and OrderInsert has to record the id.
    if (identity_ && count_ == id)
        ++count_;
    else
        OrderInsert(count_, id);
}

// Allocated capacity is counted, not use, so a nearly empty chunk counts in full. Cursors and
// column tables are left out.
size_t TRowSet::MemoryBytes() const {
    size_t n = bigBytes_;
    for (size_t i = 0; i < chunks_.size(); ++i) n += ChunkBytes(i);
    n += locBlocks_.size() * (size_t(kLocMask) + 1) * sizeof(uint64_t);
    n += keyLocs_.capacity() * sizeof(uint64_t);
    n += order_.capacity() * sizeof(uint32_t);
    n += key_.bytes.capacity() + row_.bytes.capacity() + packed_.capacity();
    for (auto& d : dicts_) n += d.MemoryBytes();
    for (auto& r : open_)
        for (auto& s : r.cells) n += s.capacity();
    for (auto& [k, v] : localBlobs_) n += v.capacity() + 32;
    return n;
}

bool TRowSet::Sortable(const TColumnDef& c) {
    switch (c.type) {
        case TFieldType::ftBoolean:
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftFMTBcd:
        case TFieldType::ftFloat:
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: return true;
        default: return false;
    }
}

uint64_t TRowSet::OrderKey(const uint8_t* p, size_t col) const {
    constexpr uint64_t kSign = uint64_t(1) << 63;
    const TColumnDef& c = cols_[col];
    switch (c.type) {
        case TFieldType::ftFloat: {
            // IEEE bits ordered as numbers: negatives inverted, positives above them.
            double d = c.width == 4 ? double(Load<float>(p)) : Load<double>(p);
            if (d == 0) d = 0;  // -0 sorts with 0
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            // The raw bits of -2 are greater than those of -1, so inverting puts -2 first. It also
            // clears the top bit, which is set for positive numbers, so negatives come below them.
            return bits & kSign ? ~bits : bits | kSign;
        }
        case TFieldType::ftDateTime: {
            uint64_t d, t;
            ReadVar(ReadVar(p, d), t);
            // Firebird's time of day is in units of 1/10000 s.
            constexpr int64_t kTimeUnitsPerDay = int64_t(86400) * 10000;
            // Day and time become one count, so a single comparison orders both: day 2 at one
            // second gives 2 * 864000000 + 10000 = 1728010000 before the sign bit is flipped.
            return uint64_t(Unzig(d) * kTimeUnitsPerDay + Unzig(t)) ^ kSign;
        }
        // Flipping the sign bit turns signed order into unsigned: -1 becomes 0x7FFFFFFFFFFFFFFF,
        // just below 0 at 0x8000000000000000. Decimals can be compared by mantissa because a
        // column has one scale.
        default: return uint64_t(IntOfCell(p, col)) ^ kSign;
    }
}

// Columns are checked before anything changes, so a refused sort leaves the order as it was.
// Sorting rewrites the order index; rows keep their ids and bytes.
void TRowSet::SortBy(const std::vector<size_t>& cols) {
    for (size_t col : cols)
        if (col >= cols_.size() || !Sortable(cols_[col]))
            throw ELgxError("Rows cannot be ordered by column " + std::to_string(col + 1));
    const size_t n = count_, k = cols.size();
    if (n < 2 || k == 0) return;
    // Keys of every row once, in visible order (the walk the packed rows are fastest for).
    std::vector<uint64_t> keys(n * k);
    std::vector<uint8_t> nulls(n * k);
    for (size_t pos = 0; pos < n; ++pos) {
        const uint32_t id = IdAt(pos);
        for (size_t j = 0; j < k; ++j) {
            const uint8_t* p = Cell(id, cols[j]);
            nulls[pos * k + j] = p == nullptr;
            keys[pos * k + j] = p ? OrderKey(p, cols[j]) : 0;
        }
    }
    // Positions are sorted instead of ids because the keys are stored by position.
    std::vector<uint32_t> positions(n);
    for (size_t i = 0; i < n; ++i) positions[i] = uint32_t(i);
    std::stable_sort(positions.begin(), positions.end(), [&](uint32_t a, uint32_t b) {
        const uint64_t* ka = &keys[size_t(a) * k];
        const uint64_t* kb = &keys[size_t(b) * k];
        const uint8_t* na = &nulls[size_t(a) * k];
        const uint8_t* nb = &nulls[size_t(b) * k];
        for (size_t j = 0; j < k; ++j) {
            // The flags must be compared before the keys, since the 0 stored for NULL is also the
            // key of the smallest 64-bit integer.
            if (na[j] != nb[j]) return na[j] > nb[j];  // NULL first
            if (ka[j] != kb[j]) return ka[j] < kb[j];
        }
        return false;
    });
    keys = {};
    nulls = {};
    // IdAt still reads the old order here, so the new one is built aside and moved in afterwards.
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = IdAt(positions[i]);
    order_ = std::move(order);
    identity_ = false;
    // The new array has no free places, so the gap is empty at its end and the next insertion
    // enlarges the array.
    gapStart_ = n;
    gapLen_ = 0;
}

}  // namespace lgx
