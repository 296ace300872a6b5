// TDetailQuery: one per-record detail query. Its statement is prepared once
// per value of its macro (most have none; the receipt queries carry the
// payment filter, the inventory category query the direction of the
// difference) and executed again with new parameter values on every load,
// so alternating filter values never prepare the statement twice.
//
//   TDetailQuery q("qrDocParams", sql);
//   q.Attach(&db, &trRead);
//   q.LoadInto(docVars, {{"DOC_ID", Value(int64_t{900001})}});
//
// A load adds one entry per result column, the column's value of the first
// row as text, the empty text when the query returns no row. The query is
// closed again right after, also when the load fails.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/value.h"
#include "pattern/variable_dictionary.h"

namespace lgx {

using TDetailParams = std::vector<std::pair<const char*, Value>>;

class TDetailQuery {
public:
    TDetailQuery(std::string name, const std::string& sql, std::string macro = "");
    TDetailQuery(const TDetailQuery&) = delete;
    TDetailQuery& operator=(const TDetailQuery&) = delete;

    // Queries read through tr, or the connection's default transaction when null.
    void Attach(TDbConnection* db, TDbTransaction* tr);

    const std::string& Name() const { return name_; }
    const std::string& SQL() const { return sql_; }
    const std::string& MacroName() const { return macro_; }
    // How many times the query was opened since it was created.
    int Opens() const { return opens_; }
    // The statements kept, one per macro value used.
    size_t Variants() const { return variants_.size(); }

    // Opens the query with the macro value and the parameters and adds its
    // columns to dict (DictAdd: a name already present raises).
    void LoadInto(TStrDict& dict, const TDetailParams& params, const std::string& macroValue = "");
    // What LoadInto adds when the query finds no row: every column with the
    // empty text. For a row whose key is null, which the query's "= :KEY"
    // can never match; the columns come from an earlier load, so the query
    // is opened (with the params) only when it never was.
    void LoadNoRowInto(TStrDict& dict, const TDetailParams& params, const std::string& macroValue = "");

private:
    TIBCQueryEx& Variant(const std::string& macroValue);

    std::string name_;
    std::string sql_;
    std::string macro_;
    TDbConnection* db_ = nullptr;
    TDbTransaction* tr_ = nullptr;
    std::map<std::string, std::unique_ptr<TIBCQueryEx>> variants_;
    std::vector<std::string> columns_;  // of the last load; empty before the first
    int opens_ = 0;
};

}  // namespace lgx
