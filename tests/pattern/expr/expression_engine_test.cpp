/*
 * Runs patterns through the whole engine, from translation and compilation to execution, and
 * compares the printed text or the full error message. The fixture's resolver r supplies the data:
 * a test picks the current record with r.row and announces another result set by raising
 * r.generation. Two tables cover ordinary results and errors. The tests after them cover limits on
 * steps, text size and nesting, reuse of bindings and compiled programs, and values that come from
 * the caller or a database.
 */
#include "pattern/expr/expression_engine.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace lgx::test {
namespace {

// The row is an index into the fixture's two rows, and a Null result is expected as empty text.
struct ExprCase {
    size_t row;
    const char* expr;
    const char* result;
};

// Some results depend on small rules. NDSSUM10 holds 15,0 in row 0 and prints as 15, without the
// trailing zero. IFEQUAL finds the text "12" equal to the number 12. ReplaceStr does not scan its
// own output again, so 'aaa' with a replaced by bb gives six letters. SXML turns a CR LF pair into
// a break but keeps a lone LF.
const ExprCase kExpressions[] = {
    // literals are copied character for character, even when they look like Pascal
    {0, "Текст без переменных", "Текст без переменных"},
    {0, "Result:=1+1; end.", "Result:=1+1; end."},
    {0, "{ДокНом}", "{ДокНом}"},
    {0, "[ДокНом]", "12"},
    {0, "Документ [ДокНом] от [ДатаДок%Ddd.mm.yyyy]", "Документ 12 от 05.01.2024"},
    {0, "[ДокНом]_[ДатаДок%Dyyyymmdd]", "12_20240105"},
    {0, "Сумма: [ПоЗакупке] руб.", "Сумма: 123,45 руб."},
    {0, "BEGIN Result:='№ [ДокНом]' END", "№ 12"},
    {0, "{ДокНом}/[ДокНом]", "12/12"},
    // a Null date: empty with dd.mm.yyyy, the zero date with another format
    {1, "[ДатаДок%Ddd.mm.yyyy]", ""},
    {1, "[ДатаДок%Dyyyymmdd]", "18991230"},
    {1, "Дата:[ДатаДок%Ddd.mm.yyyy]!", "Дата:!"},
    // a Null column makes the whole concatenation Null unless wrapped
    {0, "Серия [Серия]", ""},
    {0, "Серия [StrF(Серия)]", "Серия "},
    {1, "Серия [Серия]", "Серия S1"},
    // dictionary resolution through the resolver
    {0, "[НДС0]", "0"},
    {0, "[НДС10]", "15"},
    {1, "[НДС10]", "0"},
    {0, "[НомерСмены]", "SMENNO"},
    {0, "[ТоварыНДС10Наименование]", "товары (НДС 10%)"},
    {0, "[Поставщики]", ""},
    {0, "[ИНН]", "7701"},
    // the variable callback's own names
    {0, "[НомерЗаписи]", "1"},
    {1, "[НомерЗаписи]", "2"},
    {0, "[ТекущаяДата]", "15.03.2024"},
    {0, "[СтавкаНДС0]-[СтавкаНДС10]-[СтавкаНДС20]", "0-10-20"},
    {0, "[СтавкаНДС]", "10"},
    {1, "[СтавкаНДС]", "20"},
    // functions inside brackets
    {0, "[ReplaceStr(Товар,'\"','')]", "Аспирин Байер"},
    {0, "[SXML(Товар)]", "Аспирин &quot;Байер&quot;"},
    {0, "[Str(ДокНом)]", "12"},
    // Str of a Null has no value: printed empty, seen by IFNULL
    {0, "[Str(Серия)]", ""},
    {0, "[IFNULL(Str(Серия),'-')]", "-"},
    {1, "[IFNULL(Str(Серия),'-')]", "S1"},
    {0, "[IFNOTNULL(Str(Серия),'есть')]", ""},
    {0, "[IFNULL(Str(ДокНом),'-')]", "12"},
    {0, "[IFNULL(Серия,'нет')]", "нет"},
    {0, "[IFNOTNULL(ДокНом,'есть')]", "есть"},
    {0, "[IFNOTNULL(Серия,'есть')]", ""},
    {0, "[IFEQUAL(ДокНом,12,'двенадцать')]", "двенадцать"},
    {0, "[IFEQUAL(ДокНом,13,'тринадцать')]", "12"},
    {0, "[FormatDateTimeDef('dd.mm.yyyy',ДатаДок,'-')]", "05.01.2024"},
    {1, "[FormatDateTimeDef('dd.mm.yyyy',ДатаДок,'-')]", "-"},
    {0, "[FormatDateTimeDef('dd.mm.yyyy','','-')]", "-"},
    {0, "[AddChar('0', '123', 5)]", "00123"},
    {0, "[AddCharR('*', 'abc', 2)]", "abc"},
    {0, "[AddCharR('*', 'abc', 5)]", "abc**"},
    {0, "[AddChar('', 'abc', 5)]", "abc"},
    {0, "[AddChar('ж', 'я', 3)]", "жжя"},
    {0, "[EXTRACT_WD('a#b##c', 3)]", "c"},
    {0, "[EXTRACT_WD('a#b##c', 4)]", ""},
    {0, "[EXTRACT_WD('##a#b', 1)]", "a"},
    {0, "[SXML('a'#13#10'b'#10'c<d>&''')]", "a<br/>b\nc&lt;d&gt;&amp;'"},
    {0, "[ReplaceStr('aaa','a','bb')]", "bbbbbb"},
    // the program form
    {0, "BEGIN Result:='x' END.", "x"},
    {0, "BEGIN varStr:='[ДокНом]'; Result:=varStr+'!' END", "12!"},
    {0, "%D [ДокНом]", "%D 12"},
};

TEST_F(EngineTest, EvaluatesPatternExpressions) {
    for (const auto& c : kExpressions) {
        // The row is set before evaluation because the variables take their values from the row
        // current at that moment.
        r.row = c.row;
        std::string got;
        try {
            got = Eval(c.expr);
        } catch (const std::exception& e) {
            // An exception becomes the actual text, so one failing case shows as a mismatch and
            // the remaining cases still run.
            got = std::string("exception: ") + e.what();
        }
        EXPECT_EQ(got, c.result) << "row " << c.row << ": " << c.expr;
    }
}

// The message is compared as a whole, including the quoted expression and the position.
struct ErrorCase {
    const char* expr;
    const char* message;
};

const ErrorCase kErrors[] = {
    {"[Нечто]",
     "Ошибка!. Разбор выражения Result:=Нечто: Result:=Нечто: Неизвестный идентификатор: 'Нечто', позиция : 2:9, "
     "Символ : Н"},
    {"[ДокНом",
     "Ошибка!. Разбор выражения Result:=[ДокНом': Result:=[ДокНом': Незавершённая строка, позиция : 2:16, Символ : '"},
    // an apostrophe in the plain text is not doubled
    {"Д'Артаньян [ДокНом]",
     "Ошибка!. Разбор выражения Result:='Д'Артаньян '+ДокНом: Result:='Д'Артаньян '+ДокНом: Ожидается ';', позиция : "
     "2:12, Символ : А"},
    // "begin" without Result is wrapped and no longer compiles
    {"begin x end",
     "Ошибка!. Разбор выражения Result:=begin x end: Result:=begin x end: Ожидается выражение, позиция : 2:9, Символ : b"},
    {"[AddChar('0','1')]",
     "Ошибка!. Разбор выражения Result:=AddChar('0','1'): Result:=AddChar('0','1'): Недостаточно фактических "
     "параметров функции AddChar, позиция : 2:24, Символ : )"},
    {"[Str(1,2)]",
     "Ошибка!. Разбор выражения Result:=Str(1,2): Result:=Str(1,2): Слишком много фактических параметров функции Str, "
     "позиция : 2:16, Символ : )"},
    {"BEGIN Result:=(1 END",
     "Ошибка!. Разбор выражения BEGIN Result:=(1 END.: BEGIN Result:=(1 END.: Ожидается ')', позиция : 1:18, Символ : E"},
    {"BEGIN Result:=1",
     "Ошибка!. Разбор выражения BEGIN Result:=1.: BEGIN Result:=1.: Ожидается 'end', позиция : 1:16, Символ : ."},
    {"BEGIN Result:=1 { END",
     "Ошибка!. Разбор выражения BEGIN Result:=1 { END.: BEGIN Result:=1 { END.: Незакрытый комментарий, позиция : "
     "1:17, Символ : {"},
    {"BEGIN Result:=ДокНом(1) END",
     "Ошибка!. Разбор выражения BEGIN Result:=ДокНом(1) END.: BEGIN Result:=ДокНом(1) END.: ДокНом не является "
     "функцией, позиция : 1:15, Символ : Д"},
    // run-time errors: the message and the position of the failing part
    {"[1 div 0]", "Ошибка!. Разбор выражения Result:=1 div 0: Деление на ноль, позиция : 2:9"},
    {"[Товар*2]",
     "Ошибка!. Разбор выражения Result:=Товар*2: Невозможно преобразовать строку 'Аспирин \"Байер\"' в число, позиция : "
     "2:9"},
    {"[StrToInt('abc')]", "Ошибка!. Разбор выражения Result:=StrToInt('abc'): 'abc' is not a valid integer value, позиция : 2:9"},
    {"BEGIN if Null then Result:=1 END",
     "Ошибка!. Разбор выражения BEGIN if Null then Result:=1 END.: Невозможно преобразовать Null в логическое значение, "
     "позиция : 1:10"},
    {"BEGIN varInt:=Null; Result:=1 END",
     "Ошибка!. Разбор выражения BEGIN varInt:=Null; Result:=1 END.: Невозможно преобразовать Null в целое число, позиция : 1:7"},
    {"[GetPropVal(1,2)]", "Ошибка!. Разбор выражения Result:=GetPropVal(1,2): GetPropVal: нет подключения к базе данных"},
};

TEST_F(EngineTest, ReportsErrorsWithTheExpressionAndPosition) {
    for (const auto& c : kErrors) {
        try {
            std::string got = Eval(c.expr);
            // A non-fatal failure, so the loop goes on to the remaining cases when an expression
            // unexpectedly succeeds.
            ADD_FAILURE() << c.expr << " gave " << got;
        } catch (const EExpressionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.expr;
        }
    }
}

TEST_F(EngineTest, CompileErrorsAreReportedEveryTime) {
    EXPECT_THROW(Eval("[Нечто]"), EExpressionError);
    // The second call meets the same text again: a failed compile must not leave behind a program
    // that would then run.
    EXPECT_THROW(Eval("[Нечто]"), EExpressionError);
}

TEST_F(EngineTest, StopsAProgramThatDoesNotEnd) {
    engine.SetStepLimit(1000);
    try {
        // The loop body is an empty statement, so the loop itself has to cost steps. The reported
        // position 1:7 is the start of the while statement.
        Eval("BEGIN while True do ; Result:=1 END");
        ADD_FAILURE();
    } catch (const EExpressionError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Ошибка!. Разбор выражения BEGIN while True do ; Result:=1 END.: Превышен предел в 1000 шагов выполнения: "
                  "программа, возможно, не завершается, позиция : 1:7");
    }
    // The repeat and for loops must stop under the same limit; the for loop would end by itself
    // only after 2,000,000,000 passes.
    EXPECT_THROW(Eval("BEGIN repeat varInt:=1 until False; Result:=1 END"), EExpressionError);
    EXPECT_THROW(Eval("BEGIN for varInt:=1 to 2000000000 do varStr:=''; Result:=1 END"), EExpressionError);
}

