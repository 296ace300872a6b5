/*
 * Packs parameter values into the binary message that a Firebird statement takes as input. Bind
 * asks TypeOfValue for the type each value travels in, has BuildLayout make new metadata when that
 * list of types differs from the last one, and then writes each value and its null flag at the
 * offsets the metadata gave. The types, offsets, length and metadata belong together and are
 * replaced together.
 */
#include "infra/db/input_message.h"

#include <algorithm>
#include <cstring>

#include "infra/db/blob_stream.h"
#include "infra/db/fb_client.h"
#include "infra/db/fb_dates.h"
#include "infra/db/query_params.h"
#include "infra/db/value_convert.h"

namespace lgx {

namespace {

constexpr unsigned kCsUtf8 = 4;
constexpr unsigned kMaxVarchar = 32765;

bool IsTextType(unsigned t) { return t == SQL_VARYING || t == SQL_TEXT; }

// The type a value travels in: its own, so that the engine converts it (a
// NULL keeps the declared type).
TSqlType TypeOfValue(const TParam& p, const TSqlType& declared, const std::string& owner) {
    // Declared types are compared here without the nullable bit, which BuildLayout adds.
    const Value& v = p.GetValue();
    switch (v.kind()) {
        case ValueKind::Null: return declared;
        case ValueKind::Boolean:
            // An input that is not boolean receives the value as the integer 1 or 0.
            return declared.type == SQL_BOOLEAN ? declared : TSqlType{SQL_INT64, 0, 8, 0, 0};
        case ValueKind::Integer: return TSqlType{SQL_INT64, 0, 8, 0, 0};
        case ValueKind::Float: return TSqlType{SQL_DOUBLE, 0, 8, 0, 0};
        // The engine writes decimal places as a negative scale: 12.34 travels as mantissa 1234
        // with scale -2.
        case ValueKind::Decimal: return TSqlType{SQL_INT64, 0, 8, -v.decimal().scale, 0};
        case ValueKind::DateTime:
            // A parameter marked as a date goes as a bare date whatever the input declares, so its
            // time part is not sent.
            if (p.IsDate() || declared.type == SQL_TYPE_DATE) return TSqlType{SQL_TYPE_DATE, 0, 4, 0, 0};
            if (declared.type == SQL_TYPE_TIME) return TSqlType{SQL_TYPE_TIME, 0, 4, 0, 0};
            return TSqlType{SQL_TIMESTAMP, 0, 8, 0, 0};
        case ValueKind::Text: {
            if (declared.type == SQL_BLOB) return declared;
            // The length is in bytes, not characters, and at least 1, so that an empty text still
            // gets a column of nonzero length.
            unsigned len = unsigned(std::max<size_t>(v.text().size(), 1));
            if (len > kMaxVarchar) RaiseDataSetError(owner, "Parameter '" + p.Name() + "': text too long");
            unsigned cs = IsTextType(declared.type) ? declared.cs : kCsUtf8;
            // Lengths grow in powers of two, so that texts of similar size share a layout.
            unsigned base = IsTextType(declared.type) ? declared.len : 32;
            while (base < len) base *= 2;
            return TSqlType{SQL_VARYING, 0, std::min(base, kMaxVarchar), 0, cs};
        }
    }
    return declared;
}

}  // namespace

TInputMessage::TInputMessage() = default;
TInputMessage::~TInputMessage() = default;

// With meta_ gone the next Bind that has inputs must build a layout, even if the value types are
// the same as before.
void TInputMessage::Reset() {
    count_ = 0;
    layoutTypes_.clear();
    meta_.reset();
    buf_.clear();
}

void TInputMessage::BuildLayout(TDbConnection& conn, const std::vector<TSqlType>& types) {
    const unsigned n = unsigned(types.size());
    fb::Status st;
    fb::Ref<Firebird::IMetadataBuilder> b(fb::Master()->getMetadataBuilder(&st, n));
    st.Check(conn);
    for (unsigned i = 0; i < n; ++i) {
        const TSqlType& d = types[i];
        // The low bit of a Firebird type code marks it nullable. It is set on each input so that a
        // NULL can be bound to it.
        b->setType(&st, i, d.type | 1);
        b->setSubType(&st, i, d.sub);
        b->setLength(&st, i, d.len);
        b->setScale(&st, i, d.scale);
        b->setCharSet(&st, i, d.cs);
    }
    fb::Ref<Firebird::IMessageMetadata> m(b->getMetadata(&st));
    st.Check(conn);
    std::vector<unsigned> offset(n), nullOffset(n);
    for (unsigned i = 0; i < n; ++i) {
        // Offsets come from the engine's metadata, since alignment and the place of the null flags
        // are its choice.
        offset[i] = m->getOffset(&st, i);
        nullOffset[i] = m->getNullOffset(&st, i);
    }
    unsigned length = m->getMessageLength(&st);
    st.Check(conn);
    // Members are replaced only after the last status check, so an error raised there leaves the
    // previous layout whole.
    meta_ = std::move(m);
    offset_ = std::move(offset);
    nullOffset_ = std::move(nullOffset);
    length_ = length;
    layoutTypes_ = types;
}

void TInputMessage::Bind(TDbConnection& conn, TDbTransaction& tr, const std::vector<TSqlType>& declared,
                         const std::vector<const TParam*>& values, const std::string& owner) {
    const size_t n = declared.size();
    // With no inputs a layout from earlier may remain in meta_, but count_ = 0 makes Metadata
    // return null and the cleared buffer makes Data return null.
    count_ = n;
    buf_.clear();
    if (n == 0) return;
    std::vector<TSqlType> want(n);
    // The values are matched to the inputs by position, so there must be at least as many values
    // as declared inputs.
    for (size_t i = 0; i < n; ++i) want[i] = TypeOfValue(*values[i], declared[i], owner);
    // Running with 5 and then 7 keeps the 64-bit integer layout; a NULL in between takes the
    // declared type and may force a new one.
    if (!meta_ || want != layoutTypes_) BuildLayout(conn, want);

    // Zeroed on each run, so nothing of an earlier value is left behind a shorter text or a NULL.
    buf_.assign(length_, 0);
    for (size_t i = 0; i < n; ++i) {
        const TParam& p = *values[i];
        const Value& v = p.GetValue();
        unsigned char* dst = buf_.data() + offset_[i];
        // In the null flag -1 means NULL and 0 means a value is present.
        int16_t nul = v.isNull() ? -1 : 0;
        std::memcpy(buf_.data() + nullOffset_[i], &nul, 2);
        if (v.isNull()) continue;
        const TSqlType& d = want[i];
        switch (d.type) {
            case SQL_INT64: {
                // A decimal's mantissa is copied as it is, because its scale is part of the
                // layout.
                int64_t x = v.kind() == ValueKind::Decimal ? v.decimal().mantissa
                            : v.kind() == ValueKind::Boolean ? (v.boolean() ? 1 : 0)
                                                             : v.integer();
                std::memcpy(dst, &x, 8);
                break;
            }
            case SQL_DOUBLE: {
                double x = v.floating();
                std::memcpy(dst, &x, 8);
                break;
            }
            case SQL_BOOLEAN: *dst = dbconv::ToBool(v) ? 1 : 0; break;
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TIMESTAMP: {
                int32_t dd;
                uint32_t tt;
                fbdate::FromDateTime(v.dateTime(), dd, tt);
                if (d.type == SQL_TYPE_DATE)
                    std::memcpy(dst, &dd, 4);
                else if (d.type == SQL_TYPE_TIME)
                    std::memcpy(dst, &tt, 4);
                else {
                    // A timestamp is the 4-byte date followed by the 4-byte time.
                    std::memcpy(dst, &dd, 4);
                    std::memcpy(dst + 4, &tt, 4);
                }
                break;
            }
            case SQL_VARYING: {
                const std::string& s = v.text();
                // A varying text is a 2-byte length and then the bytes. The cast loses nothing
                // because TypeOfValue refuses texts above kMaxVarchar.
                uint16_t len = uint16_t(s.size());
                std::memcpy(dst, &len, 2);
                std::memcpy(dst + 2, s.data(), s.size());
                break;
            }
            case SQL_BLOB: {
                // The message carries just the blob's id. The blob is created in tr, so the
                // statement has to run in that same transaction.
                BlobId id = WriteBlob(&tr, dbconv::ToText(v));
                std::memcpy(dst, &id.high, 4);
                std::memcpy(dst + 4, &id.low, 4);
                break;
            }
            // TypeOfValue gives non-null values only the types handled above; a type added there
            // needs a case here too.
            default: RaiseDataSetError(owner, "Parameter '" + p.Name() + "': unsupported value for its type");
        }
    }
}

}  // namespace lgx
