// An engine with a few dictionary variables over a two-row result set.
#pragma once

#include <gtest/gtest.h>

#include "infra/format.h"
#include "pattern/expr/expression_engine.h"
#include "table_resolver.h"

namespace lgx::test {

// A constant clock keeps results that use the current date repeatable.
inline DateTime FixedNow() { return EncodeDateTime(2024, 3, 15, 10, 30, 0, 0); }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        r.columns = {"DOCNO", "DocDate", "SSUM", "MED_NAME", "NDSSUM10", "NDS", "SERIA", "INN"};
        // Cells match the columns by position, and Value() is Null: row 0 has no SERIA, row 1 no
        // DocDate. Decimal{12345, 2} is 123,45.
        r.rows = {
            {Value("12"), Value(EncodeDate(2024, 1, 5)), Value(Decimal{12345, 2}), Value("Аспирин \"Байер\""),
             Value(Decimal{150, 1}), Value(int64_t{10}), Value(), Value("7701")},
            {Value("13"), Value(), Value(Decimal{-5, 0}), Value("Бинт"), Value(Decimal{0, 2}), Value(int64_t{20}),
             Value("S1"), Value("7702")},
        };
        // Pairs an expression name with its binding. Some bindings are columns, whatever their
        // case; one that resolves to nothing else, such as SMENNO, is printed as text.
        const std::pair<const char*, const char*> vars[] = {
            {"ДокНом", "DocNO"},       {"ДатаДок", "DocDate"},     {"ПоЗакупке", "SSUM"},
            {"Товар", "MED_NAME"},     {"НДС0", "0"},              {"НДС10", "NDSSUM10"},
            {"СтавкаНДС", "NDS"},      {"СтавкаНДС0", "NDS0"},     {"СтавкаНДС10", "NDS10"},
            {"СтавкаНДС20", "NDS20"},  {"НомерЗаписи", "RECNO"},   {"ТекущаяДата", "CURRENTDATE"},
            {"НачальнаяДата", "B_DATE"}, {"ИНН", "INN"},           {"НомерСмены", "SMENNO"},
            {"Серия", "SERIA"},        {"Пост_№_Контракта", "PContractNo"}, {"Примечание", "COMMENT"},
            {"ТоварыНДС10Наименование", "товары (НДС 10%)"},        {"Поставщики", ""},
        };
        // A name has to be known on both sides: the engine compiles it, the resolver finds its
        // value.
        for (auto [name, binding] : vars) {
            engine.AddVariable(name, VarType::Variant, Value());
            r.bindings[name] = binding;
        }
        engine.SetResolver(&r);
        engine.SetClock(FixedNow);
    }

    std::string Eval(std::string_view e) { return engine.ParseExpression(e); }

    // Declared before the engine, so it is destroyed after the engine that holds its address.
    TableResolver r;
    ExpressionEngine engine;
};

}  // namespace lgx::test