// A loop that grows a text and reads it back on every pass copies more on
// each one: texts cost steps by their length, so it stops after a few hundred
// passes (some 100 MB copied), not after the 4,999 its statements alone allow
// (about 50 GB copied), and a loop over short texts costs only its statements.
TEST_F(EngineTest, LongTextsCostStepsByTheirLength) {
    // The limit stays set for both programs below. The first uses it up and the second still
    // completes, so the step count has to start again with each evaluation.
    engine.SetStepLimit(20'000);
    // One pass adds 1,000 characters, so the text is about 400,000 characters long after 400
    // passes and the cost of copying it keeps rising.
    const std::string kb(1000, 'x');
    const std::string grow = "BEGIN varStr:=''; varInt:=0; while True do begin varInt:=varInt+1; varStr:=varStr+'" + kb +
                             "' end; Result:=1 END";
    try {
        Eval(grow);
        ADD_FAILURE();
    } catch (const EExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find("Превышен предел в 20000 шагов выполнения"), std::string::npos) << e.what();
    }
    // varInt keeps its value after the failed evaluation, which makes it a count of the passes
    // begun.
    const int64_t passes = engine.VariableValue("varInt")->integer();
    EXPECT_GT(passes, 100);
    EXPECT_LT(passes, 1000);
    // 3,000 passes over texts below 4 KB: within the limit, which a step more
    // for each of their three texts per pass would pass.
    EXPECT_EQ(Eval("BEGIN varStr:=''; varInt:=0; while varInt<3000 do begin varInt:=varInt+1; varStr:='" + kb +
                   "'+varStr; varStr:=Copy(varStr,1,3000) end; Result:=Length(varStr) END"),
              "3000");
}

