// Compile errors reported through a diagnostics sink: stop-at-first raises the
// text the evaluation raises, a collecting sink receives every error of a
// program in one pass. And the interpreter's errors are ELgxError like every
// other exception of the program.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "pattern/expr/evaluator.h"
#include "pattern/expr/parser.h"

namespace lgx::test {
namespace {

// The smallest program context: one variable, Result, and no functions.
struct ResultOnly : expr::SymbolTable, expr::ScriptHost {
    int FindVariable(std::string_view upper) const override { return upper == "RESULT" ? 0 : -1; }
    const expr::ScriptFunction* FindFunction(std::string_view) const override { return nullptr; }
    void ReadVariable(int, Value& out) override { out = result; }
    void WriteVariable(int, const Value& v) override { result = v; }
    DateTime CurrentDateTime() override { return FixedNow(); }
    std::string GetPropVal(int64_t, int64_t) override { return {}; }
    Value result;
};

// Every compile-time problem of one program, where today's compile stops at
// the first.
TEST_F(EngineTest, CollectingSinkReceivesEveryCompileErrorOfOneExpression) {
    const char* expr =
        "BEGIN\r\n"
        "  varStr := Нечто;\r\n"            // unknown identifier
        "  varInt := Str(1, 2);\r\n"        // too many arguments
        "  if ДокНом > 1 then Result := 'a' else begin Result := ; end;\r\n"  // no expression
        "  Result := ДокНом\r\n"
        "END";
    TDiagnostics all(TDiagnostics::TMode::Collect);
    engine.CheckExpression(expr, all);
    ASSERT_EQ(all.Problems().size(), 3u);
    struct Want {
        int line, column;
        const char* message;
    };
    const Want want[] = {
        {2, 13, "Неизвестный идентификатор: 'Нечто'"},
        {3, 21, "Слишком много фактических параметров функции Str"},
        {4, 57, "Ожидается выражение"},
    };
    for (size_t i = 0; i < 3; ++i) {
        const TProblem& p = all.Problems()[i];
        SCOPED_TRACE(p.Message);
        EXPECT_EQ(p.Object, expr);
        EXPECT_EQ(p.Line, want[i].line);
        EXPECT_EQ(p.Column, want[i].column);
        EXPECT_EQ(p.Message.rfind("Ошибка!. Разбор выражения BEGIN", 0), 0u);
        EXPECT_NE(p.Message.find(want[i].message), std::string::npos);
    }

    // Stop-at-first: the first of them, raised as the evaluation raises it.
    TDiagnostics first;
    try {
        engine.CheckExpression(expr, first);
        FAIL() << "no error";
    } catch (const EExpressionError& e) {
        EXPECT_EQ(std::string(e.what()), all.Problems()[0].Message);
        try {
            Eval(expr);
            FAIL() << "no error";
        } catch (const EExpressionError& run) {
            EXPECT_STREQ(run.what(), e.what());
        }
    }
    EXPECT_FALSE(first.HasProblems());
}

TEST_F(EngineTest, CheckingSoundOrLiteralExpressionsReportsNothing) {
    TDiagnostics all(TDiagnostics::TMode::Collect);
    for (const char* e : {"[ДокНом]", "plain text", "BEGIN Result := 1; varInt := 2 END", ""})
        engine.CheckExpression(e, all);
    EXPECT_FALSE(all.HasProblems());
}

// A malformed token ends the pass: what follows cannot be read, and nothing is
// reported twice.
TEST_F(EngineTest, MalformedTokenEndsTheCollectingPass) {
    TDiagnostics all(TDiagnostics::TMode::Collect);
    engine.CheckExpression("BEGIN varStr := Нечто; Result := 'open; varInt := Другое END", all);
    ASSERT_EQ(all.Problems().size(), 2u);
    EXPECT_NE(all.Problems()[0].Message.find("Неизвестный идентификатор: 'Нечто'"), std::string::npos);
    EXPECT_NE(all.Problems()[1].Message.find("Незавершённая строка"), std::string::npos);
}

// The interpreter's own errors, at compile time and at run time, are caught by
// a handler of ELgxError (the program's base of every exception).
TEST_F(EngineTest, ScriptErrorsAreProgramErrors) {
    struct Case {
        const char* program;
        bool compileTime;
    };
    for (const Case& c : {Case{"Begin Result := Нечто end.", true}, Case{"Begin Result := 'x end.", true},
                          Case{"Begin Result := 1 div 0 end.", false}}) {
        SCOPED_TRACE(c.program);
        ResultOnly context;
        try {
            expr::Program program = expr::Compile(c.program, context);
            expr::Evaluator(context).Run(program);
            FAIL() << "no error";
        } catch (const ELgxError& e) {
            const auto* se = dynamic_cast<const expr::ScriptError*>(&e);
            ASSERT_NE(se, nullptr) << ExceptionClassName(e);
            EXPECT_EQ(se->IsCompileError(), c.compileTime);
            EXPECT_EQ(ExceptionClassName(e), "expr::ScriptError");
        }
    }
}

}  // namespace
}  // namespace lgx::test
