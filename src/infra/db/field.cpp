/*
 * Reads and writes one column of a query's row set. A field keeps just the query and a column
 * index, so each access uses the row that is current at that moment. Most typed getters convert
 * the result of AsValue, while strings and integers have a direct path into the row set.
 */
#include "infra/db/field.h"

#include "infra/db/blob_stream.h"
#include "infra/db/ibc_query.h"
#include "infra/db/value_convert.h"
#include "infra/format.h"

namespace lgx {

const std::string& TField::FieldName() const { return q_->Rows().Columns()[index_].name; }
TFieldType TField::DataType() const { return q_->Rows().Columns()[index_].type; }
int TField::Scale() const { return q_->Rows().Columns()[index_].scale; }
unsigned TField::Size() const { return q_->Rows().Columns()[index_].size; }
bool TField::IsBlob() const {
    TFieldType t = DataType();
    return t == TFieldType::ftMemo || t == TFieldType::ftBlob;
}

bool TField::IsNull() const {
    if (!q_->HasCurrent()) return true;
    return q_->Rows().IsNull(q_->CurrentId(), index_);
}

// No current row reads as null. For blobs the text held locally is tried before the blob id, so an
// edited memo shows its new text without a read from the server.
Value TField::AsValue() const {
    if (!q_->HasCurrent()) return Value();
    uint32_t id = q_->CurrentId();
    const TRowSet& rows = q_->Rows();
    if (rows.IsNull(id, index_)) return Value();
    if (IsBlob()) {
        if (auto* t = rows.LocalBlobText(id, index_)) return Value(*t);
        TBlobStream s(q_->BlobTransaction(), rows.GetBlobId(id, index_));
        return Value(s.ReadAll());
    }
    return rows.Get(id, index_);
}

std::string TField::AsString() const {
    if (DataType() == TFieldType::ftString) {
        if (!q_->HasCurrent()) return {};
        return std::string(q_->Rows().GetText(q_->CurrentId(), index_));
    }
    Value v = AsValue();
    if (v.isNull()) return {};
    // The Value carries a DateTime and does not tell that the column has no time part, so dates
    // are formatted here by column type.
    if (DataType() == TFieldType::ftDate) return DateToStr(v.dateTime());
    return dbconv::ToText(v);
}

int64_t TField::AsInteger() const {
    switch (DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
            if (IsNull()) return 0;
            return q_->Rows().GetInt(q_->CurrentId(), index_);
        default: return dbconv::ToInt64(AsValue());
    }
}

double TField::AsFloat() const { return dbconv::ToDouble(AsValue()); }
Decimal TField::AsDecimal() const {
    Value v = AsValue();
    if (v.kind() == ValueKind::Decimal) return v.decimal();
    // The target scale is the column's own for ftFMTBcd and 4 otherwise, so a float column is
    // converted with 4 decimal places.
    return dbconv::ToDecimal(v, DataType() == TFieldType::ftFMTBcd ? Scale() : 4);
}
DateTime TField::AsDateTime() const { return dbconv::ToDateTime(AsValue()); }
bool TField::AsBoolean() const { return dbconv::ToBool(AsValue()); }

void TField::SetValue(const Value& v) {
    q_->CheckEditable(*this);
    // An empty string is written as NULL.
    if (v.isText() && v.text().empty()) {
        q_->Rows().Set(q_->CurrentId(), index_, Value());
        return;
    }
    q_->Rows().Set(q_->CurrentId(), index_, v);
}

std::unique_ptr<TBlobStream> TField::CreateBlobStream() const {
    // Callers must expect nullptr: for a non-blob column, a null or absent row, and text held
    // locally, which AsValue returns instead.
    if (!IsBlob() || IsNull() || q_->Rows().LocalBlobText(q_->CurrentId(), index_)) return nullptr;
    return std::make_unique<TBlobStream>(q_->BlobTransaction(), q_->Rows().GetBlobId(q_->CurrentId(), index_));
}

}  // namespace lgx