TEST_F(EngineTest, BoundsTextGrowth) {
    // Doubling from 2 characters reaches 2^31 after 30 passes, so counting statements alone is a
    // poor bound here.
    EXPECT_THROW(Eval("BEGIN varStr:='ab'; while True do varStr:=varStr+varStr; Result:=varStr END"), EExpressionError);
    // A single call asks for the whole width, so a check made only between statements would come
    // too late.
    EXPECT_THROW(Eval("[AddChar('0','1',2000000000)]"), EExpressionError);
}

TEST_F(EngineTest, RejectsDeepNestingAndEvaluatesLongChains) {
    // 300 levels exceed the limit of 200 named in the message.
    std::string deep = "[" + std::string(300, '(') + "1" + std::string(300, ')') + "]";
    try {
        Eval(deep);
        ADD_FAILURE();
    } catch (const EExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find("Слишком глубокая вложенность (более 200 уровней)"), std::string::npos);
    }
    std::string deepIf = "BEGIN ";
    // Nested statements are bounded as well as nested parentheses.
    for (int i = 0; i < 300; ++i) deepIf += "if True then ";
    EXPECT_THROW(Eval(deepIf + "Result:=1 END"), EExpressionError);
    // A chain of unary signs nests too: it must end in a reported error, not in an exhausted
    // stack.
    EXPECT_THROW(Eval("[" + std::string(100000, '-') + "1]"), EExpressionError);

    // 150 levels stay below the limit and must still evaluate.
    std::string nested = "[" + std::string(150, '(') + "1" + std::string(150, ')') + "]";
    EXPECT_EQ(Eval(nested), "1");
    std::string chain = "[1";
    // A long sum is a sequence, not nesting, so the depth limit must not apply to it: 1 plus
    // 100,000 ones gives 100001.
    for (int i = 0; i < 100000; ++i) chain += "+1";
    EXPECT_EQ(Eval(chain + "]"), "100001");
    std::string line;
    for (int i = 0; i < 5000; ++i) line += "[ДокНом];";
    // One repetition prints "12;", which is 3 characters.
    EXPECT_EQ(Eval(line).size(), 5000u * 3);
}

