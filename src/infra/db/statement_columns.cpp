/*
 * Turns the message metadata of a prepared Firebird statement into the program's own descriptions.
 * Inputs are copied almost as they come, while output columns also get a field type from
 * FieldTypeOf, which may ask the connection about a column's domain. Both loops stop once st holds
 * a failure and return what was gathered so far, so a result counts only after the caller has
 * checked st.
 */
#include "infra/db/statement_columns.h"

namespace lgx {

namespace {

constexpr unsigned kCsOctets = 1;

// Lengths arrive in bytes, while a column's size is in characters: a UTF8 column of 80 bytes gets
// size 80 / 4 = 20.
unsigned BytesPerChar(unsigned cs) {
    switch (cs) {
        case 3: return 3;   // UNICODE_FSS
        case 4: return 4;   // UTF8
        default: return 1;
    }
}

// A failed call gives no text.
std::string Text(const char* p) { return p ? std::string(p) : std::string(); }

// Expects fbType, fbLength, relation and origin to be filled in already, and sets size, scale and
// fixedChar on the way.
TFieldType FieldTypeOf(TDbConnection& conn, TColumnDef& col, int scale, unsigned cs, int sub) {
    switch (col.fbType) {
        case SQL_TEXT:
            col.fixedChar = cs != kCsOctets;
            col.size = col.fbLength / BytesPerChar(cs);
            return TFieldType::ftString;
        case SQL_VARYING:
            col.size = col.fbLength / BytesPerChar(cs);
            return TFieldType::ftString;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // Firebird gives decimal places as a negative scale: a stored 12345 with scale -2
            // means 123.45, and col.scale becomes 2. Testing this first limits the domain lookup
            // to whole-number columns.
            if (scale < 0) {
                col.scale = -scale;
                return TFieldType::ftFMTBcd;
            }
            if (conn.IsBooleanDomainField(col.relation, col.origin)) return TFieldType::ftBoolean;
            return col.fbType == SQL_SHORT  ? TFieldType::ftSmallint
                   : col.fbType == SQL_LONG ? TFieldType::ftInteger
                                            : TFieldType::ftLargeint;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return TFieldType::ftFloat;
        case SQL_TIMESTAMP: return TFieldType::ftDateTime;
        case SQL_TYPE_DATE: return TFieldType::ftDate;
        case SQL_TYPE_TIME: return TFieldType::ftTime;
        // Blob subtype 1 is text in Firebird; other subtypes are treated as binary.
        case SQL_BLOB: return sub == 1 ? TFieldType::ftMemo : TFieldType::ftBlob;
        case SQL_BOOLEAN: return TFieldType::ftBoolean;
        case SQL_NULL: return TFieldType::ftString;
        default: return TFieldType::ftBlob;  // arrays: the id only
    }
}

}  // namespace

std::vector<TSqlType> DescribeInputs(Firebird::IMessageMetadata* meta, fb::Status& st) {
    std::vector<TSqlType> inputs;
    unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n && !st.Failed(); ++i) {
        TSqlType d;
        // The lowest bit of a Firebird type code only marks a nullable value. Clearing it turns
        // 449 into 448, so one constant matches both forms.
        d.type = meta->getType(&st, i) & ~1u;
        d.sub = meta->getSubType(&st, i);
        d.len = meta->getLength(&st, i);
        d.scale = meta->getScale(&st, i);
        d.cs = meta->getCharSet(&st, i);
        inputs.push_back(d);
    }
    return inputs;
}

std::vector<TColumnDef> DescribeColumns(TDbConnection& conn, Firebird::IMessageMetadata* meta, fb::Status& st) {
    std::vector<TColumnDef> cols;
    unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n && !st.Failed(); ++i) {
        TColumnDef col;
        col.name = Text(meta->getAlias(&st, i));
        col.relation = Text(meta->getRelation(&st, i));
        col.origin = Text(meta->getField(&st, i));
        col.fbType = meta->getType(&st, i) & ~1u;
        col.fbLength = meta->getLength(&st, i);
        col.msgOffset = meta->getOffset(&st, i);
        col.nullOffset = meta->getNullOffset(&st, i);
        int scale = meta->getScale(&st, i);
        unsigned cs = meta->getCharSet(&st, i);
        int sub = meta->getSubType(&st, i);
        // Checked before the type is chosen, so a half-read column neither reaches the domain
        // lookup nor enters the result.
        if (st.Failed()) break;
        col.type = FieldTypeOf(conn, col, scale, cs, sub);
        cols.push_back(std::move(col));
    }
    return cols;
}

}  // namespace lgx
