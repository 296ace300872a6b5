// Filling a DBF record from the query's current row by column name: for each
// column, in query order, the table field of the same name takes the value.
// Members differ in which columns take part and in how the value is given:
//
//   All             every column; a column without a field of its name is the
//                   table's field-not-found error
//   AllAsText       as All, each value set from its text form (process
//                   settings: decimal comma, dd.mm.yyyy) and converted by the field
//   WithField       only the columns that have a field
//   Visible         the visible columns (every column unless hidden); a
//                   visible column without a field is an error
//   VisibleNonNull  as Visible, skipping null values (the field keeps what
//                   it holds)
//   AllButFirst     every column but the first; a missing field is an error
//   TextOrNonEmpty  every column; a character column always sets its field
//                   (a null as empty text), any other column only when its
//                   text is not empty, so a null number or date leaves the
//                   field as it is; a missing field is an error
//
// The pairing of columns and fields is worked out at the first row and kept:
// a query's columns do not change while it is open.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "infra/db/ibc_query.h"
#include "writers/dbf/dbf_table.h"

namespace lgx {

enum class TColumnCopy { All, AllAsText, WithField, Visible, VisibleNonNull, AllButFirst, TextOrNonEmpty };

class TRecordCopier {
public:
    explicit TRecordCopier(TColumnCopy rule, std::set<std::string> hidden = {})
        : rule_(rule), hidden_(std::move(hidden)) {}

    // Sets the fields of the table's appended record from the query's row.
    void Copy(TIBCQueryEx& q, TDbfTable& t);
    // Forgets the pairing (a new table or query).
    void Reset() { pairs_.clear(), paired_ = false; }

private:
    void Pair(TIBCQueryEx& q, TDbfTable& t);

    TColumnCopy rule_;
    std::set<std::string> hidden_;
    std::vector<std::pair<size_t, int>> pairs_;  // query column, table field
    bool paired_ = false;
};

}  // namespace lgx