TEST_F(EngineTest, BindsEachVariableOncePerResultSet) {
    for (size_t i = 0; i < 100; ++i) {
        r.row = i % 2;
        Eval("[ДокНом];[Товар];[ДокНом]");
    }
    // One call for ДокНом and one for Товар, although ДокНом occurs twice in the pattern and the
    // row changes between evaluations.
    EXPECT_EQ(r.bindCalls, 2);
    // A new generation makes earlier bindings stale. Only ДокНом is evaluated afterwards, so the
    // count rises by one, to 3.
    r.generation++;  // another result set
    Eval("[ДокНом]");
    EXPECT_EQ(r.bindCalls, 3);
}

TEST_F(EngineTest, CachedProgramsGiveWhatAFreshCompileGives) {
    const char* exprs[] = {"Документ [ДокНом] от [ДатаДок%Ddd.mm.yyyy]", "[ПоЗакупке*2]", "[НомерЗаписи]",
                           "BEGIN varVariant:=varVariant+'x'; Result:=varVariant END"};
    for (size_t row = 0; row < 2; ++row) {
        r.row = row;
        for (const char* e : exprs) {
            // The last program appends to varVariant, which outlives an evaluation. Without a
            // reset before both runs the second would give "xx", while a fresh engine starts from
            // an empty text and gives "x".
            engine.SetParserVar("varVariant", Value(""));
            // This result is dropped: the call is there so that the next one finds the program
            // already compiled.
            Eval(e);
            engine.SetParserVar("varVariant", Value(""));
            std::string cached = Eval(e);

            ExpressionEngine fresh;
            // A separate resolver with the same data keeps the comparison free of any binding
            // state held in r.
            TableResolver r2;
            r2.bindings = r.bindings;
            r2.columns = r.columns;
            r2.rows = r.rows;
            r2.row = row;
            // Registers the same names as SetUp, since a name missing from the engine would fail
            // to compile.
            for (const auto& b : r.bindings) fresh.AddVariable(b.first, VarType::Variant, Value());
            fresh.SetResolver(&r2);
            fresh.SetClock(FixedNow);
            EXPECT_EQ(cached, fresh.ParseExpression(e)) << e;
        }
    }
}

