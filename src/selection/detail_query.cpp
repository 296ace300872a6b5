/*
 * Runs a per-record query and copies its first row into a dictionary as text. LoadInto takes the
 * statement for the macro value from variants_, building it on first use, and records the column
 * names in columns_. LoadNoRowInto replays those names with empty texts. Attach has to precede the
 * first load, since statements are built on its connection.
 */
#include "selection/detail_query.h"

#include "infra/db/close_on_exit.h"
#include "infra/db/field.h"

namespace lgx {

TDetailQuery::TDetailQuery(std::string name, const std::string& sql, std::string macro)
    : name_(std::move(name)), sql_(sql), macro_(std::move(macro)) {}

void TDetailQuery::Attach(TDbConnection* db, TDbTransaction* tr) {
    // Kept statements are bound to the previous connection and transaction, so they cannot be
    // reused.
    variants_.clear();
    db_ = db;
    tr_ = tr;
}

TIBCQueryEx& TDetailQuery::Variant(const std::string& macroValue) {
    auto it = variants_.find(macroValue);
    if (it != variants_.end()) return *it->second;
    auto q = std::make_unique<TIBCQueryEx>(db_, name_);
    if (tr_) q->SetTransaction(tr_);
    q->SetSQL(sql_);
    if (!macro_.empty()) q->SetMacro(macro_, macroValue);
    return *variants_.emplace(macroValue, std::move(q)).first->second;
}

void TDetailQuery::LoadInto(TStrDict& dict, const TDetailParams& params, const std::string& macroValue) {
    // Without a macro, any macroValue is ignored and one statement under the empty key serves
    // every load.
    TIBCQueryEx& q = Variant(macro_.empty() ? std::string() : macroValue);
    q.Close();
    for (const auto& [name, value] : params) q.ParamByName(name).SetValue(value);
    TCloseOnExit closer(q);
    ++opens_;
    q.Open();
    const bool hasRow = !q.IsEmpty();
    if (hasRow) q.First();
    columns_.clear();
    // Runs without a row too, so the dictionary gets the same keys either way.
    for (size_t i = 0; i < q.FieldCount(); ++i) {
        TField& f = q.Fields(i);
        columns_.push_back(f.FieldName());
        DictAdd(dict, f.FieldName(), hasRow ? f.AsString() : std::string());
    }
}

void TDetailQuery::LoadNoRowInto(TStrDict& dict, const TDetailParams& params, const std::string& macroValue) {
    if (columns_.empty()) return LoadInto(dict, params, macroValue);
    for (const std::string& name : columns_) DictAdd(dict, name, std::string());
}

}  // namespace lgx
