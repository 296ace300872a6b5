/*
 * Checks the translation of bracket patterns into Pascal-like expressions, done in place on the
 * string, and the returned flag that tells expressions from plain text.
 */
#include "pattern/expr/convert_expr.h"

#include <gtest/gtest.h>

namespace lgx {
namespace {

struct ConvertCase {
    const char* in;
    bool evaluated;
    const char* out;
};

// Text outside brackets becomes quoted literals joined with +, so "[A][B]" gets an empty literal
// between its parts. With %D a Null date becomes 0, which dd.mm.yyyy prints as 30.12.1899 and
// IFEQUAL then blanks.
const ConvertCase kConvert[] = {
    {"[ДокНом]", true, "ДокНом"},
    {"Документ [ДокНом] от [ДатаДок%Ddd.mm.yyyy]", true,
     "'Документ '+ДокНом+' от '+IFEQUAL(FormatDateTime('dd.mm.yyyy',IFNULL(ДатаДок,0)),'30.12.1899','')"},
    {"[ОтделКод]_[ДатаДок%Dyyyymmdd]", true,
     "ОтделКод+'_'+IFEQUAL(FormatDateTime('yyyymmdd',IFNULL(ДатаДок,0)),'30.12.1899','')"},
    {"Сумма: [ПоЗакупке] руб.", true, "'Сумма: '+ПоЗакупке+' руб.'"},
    {"BEGIN Result:='№ [ДокНом]' END", true, "BEGIN Result:='№ '+ДокНом+'' END"},
    {"{ДокНом}", false, "{ДокНом}"},
    {"Текст без переменных", false, "Текст без переменных"},
    {"", false, ""},
    {"begin Result:=1 end", true, "begin Result:=1 end"},
    {"Beg", false, "Beg"},
    {"{Док[Н]ом} [X]", true, "ДокНом+' '+X"},
    {"[A][B]", true, "A+''+B"},
    {"[Str(ДокНом)]", true, "Str(ДокНом)"},
    {"[ReplaceStr(Товар,'\"','')]", true, "ReplaceStr(Товар,'\"','')"},
    // no "[" before the %D: the text stays
    {"50%D [X]", true, "'50%D '+X"},
    // unbalanced brackets and braces end the translation
    {"[ДокНом", true, "[ДокНом'"},
    {"{ДокНом [X]", true, "'{ДокНом '+X"},
    {"[X%Ddd", true, "[X%Ddd'"},
    {"a $! b [X]", true, "'a '+ b '+X"},
};

TEST(ConvertExpr, TranslatesThePatternSyntax) {
    for (const auto& c : kConvert) {
        std::string e = c.in;
        // The flag needs its own check: "begin Result:=1 end" returns true although its text stays
        // the same.
        EXPECT_EQ(ConvertExpr(e), c.evaluated) << c.in;
        EXPECT_EQ(e, c.out) << c.in;
    }
}

}  // namespace
}  // namespace lgx
