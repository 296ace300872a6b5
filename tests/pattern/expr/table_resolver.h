// An in-memory result set with the dictionary's resolution rules, for tests:
// variable name -> binding text -> column of the current row (case-insensitive)
// -> detail value -> the binding text itself, or the variable's own value.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pattern/expr/expression_engine.h"
#include "pattern/expr/utf8_text.h"

namespace lgx::test {

class TableResolver : public VariableResolver {
public:
    std::map<std::string, std::string> bindings;  // variable -> binding text (FParams)
    std::map<std::string, std::string> details;   // binding text -> text (DocVars and the like)
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
    size_t row = 0;
    uint64_t generation = 1;
    int bindCalls = 0;

    uint64_t Generation() const override { return generation; }

    int Bind(std::string_view name) override {
        ++bindCalls;
        auto it = bindings.find(std::string(name));
        if (it == bindings.end()) return kUnbound;
        handles_.push_back(Handle{it->second, -1});
        Handle& h = handles_.back();
        for (size_t c = 0; c < columns.size(); ++c)
            if (expr::UpperText(columns[c]) == expr::UpperText(h.binding)) h.column = static_cast<int>(c);
        return static_cast<int>(handles_.size() - 1);
    }

    void Read(int handle, const Value& current, Value& out) override {
        const Handle& h = handles_[handle];
        if (h.column >= 0) {
            out = rows[row][h.column];
            return;
        }
        if (auto d = details.find(h.binding); d != details.end()) {
            out = Value(d->second);
            return;
        }
        out = current.isNull() ? Value(h.binding) : current;
    }

    bool ReadColumn(int handle, Value& out) override {
        const Handle& h = handles_[handle];
        if (h.column < 0) return false;
        out = rows[row][h.column];
        return true;
    }

    int64_t RecordNumber() override { return static_cast<int64_t>(row + 1); }

private:
    struct Handle {
        std::string binding;
        int column;
    };
    std::vector<Handle> handles_;
};

}  // namespace lgx::test
