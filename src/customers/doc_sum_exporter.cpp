/*
 * Adds a keyed second query to the single-table export and holds its last result as name and value
 * pairs. DoExportInt drops the held result and sets the period before the base class walks the
 * rows, during which a derived FillRecord can call FetchSums and then one of the setters. The
 * setters reuse whatever was fetched last, so the fetch has to come first.
 */
#include "customers/doc_sum_exporter.h"

#include "infra/db/close_on_exit.h"
#include "infra/format.h"

namespace lgx {

void TDocSumExporter::DoExportInt() {
    heldKey_.reset();
    sums_.clear();
    TIBCQueryEx& q = DocSumQuery();
    q.Close();
    if (TParam* p = q.FindParam("B_DATE")) p->SetAsDate(FParams.B_Date);
    if (TParam* p = q.FindParam("E_DATE")) p->SetAsDate(FParams.E_Date);
    TDbfCopyExporter::DoExportInt();
}

void TDocSumExporter::FetchSums(int64_t key) {
    if (heldKey_ == key) return;
    // The key is forgotten until the new values are complete, so after an exception the next call
    // runs the query again.
    heldKey_.reset();
    TIBCQueryEx& q = DocSumQuery();
    TCloseOnExit<TIBCQueryEx> closeQuery(q);
    q.ParamByName(keyParam_).SetValue(Value(key));
    q.Open();  // executes the prepared statement again with the new key
    sums_.clear();
    q.First();
    // Names are stored even when there is no row, so both setters still reach each field.
    for (size_t i = 0; i < q.FieldCount(); ++i)
        sums_.emplace_back(q.Fields(i).FieldName(), q.Eof() ? Value() : q.Fields(i).AsValue());
    q.Close();
    heldKey_ = key;
}

void TDocSumExporter::SetSums(TDbfTable& t) const {
    for (const auto& [name, value] : sums_) t.SetValue(name, value);
}

void TDocSumExporter::SetZeroSums(TDbfTable& t) const {
    for (const auto& [name, value] : sums_) t.SetValue(name, Value(int64_t{0}));
}

std::string TDocSumExporter::QueryDateText(const char* param, std::string_view format) const {
    return FormatDateTime(format, Query().ParamByName(param).AsDateTime());
}

}  // namespace lgx
