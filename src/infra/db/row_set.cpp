#include "infra/db/row_set.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <limits>

#include "infra/db/fb_dates.h"
#include "infra/db/value_convert.h"
#include "infra/errors.h"

namespace lgx {
namespace {

constexpr size_t kChunkBits = 20;
constexpr size_t kChunkSize = size_t(1) << kChunkBits;  // 1 MB
constexpr size_t kSmallText = 64 * 1024;               // longer texts get their own block
constexpr uint64_t kBigFlag = uint64_t(1) << 63;
constexpr size_t kBlockBytes = 256 * 1024;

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
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
void Store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

void TRowSet::Reset(std::vector<TColumnDef> cols) {
    cols_ = std::move(cols);
    nullBytes_ = (cols_.size() + 7) / 8;
    size_t off = nullBytes_;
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
        c.offset = uint32_t(off);
        off += c.width;
    }
    rowSize_ = std::max<size_t>(off, 1);
    size_t rows = std::max<size_t>(1, kBlockBytes / rowSize_);
    blockShift_ = 0;
    while ((size_t(2) << blockShift_) <= rows) ++blockShift_;
    blockMask_ = (uint32_t(1) << blockShift_) - 1;
    blocks_.clear();
    Clear();
}

void TRowSet::Clear() {
    // Keep the first row block and text chunk: per-record queries reopen often.
    if (blocks_.size() > 1) blocks_.resize(1);
    if (chunks_.size() > 1) chunks_.resize(1);
    chunkUsed_ = 0;
    bigTexts_.clear();
    bigBytes_ = 0;
    stored_ = 0;
    identity_ = true;
    count_ = 0;
    order_.clear();
    order_.shrink_to_fit();
    gapStart_ = gapLen_ = 0;
    localBlobs_.clear();
}

uint32_t TRowSet::NewRow() {
    uint32_t id = stored_;
    size_t block = id >> blockShift_;
    if (block >= blocks_.size()) blocks_.emplace_back(new uint8_t[size_t(blockMask_ + 1) * rowSize_]);
    ++stored_;
    uint8_t* r = Row(id);
    std::memset(r, 0, rowSize_);
    std::memset(r, 0xFF, nullBytes_);
    return id;
}

uint32_t TRowSet::CopyRow(uint32_t src) {
    uint32_t id = NewRow();
    std::memcpy(Row(id), Row(src), rowSize_);
    for (size_t c = 0; c < cols_.size(); ++c)
        if (auto* t = LocalBlobText(src, c)) localBlobs_[uint64_t(id) * cols_.size() + c] = *t;
    return id;
}

void TRowSet::Materialize() {
    if (!identity_) return;
    order_.resize(count_);
    for (size_t i = 0; i < count_; ++i) order_[i] = uint32_t(i);
    gapStart_ = count_;
    gapLen_ = 0;
    identity_ = false;
}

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
    if (identity_ && pos == count_ && id == count_) {
        ++count_;
        return;
    }
    Materialize();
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

void TRowSet::OrderErase(size_t pos) {
    Materialize();
    MoveGap(pos + 1);
    --gapStart_;
    ++gapLen_;
    --count_;
}

uint64_t TRowSet::PutText(const char* p, size_t n) {
    if (n == 0) return 0;
    if (n <= kChunkSize - chunkUsed_ && !chunks_.empty()) {  // the common case
        char* d = chunks_.back().get() + chunkUsed_;
        std::memcpy(d, p, n);
        uint64_t ref = (uint64_t(n) << 44) | (uint64_t(chunks_.size() - 1) << kChunkBits) | chunkUsed_;
        chunkUsed_ += n;
        return ref;
    }
    if (n > kSmallText) {
        std::unique_ptr<char[]> b(new char[n + sizeof(uint64_t)]);
        uint64_t len = n;
        std::memcpy(b.get(), &len, sizeof len);
        std::memcpy(b.get() + sizeof len, p, n);
        bigTexts_.push_back(std::move(b));
        bigBytes_ += n + sizeof len;
        return kBigFlag | (bigTexts_.size() - 1);
    }
    if (chunks_.empty() || chunkUsed_ + n > kChunkSize) {
        chunks_.emplace_back(new char[kChunkSize]);
        chunkUsed_ = 0;
    }
    size_t chunk = chunks_.size() - 1;
    std::memcpy(chunks_[chunk].get() + chunkUsed_, p, n);
    uint64_t ref = (uint64_t(n) << 44) | (uint64_t(chunk) << kChunkBits) | chunkUsed_;
    chunkUsed_ += n;
    return ref;
}

std::string_view TRowSet::TextOf(uint64_t ref) const {
    if (ref == 0) return {};
    if (ref & kBigFlag) {
        const char* b = bigTexts_[size_t(ref & ~kBigFlag)].get();
        uint64_t len;
        std::memcpy(&len, b, sizeof len);
        return {b + sizeof len, size_t(len)};
    }
    size_t n = size_t(ref >> 44);
    size_t chunk = size_t((ref >> kChunkBits) & 0xFFFFFF);
    size_t off = size_t(ref & (kChunkSize - 1));
    return {chunks_[chunk].get() + off, n};
}

std::string_view TRowSet::GetText(uint32_t id, size_t col) const {
    if (IsNull(id, col)) return {};
    return TextOf(Load<uint64_t>(Row(id) + cols_[col].offset));
}

BlobId TRowSet::GetBlobId(uint32_t id, size_t col) const {
    const uint8_t* p = Row(id) + cols_[col].offset;
    return BlobId{Load<int32_t>(p), Load<uint32_t>(p + 4)};
}

void TRowSet::SetBlobId(uint32_t id, size_t col, BlobId b) {
    uint8_t* r = Row(id);
    Store(r + cols_[col].offset, b.high);
    Store(r + cols_[col].offset + 4, b.low);
    SetNull(r, col, false);
    localBlobs_.erase(uint64_t(id) * cols_.size() + col);
}

void TRowSet::SetLocalBlobText(uint32_t id, size_t col, std::string_view text) {
    SetBlobId(id, col, BlobId{-1, 0xFFFFFFFFu});
    localBlobs_[uint64_t(id) * cols_.size() + col] = std::string(text);
}

const std::string* TRowSet::LocalBlobText(uint32_t id, size_t col) const {
    if (localBlobs_.empty()) return nullptr;
    auto it = localBlobs_.find(uint64_t(id) * cols_.size() + col);
    return it == localBlobs_.end() ? nullptr : &it->second;
}

int64_t TRowSet::GetInt(uint32_t id, size_t col) const {
    const TColumnDef& c = cols_[col];
    const uint8_t* p = Row(id) + c.offset;
    switch (c.width) {
        case 1: return Load<uint8_t>(p);
        case 2: return Load<int16_t>(p);
        case 4: return Load<int32_t>(p);
        default: return Load<int64_t>(p);
    }
}

Value TRowSet::Get(uint32_t id, size_t col) const {
    if (IsNull(id, col)) return Value();
    const TColumnDef& c = cols_[col];
    const uint8_t* p = Row(id) + c.offset;
    switch (c.type) {
        case TFieldType::ftBoolean: return Value(GetInt(id, col) != 0);
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint: return Value(GetInt(id, col));
        case TFieldType::ftFMTBcd: return Value(Decimal{GetInt(id, col), c.scale});
        case TFieldType::ftFloat:
            return c.width == 4 ? Value(double(Load<float>(p))) : Value(Load<double>(p));
        case TFieldType::ftDate: return Value(fbdate::ToDateTime(Load<int32_t>(p), 0));
        case TFieldType::ftTime:
            return Value(fbdate::ToDateTime(fbdate::kDelphiEpoch, Load<uint32_t>(p)));
        case TFieldType::ftDateTime:
            return Value(fbdate::ToDateTime(Load<int32_t>(p), Load<uint32_t>(p + 4)));
        case TFieldType::ftString: return Value(std::string(GetText(id, col)));
        default: return Value();
    }
}

void TRowSet::Set(uint32_t id, size_t col, const Value& v) {
    uint8_t* r = Row(id);
    const TColumnDef& c = cols_[col];
    if (v.isNull()) {
        SetNull(r, col, true);
        localBlobs_.erase(uint64_t(id) * cols_.size() + col);
        return;
    }
    uint8_t* p = r + c.offset;
    auto checkRange = [&](int64_t x, int64_t lo, int64_t hi) {
        if (x < lo || x > hi)
            throw ELgxError(std::to_string(x) + " is not a valid value for field '" + c.name +
                            "'. The allowed range is " + std::to_string(lo) + " to " + std::to_string(hi));
    };
    auto storeInt = [&](int64_t x) {
        switch (c.width) {
            case 1: Store(p, uint8_t(x)); break;
            case 2: checkRange(x, INT16_MIN, INT16_MAX); Store(p, int16_t(x)); break;
            case 4: checkRange(x, INT32_MIN, INT32_MAX); Store(p, int32_t(x)); break;
            default: Store(p, x); break;
        }
    };
    switch (c.type) {
        case TFieldType::ftBoolean: storeInt(dbconv::ToBool(v) ? 1 : 0); break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint: storeInt(dbconv::ToInt64(v)); break;
        case TFieldType::ftFMTBcd: storeInt(dbconv::ToDecimal(v, c.scale).mantissa); break;
        case TFieldType::ftFloat:
            if (c.width == 4)
                Store(p, float(dbconv::ToDouble(v)));
            else
                Store(p, dbconv::ToDouble(v));
            break;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            int32_t d;
            uint32_t t;
            fbdate::FromDateTime(dbconv::ToDateTime(v), d, t);
            if (c.type == TFieldType::ftDate) Store(p, d);
            else if (c.type == TFieldType::ftTime) Store(p, t);
            else {
                Store(p, d);
                Store(p + 4, t);
            }
            break;
        }
        case TFieldType::ftString: {
            std::string s = dbconv::ToText(v);
            Store(p, PutText(s.data(), s.size()));
            break;
        }
        case TFieldType::ftMemo:
        case TFieldType::ftBlob: SetLocalBlobText(id, col, dbconv::ToText(v)); return;
        default: throw ELgxError("Поле '" + c.name + "' не поддерживает запись значения");
    }
    SetNull(r, col, false);
}