TEST_F(EngineTest, SetParserVarValuesReachExpressions) {
    // НачальнаяДата is bound to B_DATE, which is neither a column nor a detail value
    EXPECT_EQ(Eval("[НачальнаяДата]"), "B_DATE");
    // A value set by the caller now takes the place of the binding text, and as a date it can be
    // formatted with %D.
    engine.SetParserVar("НачальнаяДата", Value(EncodeDate(2024, 2, 1)));
    EXPECT_EQ(Eval("[НачальнаяДата%Ddd.mm.yyyy]"), "01.02.2024");
    // This name is not in the fixture's dictionary: setting it is enough to make it usable in
    // expressions.
    engine.SetParserVar("НоваяПеременная", Value(int64_t{7}));
    EXPECT_EQ(Eval("[НоваяПеременная*2]"), "14");
    // a detail value wins over the binding text
    r.details["B_DATE"] = "03.02.2024";
    // The engine has already bound this variable, so the new detail value needs a new generation
    // to be looked up. It then also replaces the date set above.
    r.generation++;
    EXPECT_EQ(Eval("[НачальнаяДата]"), "03.02.2024");
}

TEST_F(EngineTest, VatRateWithoutAColumnIsReported) {
    engine.AddVariable("СтавкаНДСПоПартии", VarType::Variant, Value());
    // PNDS is not a column of the fixture. Unlike SMENNO, it does not fall back to its own name:
    // the notice is returned as the value, with no exception.
    r.bindings["СтавкаНДСПоПартии"] = "PNDS";
    EXPECT_EQ(Eval("[СтавкаНДСПоПартии]"), "Ставка НДС не определена");
}

TEST_F(EngineTest, ResultStartsEmptyOnEveryEvaluation) {
    EXPECT_EQ(Eval("BEGIN Result:='x' END"), "x");
    // Result is not assigned here, so any "x" left over from the line above would show.
    EXPECT_EQ(Eval("BEGIN if False then Result:='y' END"), "");
}

// Stands in for the server with three outcomes: a negative first argument fails, property 5 is
// empty, and other calls echo both arguments so that their order can be checked.
class FakeDatabase : public ExprDatabase {
public:
    std::string GetPropVal(int64_t medId, int64_t propId) override {
        if (medId < 0) throw ELgxError("нет связи с сервером");
        if (propId == 5) return "";
        return std::to_string(medId) + "/" + std::to_string(propId);
    }
};

TEST_F(EngineTest, GetPropValAsksTheDatabase) {
    FakeDatabase db;
    engine.SetDatabase(&db);
    // ДокНом holds the text "12", which is converted to the integer argument.
    EXPECT_EQ(Eval("[GetPropVal(ДокНом, 3)]"), "12/3");
    // An empty property is an empty string, not Null: a Null would make the whole concatenation
    // Null and lose the "|".
    EXPECT_EQ(Eval("[GetPropVal(1, 5)+'|']"), "|");
    try {
        Eval("[GetPropVal(-1, 3)]");
        ADD_FAILURE();
    } catch (const EExpressionError& e) {
        // The database's ELgxError arrives as an EExpressionError with the expression put in
        // front, but without a position.
        EXPECT_EQ(std::string(e.what()), "Ошибка!. Разбор выражения Result:=GetPropVal(-1, 3): нет связи с сервером");
    }
}

TEST(ExpressionEngineRegistration, RegistersTheZrvFunctions) {
    auto fns = ExpressionEngine::RegisteredFunctions();
    // Fatal on a mismatch, because entries 0 and 6 are indexed below. Those checks also fix the
    // order of registration.
    ASSERT_EQ(fns.size(), 12u);
    for (const auto& f : fns) EXPECT_EQ(f.category, "ЗРВ") << f.name;
    EXPECT_EQ(fns[0].signature, "function ReplaceStr(const S, Srch, Replace: string): string");
    EXPECT_EQ(fns[6].description, "Извлечь слово из строки S c номером Num, разд. #");
    ExpressionEngine e;
    EXPECT_EQ(*e.VariableValue("varInt"), Value(int64_t{-1}));
    // Variable names are found whatever their case.
    EXPECT_EQ(*e.VariableValue("VARSTR"), Value(""));
    EXPECT_EQ(*e.VariableValue("varVariant"), Value(""));
    // A bare engine knows its built-in variables only; dictionary names such as this one exist
    // after AddVariable, and an unknown name gives an empty optional.
    EXPECT_FALSE(e.VariableValue("ДокНом").has_value());
}

}  // namespace
}  // namespace lgx::test
