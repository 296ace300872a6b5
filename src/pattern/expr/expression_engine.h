// Evaluation of pattern expressions: translation (ConvertExpr), the program
// form, compilation once per program text, and a run over the registered
// variables and functions. The export's expression module owns one engine and
// plugs in the variable dictionary (VariableResolver) and the database
// (ExprDatabase).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/diagnostics.h"
#include "infra/errors.h"
#include "infra/value.h"
#include "pattern/expr/evaluator.h"
#include "pattern/expr/program.h"
#include "pattern/expr/script_function.h"

namespace lgx {

// A failed evaluation; the message starts with "Ошибка!. Разбор выражения ".
class EExpressionError : public ELgxError {
public:
    using ELgxError::ELgxError;
};

// Where the values of the dictionary variables come from (the resolution of a
// variable name: result-set column, detail dictionaries, binding text). A name
// is bound once per generation; reads then use the handle only.
class VariableResolver {
public:
    static constexpr int kUnbound = -1;

    virtual ~VariableResolver() = default;
    // Changes whenever earlier bindings may no longer hold (another result set,
    // other bindings). Read at the start of every evaluation.
    virtual uint64_t Generation() const = 0;
    // Handle for a registered variable, or kUnbound when the name has no
    // binding (its value is then the variable's own).
    virtual int Bind(std::string_view name) = 0;
    // Value of a bound variable in the current record; current is the
    // variable's own value (Null unless assigned).
    virtual void Read(int handle, const Value& current, Value& out) = 0;
    // Value of the result-set column the handle is bound to; false when the
    // variable is not bound to a column of the current result set.
    virtual bool ReadColumn(int handle, Value& out) = 0;
    // Number of the current record of the result set (from 1).
    virtual int64_t RecordNumber() = 0;
};

// The database services expressions may call.
class ExprDatabase {
public:
    virtual ~ExprDatabase() = default;
    // Value of property propId of goods medId; empty when there is none.
    virtual std::string GetPropVal(int64_t medId, int64_t propId) = 0;
};

enum class VarType : uint8_t { Variant, Integer, String };

class ExpressionEngine final : private expr::ScriptHost, private expr::SymbolTable {
public:
    using Clock = DateTime (*)();

    // Registers "Result", "varInt", "varStr", "varVariant" and the functions of
    // category "ЗРВ" with the standard ones.
    ExpressionEngine();
    ~ExpressionEngine() override;

    // Registers a variable (again: same variable, new type and value).
    void AddVariable(std::string_view name, VarType type, Value initial);
    // "Variant", "Integer" or "String" (other names: Variant).
    static VarType VarTypeByName(std::string_view typeName);
    // Assigns a value to a variable; an unknown name is registered as Variant.
    void SetParserVar(std::string_view name, const Value& value);
    // The variable's own value; none for an unknown name.
    std::optional<Value> VariableValue(std::string_view name) const;

    void SetResolver(VariableResolver* resolver);
    void SetDatabase(ExprDatabase* db) { db_ = db; }
    void SetClock(Clock clock) { clock_ = clock; }
    void SetStepLimit(uint64_t limit) { evaluator_.SetStepLimit(limit); }

    // Evaluates one pattern expression against the current record.
    std::string ParseExpression(std::string_view exprStr);
    // Compiles the expression without running it and reports every compile
    // error to diag, each with the text ParseExpression raises for the first
    // (EExpressionError when diag stops at the first); a literal has none.
    void CheckExpression(std::string_view exprStr, TDiagnostics& diag);

    // The registered functions of category "ЗРВ".
    static std::span<const expr::ScriptFunction> RegisteredFunctions();

private:
    enum class Special : uint8_t { None, CurrentDate, CurrentTime, CurrentDateTime, RecordNo, Vat0, Vat10, Vat20, VatOther };

    struct Variable {
        std::string name;
        VarType type = VarType::Variant;
        Special special = Special::None;
        Value value;
        int handle = VariableResolver::kUnbound;
        uint64_t epoch = 0;  // bind epoch the handle belongs to; 0: never bound
    };

    struct Compiled {
        std::string text;   // the expression as translated, for messages
        std::optional<expr::Program> program;
        std::string error;  // full message of a compile error
    };

    struct Prepared {
        bool literal = false;
        std::string text;  // the literal, or the expression as changed by translation
        std::shared_ptr<Compiled> compiled;
    };

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Cache = std::unordered_map<std::string, Prepared, Hash, std::equal_to<>>;

    // ScriptHost
    void ReadVariable(int slot, Value& out) override;
    void WriteVariable(int slot, const Value& v) override;
    DateTime CurrentDateTime() override;
    std::string GetPropVal(int64_t medId, int64_t propId) override;
    // SymbolTable
    int FindVariable(std::string_view upperName) const override;
    const expr::ScriptFunction* FindFunction(std::string_view upperName) const override;

    Cache::iterator Prepare(std::string_view exprStr);
    // The expression as translated (e) and the program it runs as; false for
    // a literal (e is then the text).
    static bool ProgramOf(std::string_view exprStr, std::string& e, std::string& program);
    static std::string CompileErrorText(const std::string& e, const std::string& program, const TProblem& p);
    int Bound(Variable& v);
    void ClearCaches();

    std::vector<Variable> vars_;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> varIndex_;
    std::unordered_map<std::string, const expr::ScriptFunction*, Hash, std::equal_to<>> functions_;
    Cache cache_;
    std::unordered_map<std::string, std::shared_ptr<Compiled>, Hash, std::equal_to<>> programs_;
    expr::Evaluator evaluator_;
    VariableResolver* resolver_ = nullptr;
    uint64_t resolverGeneration_ = 0;
    uint64_t bindEpoch_ = 1;
    ExprDatabase* db_ = nullptr;
    Clock clock_;
    int resultSlot_ = -1;
};

}  // namespace lgx
