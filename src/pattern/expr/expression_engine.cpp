/*
 * Turns a pattern expression into its text value. The expression is rewritten as a script program,
 * compiled and cached, then run by the evaluator, which calls back here to read and write
 * variables by slot. A variable's value comes from the clock, a constant, the resolver's current
 * record or the engine's own store, and the final content of Result is the answer. Registering a
 * new name empties the caches, while a change of resolver or of its generation only makes the
 * column bindings stale.
 */
#include "pattern/expr/expression_engine.h"

#include <cmath>

#include "infra/format.h"
#include "pattern/expr/convert_expr.h"
#include "pattern/expr/parser.h"
#include "pattern/expr/script_error.h"
#include "pattern/expr/std_functions.h"
#include "pattern/expr/utf8_text.h"
#include "pattern/expr/variant_ops.h"
#include "pattern/expr/zrv_functions.h"
#include "platform/clock.h"

namespace lgx {
namespace {

constexpr std::string_view kErrorPrefix = "Ошибка!. Разбор выражения ";
// Distinct expressions kept compiled; a pattern has far fewer.
constexpr size_t kMaxCachedExpressions = 20000;

DateTime SystemNow() {
    LocalClock t = CurrentLocalClock();
    return EncodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec);
}

std::string PositionText(const std::string& program, size_t offset) {
    expr::TextPosition p = expr::PositionOf(program, offset);
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}

}  // namespace

ExpressionEngine::ExpressionEngine() : evaluator_(*this), clock_(SystemNow) {
    // Names are stored upper-cased because lookups use upper-cased names. The second table
    // replaces a standard function of the same name. The map points into both tables, so they must
    // outlive the engine.
    for (const auto& f : expr::StandardFunctions()) functions_[expr::UpperText(f.name)] = &f;
    for (const auto& f : expr::ZrvFunctions()) functions_[expr::UpperText(f.name)] = &f;
    AddVariable("Result", VarType::Variant, Value(""));
    AddVariable("varInt", VarType::Integer, Value(int64_t{-1}));
    AddVariable("varStr", VarType::String, Value(""));
    AddVariable("varVariant", VarType::Variant, Value(""));
    // Kept so that each evaluation can reset and read Result without a lookup; a slot number does
    // not change once given.
    resultSlot_ = FindVariable("RESULT");
}

ExpressionEngine::~ExpressionEngine() = default;

// Covers the second function table only; the standard functions are not in the list.
std::span<const expr::ScriptFunction> ExpressionEngine::RegisteredFunctions() { return expr::ZrvFunctions(); }

// An unknown type name gives Variant, which stores values without conversion.
VarType ExpressionEngine::VarTypeByName(std::string_view typeName) {
    std::string u = expr::UpperText(typeName);
    if (u == "INTEGER") return VarType::Integer;
    if (u == "STRING") return VarType::String;
    return VarType::Variant;
}

// Adds a variable or redefines an existing one. Redefinition keeps the slot, because compiled
// programs refer to variables by slot number, and therefore leaves the caches alone.
void ExpressionEngine::AddVariable(std::string_view name, VarType type, Value initial) {
    std::string upper = expr::UpperText(name);
    auto it = varIndex_.find(upper);
    int slot;
    if (it == varIndex_.end()) {
        slot = static_cast<int>(vars_.size());
        vars_.emplace_back();
        varIndex_.emplace(std::move(upper), slot);
        ClearCaches();  // a name unknown to earlier compilations may now be known
    } else {
        slot = it->second;
    }
    Variable& v = vars_[slot];
    v.name = std::string(name);
    v.type = type;
    v.value = std::move(initial);
    // Marks the column handle as stale, so the next read that needs it binds again under the name
    // just stored.
    v.epoch = 0;
    // These names are compared in the exact spelling given, unlike the upper-cased lookup. The
    // fixed rates must be tested before the search for the common part, which would match them
    // too; "СтавкаНДС18" falls through to that search.
    if (v.name == "ТекущаяДата")
        v.special = Special::CurrentDate;
    else if (v.name == "ТекущееВремя")
        v.special = Special::CurrentTime;
    else if (v.name == "ТекущееДатаВремя")
        v.special = Special::CurrentDateTime;
    else if (v.name == "НомерЗаписи")
        v.special = Special::RecordNo;
    else if (v.name == "СтавкаНДС0")
        v.special = Special::Vat0;
    else if (v.name == "СтавкаНДС10")
        v.special = Special::Vat10;
    else if (v.name == "СтавкаНДС20")
        v.special = Special::Vat20;
    else if (v.name.find("СтавкаНДС") != std::string::npos)
        v.special = Special::VatOther;
    else
        v.special = Special::None;
}