bool TRowSet::SameValue(uint32_t a, uint32_t b, size_t col) const {
    bool na = IsNull(a, col), nb = IsNull(b, col);
    if (na || nb) return na == nb;
    const TColumnDef& c = cols_[col];
    if (c.type == TFieldType::ftString) return GetText(a, col) == GetText(b, col);
    if (c.type == TFieldType::ftMemo || c.type == TFieldType::ftBlob) {
        auto* ta = LocalBlobText(a, col);
        auto* tb = LocalBlobText(b, col);
        if (ta || tb) return ta && tb && *ta == *tb;
    }
    return std::memcmp(Row(a) + c.offset, Row(b) + c.offset, c.width) == 0;
}

void TRowSet::AppendMessage(const uint8_t* msg) {
    uint32_t id = stored_;
    size_t block = id >> blockShift_;
    if (block >= blocks_.size()) blocks_.emplace_back(new uint8_t[size_t(blockMask_ + 1) * rowSize_]);
    ++stored_;
    uint8_t* r = Row(id);
    std::memset(r, 0, nullBytes_);
    for (size_t i = 0; i < cols_.size(); ++i) {
        const TColumnDef& c = cols_[i];
        uint8_t* dst = r + c.offset;
        if (Load<int16_t>(msg + c.nullOffset)) {
            r[i >> 3] |= uint8_t(1u << (i & 7));
            std::memset(dst, 0, c.width);
            continue;
        }
        const uint8_t* src = msg + c.msgOffset;
        if (c.fbType != SQL_VARYING && c.fbType != SQL_TEXT && c.fbType != SQL_NULL) {
            // Fixed sizes, so the copies compile to plain moves.
            switch (c.width) {
                case 1: dst[0] = src[0]; break;
                case 2: std::memcpy(dst, src, 2); break;
                case 4: std::memcpy(dst, src, 4); break;
                default: std::memcpy(dst, src, 8); break;
            }
            continue;
        }
        switch (c.fbType) {
            case SQL_VARYING: {
                uint16_t n = Load<uint16_t>(src);
                Store(dst, PutText(reinterpret_cast<const char*>(src + 2), n));
                break;
            }
            case SQL_TEXT: {
                size_t n = c.fbLength;
                if (c.fixedChar)
                    while (n > 0 && src[n - 1] == ' ') --n;
                Store(dst, PutText(reinterpret_cast<const char*>(src), n));
                break;
            }
            case SQL_NULL:
                r[i >> 3] |= uint8_t(1u << (i & 7));
                break;
            default: std::memcpy(dst, src, c.width); break;
        }
    }
    if (identity_ && count_ == id)
        ++count_;
    else
        OrderInsert(count_, id);
}

size_t TRowSet::MemoryBytes() const {
    size_t n = blocks_.size() * size_t(blockMask_ + 1) * rowSize_;
    n += chunks_.size() * kChunkSize + bigBytes_;
    n += order_.capacity() * sizeof(uint32_t);
    for (auto& [k, v] : localBlobs_) n += v.capacity() + 32;
    return n;
}

}  // namespace lgx
