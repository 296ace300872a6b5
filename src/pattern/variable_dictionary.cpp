/*
 * Answers what an export variable holds for the current record. Bind turns a name into an index
 * into handles_, and Read then uses the column number or binding text kept there; Resolve does the
 * same lookup by name, without handles. Any change of bindings, query or column layout clears the
 * handles and raises the generation. A handle is therefore valid just for the generation it was
 * bound in, and callers must check Generation before reusing one.
 */
#include "pattern/variable_dictionary.h"

#include "infra/db/ibc_query.h"
#include "infra/errors.h"

namespace lgx {

void DictAdd(TStrDict& dict, std::string_view key, std::string_view value) {
    if (!dict.emplace(std::string(key), std::string(value)).second) throw ELgxError("Duplicates not allowed");
}

void TExportVariables::SetBinding(std::string_view name, std::string_view binding) {
    auto it = params_.find(name);
    if (it == params_.end())
        params_.emplace(std::string(name), std::string(binding));
    else
        it->second.assign(binding);
    // Handles hold a copy of the binding text, so they would go on serving the old one.
    ResetBindings();
}

void TExportVariables::SetQrData(TIBCQueryEx* qrData) {
    qrData_ = qrData;
    ResetBindings();
}

void TExportVariables::ResetBindings() {
    // Handle numbers restart at 0 after the clearing, so the new generation is what tells an old 0
    // from a new one.
    ++generation_;
    handles_.clear();
    handleOf_.clear();
    layout_ = CurrentLayout();
}

TExportVariables::Layout TExportVariables::CurrentLayout() const {
    if (!qrData_ || !qrData_->Active()) return {};
    const auto& cols = qrData_->Rows().Columns();
    // A layout is recognised by the address and number of its columns; their names are not
    // compared.
    return Layout{cols.data(), cols.size(), true};
}

uint64_t TExportVariables::Generation() const {
    // Reopening the result set (or closing it) may change its columns.
    Layout now = CurrentLayout();
    if (!(now == layout_)) {
        layout_ = now;
        ++generation_;
        handles_.clear();
        handleOf_.clear();
    }
    return generation_;
}

int TExportVariables::ColumnOf(std::string_view binding) const {
    if (!qrData_ || !qrData_->Active()) return -1;
    TField* f = qrData_->FindField(std::string(binding));
    return f ? static_cast<int>(f->Index()) : -1;
}

int TExportVariables::Bind(std::string_view name) {
    auto p = params_.find(name);
    // Returned without an entry in handleOf_, so unknown names take up no handle.
    if (p == params_.end()) return kUnbound;
    if (auto h = handleOf_.find(name); h != handleOf_.end()) return h->second;
    int handle = static_cast<int>(handles_.size());
    handles_.push_back(Handle{p->second, ColumnOf(p->second)});
    handleOf_.emplace(std::string(name), handle);
    return handle;
}

void TExportVariables::ReadColumnValue(int column, Value& out) const {
    // An empty result set has no current record: its columns read as Null.
    out = qrData_->Fields(static_cast<size_t>(column)).AsValue();
}

const std::string* TExportVariables::Detail(std::string_view binding) const {
    // The first dictionary holding the key wins, so a DocVars entry hides one of the same name in
    // LineVars. The result points into the dictionary and lasts as long as that entry.
    for (const TStrDict* d : {&DocVars, &InvoiceVars, &CategoryVars, &LineVars}) {
        if (d->empty()) continue;
        auto it = d->find(binding);
        if (it != d->end()) return &it->second;
    }
    return nullptr;
}

void TExportVariables::Read(int handle, const Value& current, Value& out) {
    const Handle& h = handles_[static_cast<size_t>(handle)];
    if (h.column >= 0) {
        ReadColumnValue(h.column, out);
        return;
    }
    if (const std::string* d = Detail(h.binding)) {
        out = Value(*d);
        return;
    }
    // A variable with no value of its own reads as its binding text.
    out = current.isNull() ? Value(h.binding) : current;
}

bool TExportVariables::ReadColumn(int handle, Value& out) {
    const Handle& h = handles_[static_cast<size_t>(handle)];
    // False leaves out untouched and means the variable is not backed by a column.
    if (h.column < 0) return false;
    ReadColumnValue(h.column, out);
    return true;
}

int64_t TExportVariables::RecordNumber() { return qrData_ ? qrData_->RecNo() : 0; }

Value TExportVariables::Resolve(std::string_view name, const Value& current) const {
    auto p = params_.find(name);
    if (p == params_.end()) return current;
    int column = ColumnOf(p->second);
    if (column >= 0) {
        Value v;
        ReadColumnValue(column, v);
        return v;
    }
    if (const std::string* d = Detail(p->second)) return Value(*d);
    return current.isNull() ? Value(p->second) : current;
}

}  // namespace lgx