// An unknown name becomes a new Variant variable, which empties the caches. A known one keeps its
// type, and the value is converted to it.
void ExpressionEngine::SetParserVar(std::string_view name, const Value& value) {
    int slot = FindVariable(expr::UpperText(name));
    if (slot < 0) {
        AddVariable(name, VarType::Variant, value);
        return;
    }
    WriteVariable(slot, value);
}

// Gives the stored value only: neither the resolver nor the clock is asked, so it can differ from
// what an expression reads. An unknown name gives nullopt.
std::optional<Value> ExpressionEngine::VariableValue(std::string_view name) const {
    int slot = FindVariable(expr::UpperText(name));
    if (slot < 0) return std::nullopt;
    return vars_[slot].value;
}

void ExpressionEngine::SetResolver(VariableResolver* resolver) {
    resolver_ = resolver;
    resolverGeneration_ = resolver ? resolver->Generation() : 0;
    // Handles issued by the previous resolver mean nothing to the new one, so every variable must
    // bind again.
    ++bindEpoch_;
}

// Both levels go together, since the cached expressions refer to the compiled programs. An
// evaluation in progress keeps its program through its own shared pointer.
void ExpressionEngine::ClearCaches() {
    cache_.clear();
    programs_.clear();
}

int ExpressionEngine::FindVariable(std::string_view upperName) const {
    auto it = varIndex_.find(upperName);
    return it == varIndex_.end() ? -1 : it->second;
}

const expr::ScriptFunction* ExpressionEngine::FindFunction(std::string_view upperName) const {
    auto it = functions_.find(upperName);
    return it == functions_.end() ? nullptr : it->second;
}

// Asks the resolver once per epoch and also remembers the answer that there is no column. The
// caller must have checked that a resolver is set.
int ExpressionEngine::Bound(Variable& v) {
    if (v.epoch != bindEpoch_) {
        v.handle = resolver_->Bind(v.name);
        v.epoch = bindEpoch_;
    }
    return v.handle;
}

// The special variables are answered first and do not use the stored value, so assigning to one
// does not change what is read. Other variables go to the resolver when it has a column for them
// and otherwise give the stored value.
void ExpressionEngine::ReadVariable(int slot, Value& out) {
    Variable& v = vars_[slot];
    switch (v.special) {
        case Special::None:
            break;
        case Special::CurrentDate:
            // The whole part of the day count is the date and the fraction is the time: 45000.75
            // gives date 45000 and time 0.75.
            out = Value(DateTime{std::floor(clock_().days)});
            return;
        case Special::CurrentTime: {
            // The clock is read once, because two readings on either side of midnight would give a
            // wrong fraction.
            double d = clock_().days;
            out = Value(DateTime{d - std::floor(d)});
            return;
        }
        case Special::CurrentDateTime:
            out = Value(clock_());
            return;
        case Special::RecordNo:
            out = Value(resolver_ ? resolver_->RecordNumber() : int64_t{0});
            return;
        case Special::Vat0:
            out = Value(int64_t{0});
            return;
        case Special::Vat10:
            out = Value(int64_t{10});
            return;
        case Special::Vat20:
            out = Value(int64_t{20});
            return;
        case Special::VatOther:
            if (resolver_) {
                int h = Bound(v);
                // A missing resolver, a missing column and a failed column read all lead to the
                // fixed text below.
                if (h != VariableResolver::kUnbound && resolver_->ReadColumn(h, out)) return;
            }
            out = Value("Ставка НДС не определена");
            return;
    }
    if (resolver_) {
        int h = Bound(v);
        if (h != VariableResolver::kUnbound) {
            // The stored value is handed over as well, so the resolver can take it into account.
            resolver_->Read(h, v.value, out);
            return;
        }
    }
    out = v.value;
}

// The declared type decides the stored form. If a conversion raises, the assignment has not
// happened and the old value remains.
void ExpressionEngine::WriteVariable(int slot, const Value& value) {
    Variable& v = vars_[slot];
    switch (v.type) {
        case VarType::Variant:
            v.value = value;
            break;
        case VarType::Integer:
            v.value = Value(expr::ToInt64(value));
            break;
        case VarType::String:
            if (value.isText())
                v.value = value;
            else
                v.value = Value(expr::ToText(value));
            break;
    }
}

DateTime ExpressionEngine::CurrentDateTime() { return clock_(); }

std::string ExpressionEngine::GetPropVal(int64_t medId, int64_t propId) {
    if (!db_) throw ELgxError("GetPropVal: нет подключения к базе данных");
    return db_->GetPropVal(medId, propId);
}

