// The export variable dictionary as the expression engine's resolver: a
// variable name maps to its binding text (FParams); the binding text names a
// column of the current result set (without regard to case), else a key of the
// detail dictionaries of the current record (DocVars, InvoiceVars,
// CategoryVars, LineVars, in this order), else it is the value itself unless
// the variable was given a value of its own.
//
// A name is bound once per result-set layout: its handle holds the column
// index or the binding text, so a record costs one read per variable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/value.h"
#include "pattern/expr/expression_engine.h"

namespace lgx {

class TIBCQueryEx;

struct TStrHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// A text -> text dictionary with lookups by string_view.
using TStrDict = std::unordered_map<std::string, std::string, TStrHash, std::equal_to<>>;

// Adds a key that must be new; a key already present raises
// "Duplicates not allowed" (the run stops on a repeated free setting).
void DictAdd(TStrDict& dict, std::string_view key, std::string_view value);

class TExportVariables final : public VariableResolver {
public:
    // Column name -> value text of the current document, invoice, category and
    // line detail records (filled per record by the detail queries).
    TStrDict DocVars;
    TStrDict InvoiceVars;
    TStrDict CategoryVars;
    TStrDict LineVars;

    // Variable name -> binding text (adding or replacing).
    void SetBinding(std::string_view name, std::string_view binding);
    const TStrDict& Bindings() const { return params_; }

    // The result set whose current record the variables read (may be null).
    void SetQrData(TIBCQueryEx* qrData);
    TIBCQueryEx* QrData() const { return qrData_; }
    // Forgets every binding (the next evaluation binds again).
    void ResetBindings();

    // The value of a variable in the current record, without a handle;
    // current is the variable's own value.
    Value Resolve(std::string_view name, const Value& current) const;

    // VariableResolver
    uint64_t Generation() const override;
    int Bind(std::string_view name) override;
    void Read(int handle, const Value& current, Value& out) override;
    bool ReadColumn(int handle, Value& out) override;
    int64_t RecordNumber() override;

private:
    struct Handle {
        std::string binding;
        int column = -1;  // column of the result set; -1: none
    };
    struct Layout {
        const void* columns = nullptr;
        size_t count = 0;
        bool active = false;
        friend bool operator==(const Layout&, const Layout&) = default;
    };

    Layout CurrentLayout() const;
    int ColumnOf(std::string_view binding) const;
    void ReadColumnValue(int column, Value& out) const;
    const std::string* Detail(std::string_view binding) const;

    TStrDict params_;
    TIBCQueryEx* qrData_ = nullptr;
    // Bindings hold while the result set keeps its columns; the layout is
    // checked at the start of every evaluation.
    mutable Layout layout_;
    mutable uint64_t generation_ = 1;
    mutable std::vector<Handle> handles_;
    mutable std::unordered_map<std::string, int, TStrHash, std::equal_to<>> handleOf_;
};

}  // namespace lgx
