/*
 * Moves the current query row into the DBF record through a list of column and field index pairs.
 * The first Copy builds the list by name and later rows reuse it, so Reset must come before a
 * different query or table, or the old indexes would be applied to it.
 */
#include "customers/record_copy.h"

namespace lgx {

void TRecordCopier::Pair(TIBCQueryEx& q, TDbfTable& t) {
    // A missing field can throw halfway and leave paired_ false; the next Copy then pairs again,
    // and clearing drops the pairs gathered before the error.
    pairs_.clear();
    for (size_t i = 0; i < q.FieldCount(); ++i) {
        const std::string& name = q.Fields(i).FieldName();
        if (rule_ == TColumnCopy::AllButFirst && i == 0) continue;
        if ((rule_ == TColumnCopy::Visible || rule_ == TColumnCopy::VisibleNonNull) && hidden_.count(name)) continue;
        if (rule_ == TColumnCopy::WithField) {
            const int f = t.FindField(name);
            if (f >= 0) pairs_.emplace_back(i, f);
            continue;
        }
        pairs_.emplace_back(i, t.FieldIndex(name));  // the table's error for a missing field
    }
    paired_ = true;
}

void TRecordCopier::Copy(TIBCQueryEx& q, TDbfTable& t) {
    if (!paired_) Pair(q, t);
    for (const auto& [col, field] : pairs_) {
        TField& f = q.Fields(col);
        switch (rule_) {
            case TColumnCopy::AllAsText: t.SetText(field, f.AsString()); break;
            case TColumnCopy::VisibleNonNull:
                if (!f.IsNull()) t.SetValue(field, f.AsValue());
                break;
            case TColumnCopy::TextOrNonEmpty:
                if (f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftMemo)
                    t.SetText(field, f.AsString());
                else if (!f.IsNull() && !f.AsString().empty())
                    t.SetValue(field, f.AsValue());
                break;
            default: t.SetValue(field, f.AsValue()); break;
        }
    }
}

}  // namespace lgx
