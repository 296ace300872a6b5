// Pattern expressions: translation, compilation and a run against a small
// variable dictionary, the way an export evaluates every expression of a
// pattern for each record. A rejected expression is an EExpressionError; the
// step limit keeps endless loops short.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "infra/format.h"
#include "pattern/expr/expression_engine.h"
#include "pattern/variable_dictionary.h"

namespace {

lgx::DateTime FixedNow() { return lgx::EncodeDateTime(2024, 3, 15, 10, 30, 0, 0); }

// Variable name -> binding text; the bindings name keys of the document
// dictionary below, or are values themselves.
constexpr std::pair<const char*, const char*> kVariables[] = {
    {"ДокНом", "DOCNO"},         {"ДатаДок", "DOCDATE"},       {"ПоЗакупке", "SSUM"},
    {"Товар", "MED_NAME"},       {"НДС0", "0"},                {"СтавкаНДС", "NDS"},
    {"НомерЗаписи", "RECNO"},    {"ТекущаяДата", "CURRENTDATE"}, {"ИНН", "INN"},
    {"Серия", "SERIA"},          {"Примечание", "COMMENT"},    {"Поставщики", ""},
};

constexpr std::pair<const char*, const char*> kDocumentValues[] = {
    {"DOCNO", "12"},      {"DOCDATE", "05.01.2024"}, {"SSUM", "123,45"}, {"MED_NAME", "Аспирин \"Байер\""},
    {"NDS", "10"},        {"INN", "7701"},           {"SERIA", ""},      {"COMMENT", "тест; [x] {y}"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lgx;
    const std::string_view text = fuzz::AsText(data, size);

    TExportVariables dictionary;
    for (auto [key, value] : kDocumentValues) dictionary.DocVars.emplace(key, value);
    ExpressionEngine engine;
    for (auto [name, binding] : kVariables) {
        engine.AddVariable(name, VarType::Variant, Value());
        dictionary.SetBinding(name, binding);
    }
    engine.SetResolver(&dictionary);
    engine.SetClock(FixedNow);
    // Far below the default, so that a loop that does not end costs milliseconds.
    engine.SetStepLimit(20'000);

    // The second evaluation takes the compiled program from the cache, as every
    // record after the first does.
    for (int pass = 0; pass < 2; ++pass) {
        try {
            engine.ParseExpression(text);
        } catch (const ELgxError&) {
        }
    }
    engine.SetResolver(nullptr);
    return 0;
}
