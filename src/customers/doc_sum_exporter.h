// The single-table exporters that add a document's payment totals to its
// records: the run's document-sum query, prepared once, is executed again
// for each document with its key (a shift or a receipt) and its columns go
// into the table fields of the same names.
//
// The sums of a key are fetched once and held while the rows of that key
// follow one another; the query sees the run's period as well (parameters
// B_DATE and E_DATE when its text has them), so the totals cover the same
// receipts as the rows.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "customers/dbf_copy_exporter.h"
#include "infra/format.h"

namespace lgx {

class TDocSumExporter : public TDbfCopyExporter {
protected:
    TDocSumExporter(TColumnCopy rule, std::set<std::string> hidden, std::string keyParam)
        : TDbfCopyExporter(rule, std::move(hidden)), keyParam_(std::move(keyParam)) {}

    // Makes the sums of the key the held ones, executing the query unless
    // they already are; a key without a row holds nulls (blank fields).
    void FetchSums(int64_t key);
    // Sets the fields named as the query's columns to the held sums.
    void SetSums(TDbfTable& t) const;
    // Sets the same fields to 0.
    void SetZeroSums(TDbfTable& t) const;

    void DoExportInt() override;

    // The text of a start or end of the period as the main query holds it
    // ("B_Date", "E_Date").
    std::string QueryDateText(const char* param, std::string_view format) const;

private:
    std::string keyParam_;
    std::optional<int64_t> heldKey_;
    std::vector<std::pair<std::string, Value>> sums_;
};

}  // namespace lgx
