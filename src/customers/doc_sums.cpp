/*
 * Caches the first row of a keyed query together with its column names. Fetch replaces the row
 * when the key changes, and SetFields writes it by field index, looking the indexes up once per
 * table.
 */
#include "customers/doc_sums.h"

#include "infra/db/close_on_exit.h"

namespace lgx {

void TDocSums::Fetch(int64_t key) {
    if (key_ && *key_ == key) return;
    key_.reset();  // a failed run leaves nothing to reuse
    found_ = false;
    values_.clear();
    q_.Close();
    q_.ParamByName(param_).SetValue(Value(key));
    {
        TCloseOnExit<TIBCQueryEx> close(q_);
        q_.Open();
        // The column names are read on the first execution and kept, even if that key has no row.
        if (names_.empty())
            for (size_t i = 0; i < q_.FieldCount(); ++i) names_.push_back(q_.Fields(i).FieldName());
        if (!q_.Eof()) {
            found_ = true;
            for (size_t i = 0; i < q_.FieldCount(); ++i) values_.push_back(q_.Fields(i).AsValue());
        }
    }
    key_ = key;
}

void TDocSums::SetFields(TDbfTable& t) {
    if (!found_) return;
    if (pairedTable_ != &t) {
        fields_.clear();
        for (const auto& n : names_) fields_.push_back(t.FieldIndex(n));
        pairedTable_ = &t;
    }
    for (size_t i = 0; i < values_.size(); ++i) t.SetValue(fields_[i], values_[i]);
}

}  // namespace lgx