// Returns false for a literal and leaves its text unchanged in e. Otherwise "[A]" gives e as
// Result:=A and a program with that line between Begin and end.
bool ExpressionEngine::ProgramOf(std::string_view exprStr, std::string& e, std::string& program) {
    e.assign(exprStr);
    if (!ConvertExpr(e)) return false;
    // An expression that mentions Result in this spelling is taken to assign it itself.
    if (e.find("Result") == std::string::npos) e.insert(0, "Result:=");
    if (StartsWithBegin(e)) {
        // A complete Begin block is used as it stands, and only a missing final dot is added.
        if (e.back() != '.') e += '.';
        program = e;
    } else {
        program = "Begin \r\n" + e + "\r\n end.";
    }
    return true;
}

// The position and the quoted character refer to the full program, including the added Begin line,
// not to the expression alone.
std::string ExpressionEngine::CompileErrorText(const std::string& e, const std::string& program,
                                               const TProblem& p) {
    const expr::TextPosition pos{p.Line, p.Column};
    return std::string(kErrorPrefix) + e + ": " + e + ": " + p.Message + ", позиция : " + std::to_string(p.Line) +
           ":" + std::to_string(p.Column) + ", Символ : " + expr::CharAt(program, pos);
}

// Fills the cache for an expression that ParseExpression did not find there. Programs are cached
// separately by their text, so "[A]{B}" and "[A][B]", which convert to the same program, are
// compiled once.
ExpressionEngine::Cache::iterator ExpressionEngine::Prepare(std::string_view exprStr) {
    // Done before the insertion, so the iterator returned below stays valid; at the limit
    // everything is dropped and built anew on demand.
    if (cache_.size() >= kMaxCachedExpressions) ClearCaches();
    Prepared prep;
    std::string e, program;
    if (!ProgramOf(exprStr, e, program)) {
        prep.literal = true;
        prep.text = std::move(e);
        return cache_.emplace(std::string(exprStr), std::move(prep)).first;
    }
    auto it = programs_.find(program);
    if (it == programs_.end()) {
        auto compiled = std::make_shared<Compiled>();
        compiled->text = e;
        // A compile error is kept and raised when the expression is evaluated.
        try {
            compiled->program = expr::Compile(program, *this);
        } catch (const expr::ScriptError& err) {
            compiled->error = CompileErrorText(e, program, expr::ProblemOf(program, err));
        }
        it = programs_.emplace(program, std::move(compiled)).first;
    }
    prep.text = std::move(e);
    prep.compiled = it->second;
    return cache_.emplace(std::string(exprStr), std::move(prep)).first;
}

void ExpressionEngine::CheckExpression(std::string_view exprStr, TDiagnostics& diag) {
    std::string e, program;
    // A literal has nothing to compile and so no problems.
    if (!ProgramOf(exprStr, e, program)) return;
    // Problems are gathered in a separate collector first, because each message must be completed
    // with the expression and its position before it reaches the caller's diagnostics. Nothing is
    // run and the caches are not used.
    TDiagnostics found(TDiagnostics::TMode::Collect);
    expr::Compile(program, *this, found);
    for (const TProblem& p : found.Problems()) {
        TProblem reported = p;
        reported.Object = std::string(exprStr);
        reported.Message = CompileErrorText(e, program, p);
        diag.Report<EExpressionError>(std::move(reported));
    }
}

std::string ExpressionEngine::ParseExpression(std::string_view exprStr) {
    auto it = cache_.find(exprStr);
    if (it == cache_.end()) it = Prepare(exprStr);
    const Prepared& prep = it->second;
    if (prep.literal) return prep.text;
    // Held here: a callback that registers variables clears the cache.
    std::shared_ptr<Compiled> compiled = prep.compiled;
    // A program that failed to compile raises its kept message on each evaluation, without another
    // compilation.
    if (!compiled->program) throw EExpressionError(compiled->error);

    // A new generation means that the resolver's columns may have changed. Handles are renewed
    // lazily, when a variable is next read.
    if (resolver_) {
        uint64_t g = resolver_->Generation();
        if (g != resolverGeneration_) {
            resolverGeneration_ = g;
            ++bindEpoch_;
        }
    }
    // Keeps the previous expression's result out of this one. Other variables are not reset, so a
    // value assigned by one expression is visible to the next.
    expr::ResetText(vars_[resultSlot_].value);
    try {
        evaluator_.Run(*compiled->program);
    } catch (const expr::ScriptError& err) {
        // Script errors carry an offset and are reported with line and column; the handler below
        // has only a message to pass on.
        throw EExpressionError(std::string(kErrorPrefix) + compiled->text + ": " + err.Message() + ", позиция : " +
                               PositionText(compiled->program->text, err.Offset()));
    } catch (const std::exception& err) {
        throw EExpressionError(std::string(kErrorPrefix) + compiled->text + ": " + err.what());
    }
    return expr::ToText(vars_[resultSlot_].value);
}

}  // namespace lgx
