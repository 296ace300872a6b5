// The per-document values a member adds to its records (the payment totals
// of a receipt): the run's prepared document-sum query is executed again with
// the key of each document, never prepared anew, and its first row is kept
// while the same document is asked for again, so a document of many lines
// costs one execution.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "infra/db/ibc_query.h"
#include "infra/value.h"
#include "writers/dbf/dbf_table.h"

namespace lgx {

class TDocSums {
public:
    // param: the query's parameter that takes the document's key.
    TDocSums(TIBCQueryEx& q, std::string param) : q_(q), param_(std::move(param)) {}

    // Makes the values those of the document key; the query runs only when
    // key differs from the document fetched last.
    void Fetch(int64_t key);
    // Whether the query returned a row for the document.
    bool Found() const { return found_; }
    // Sets every column of the row into the table field of its name (an
    // error when the table has none); does nothing when there was no row.
    void SetFields(TDbfTable& t);
    // The row's values in column order (empty without a row).
    const std::vector<Value>& Values() const { return values_; }

private:
    TIBCQueryEx& q_;
    std::string param_;
    std::optional<int64_t> key_;
    bool found_ = false;
    std::vector<std::string> names_;
    std::vector<Value> values_;
    const TDbfTable* pairedTable_ = nullptr;
    std::vector<int> fields_;  // table field of each column
};

}  // namespace lgx
