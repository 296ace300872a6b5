// The script dialect: one program and the text it gives per line.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace lgx::test {
namespace {

// One program and the text Eval must return for it. Results are compared as text whatever type the
// script produces, so the expected value is the written form: 3,5 for 7/2, True for a comparison
// that holds and an empty text for Null.
struct LangCase {
    const char* program;
    // Some expectations rest on the fixture and not on the dialect: ДокНом must read as the text
    // 12, so that joining it to itself gives 1212, and Date and Now must stand at 15.03.2024
    // 10:30. Changing those values changes the rows that use them.
    const char* result;
};

// Literals use a decimal point but results are written with a comma, so 1.1+2.2 gives 3,3. div and
// mod cut toward zero: -7 div 2 is -3, which leaves -1 for mod. Round takes a half to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. Plus joins when one side is text, as in 'a'+1, while
// minus turns '10' into a number and gives 7. Null swallows + and * and equals itself, yet Null<1
// is False.
const LangCase kLanguage[] = {
    // arithmetic on integers, decimals and doubles
    {"BEGIN Result:=1+2*3 END", "7"},
    {"BEGIN Result:=(1+2)*3 END", "9"},
    {"BEGIN Result:=7 div 2 END", "3"},
    {"BEGIN Result:=-7 div 2 END", "-3"},
    {"BEGIN Result:=-7 mod 2 END", "-1"},
    {"BEGIN Result:=7/2 END", "3,5"},
    {"BEGIN Result:=1.1+2.2 END", "3,3"},
    {"BEGIN Result:=123456789012.3456+0.0001 END", "123456789012,3457"},
    {"BEGIN Result:=0.1*3 END", "0,3"},
    {"BEGIN Result:=-(2-5) END", "3"},
    {"BEGIN Result:=5 xor 3 END", "6"},
    {"BEGIN Result:=1 shl 4 END", "16"},
    {"BEGIN Result:=$FF END", "255"},
    // texts and concatenation
    {"BEGIN Result:='a'+1 END", "a1"},
    {"BEGIN Result:=1+'a' END", "1a"},
    {"BEGIN Result:='x'+2.50 END", "x2,5"},
    {"BEGIN Result:='10'-3 END", "7"},
    {"BEGIN Result:='1,5'*2 END", "3"},
    {"BEGIN Result:='It''s' END", "It's"},
    {"BEGIN Result:='a'#13#10'b' END", "a\r\nb"},
    {"BEGIN Result:=#1055#$440 END", "Пр"},
    {"BEGIN Result:='строка'+#10+'вторая' END", "строка\nвторая"},
    // Null
    {"BEGIN Result:=Null+'x' END", ""},
    {"BEGIN Result:=Null*2 END", ""},
    {"BEGIN Result:=VarIsNull(Null) END", "True"},
    {"BEGIN Result:=Null=Null END", "True"},
    {"BEGIN Result:=Null=1 END", "False"},
    {"BEGIN Result:=Null<1 END", "False"},
    // comparisons and logic
    {"BEGIN Result:=(1=1) and not (2<1) END", "True"},
    {"BEGIN Result:=True xor True END", "False"},
    {"BEGIN Result:='b'>'a' END", "True"},
    {"BEGIN Result:='10'=10 END", "True"},
    {"BEGIN Result:='abc'<>1 END", "True"},
    {"BEGIN Result:=1.50=1.5 END", "True"},
    // statements
    {"BEGIN if 1 < 2 then Result:='yes' else Result:='no' END", "yes"},
    {"BEGIN if 1 > 2 then Result:='yes' else if 2 > 1 then Result:='inner' END", "inner"},
    {"BEGIN varInt:=0; while varInt<5 do varInt:=varInt+1; Result:=varInt END", "5"},
    {"BEGIN varStr:=''; for varInt:=1 to 3 do varStr:=varStr+IntToStr(varInt); Result:=varStr END", "123"},
    {"BEGIN varStr:=''; for varInt:=3 downto 1 do varStr:=varStr+varInt; Result:=varStr END", "321"},
    {"BEGIN varStr:='-'; for varInt:=3 to 1 do varStr:='never'; Result:=varStr END", "-"},
    {"BEGIN varInt:=0; repeat varInt:=varInt+2 until varInt>=6; Result:=varInt END", "6"},
    {"BEGIN case 3 of 1: Result:='one'; 2..4: Result:='few' else Result:='many' end END", "few"},
    {"BEGIN case 9 of 1: Result:='one'; 2..4: Result:='few' else Result:='many' end END", "many"},
    {"BEGIN case 'b' of 'a': Result:=1; 'b','c': Result:=2 end END", "2"},
    {"BEGIN varInt:=0; while True do begin varInt:=varInt+1; if varInt=3 then break end; Result:=varInt END", "3"},
    {"BEGIN varStr:=''; for varInt:=1 to 4 do begin if varInt mod 2=0 then continue; varStr:=varStr+varInt end; "
     "Result:=varStr END",
     "13"},
    {"BEGIN Result:='a'; exit; Result:='b' END", "a"},
    {"BEGIN begin end; ; Result:=1; END", "1"},
    {"BEGIN Result:=1 + (* d *) 2 // e\r\n END", "3"},
    // typed scratch variables and case-insensitive names
    {"BEGIN varInt:='42'; Result:=varInt+1 END", "43"},
    {"BEGIN varInt:=2.5; Result:=varInt END", "2"},
    {"BEGIN varStr:=12; Result:=varStr+3 END", "123"},
    {"BEGIN VARVARIANT:=5; Result:=varvariant*2 END", "10"},
    {"begin Result:=1 end", "1"},
    {"BEGIN Result:=ДОКНОМ+докном END", "1212"},
    {"BEGIN Result:=Пост_№_Контракта END", "PContractNo"},
    // standard functions
    {"BEGIN Result:=Copy('Привет',2,3) END", "рив"},
    {"BEGIN Result:=Copy('Привет',5,100) END", "ет"},
    {"BEGIN Result:=Length('Привет') END", "6"},
    {"BEGIN Result:=Pos('ив','Привет') END", "3"},
    {"BEGIN Result:=Pos('x','Привет') END", "0"},
    {"BEGIN Result:=UpperCase('абвёz') END", "АБВЁZ"},
    {"BEGIN Result:=LowerCase('АБВЁZ') END", "абвёz"},
    {"BEGIN Result:=Trim('  a  ')+'|' END", "a|"},
    {"BEGIN Result:=StringReplace('aXbx','x','-') END", "aXb-"},
    {"BEGIN Result:=QuotedStr('a''b') END", "'a''b'"},
    {"BEGIN Result:=FormatFloat('0.00', 2.5) END", "2,50"},
    {"BEGIN Result:=FormatDateTime('dd.mm.yyyy', StrToDate('05.03.2024')) END", "05.03.2024"},
    {"BEGIN Result:=FormatDateTime('dd.mm.yyyy', StrToDate('28.02.2024')+1) END", "29.02.2024"},
    {"BEGIN Result:=DateToStr(Date) END", "15.03.2024"},
    {"BEGIN Result:=FormatDateTime('hh:nn', Now) END", "10:30"},
    {"BEGIN Result:=IntToStr(42)+FloatToStr(1.5) END", "421,5"},
    {"BEGIN Result:=StrToInt('12')+1 END", "13"},
    {"BEGIN Result:=StrToFloat('1,25')*4 END", "5"},
    {"BEGIN Result:=Round(2.5) END", "2"},
    {"BEGIN Result:=Round(3.5) END", "4"},
    {"BEGIN Result:=Trunc(-2.7) END", "-2"},
    {"BEGIN Result:=Abs(-3) END", "3"},
    {"BEGIN Result:=Abs(-3.25) END", "3,25"},
    {"BEGIN Result:=Chr(1071)+IntToStr(Ord('A')) END", "Я65"},
    {"BEGIN Result:=YearOf(StrToDate('05.03.2024'))*100+MonthOf(StrToDate('05.03.2024')) END", "202403"},
};

// One fixture object runs the whole table in order. Rows that read varInt, varStr or varVariant
// assign them first, and a new row should do the same so that its result cannot depend on the row
// before it.
TEST_F(EngineTest, RunsTheScriptDialect) {
    for (const auto& c : kLanguage) {
        std::string got;
        // An exception becomes the row's result text, so a program that fails to parse or run is
        // reported as a mismatch with its message and the remaining rows still run.
        try {
            got = Eval(c.program);
        } catch (const std::exception& e) {
            got = std::string("exception: ") + e.what();
        }
        // The program is printed on a mismatch because the loop gives no other sign of which row
        // failed.
        EXPECT_EQ(got, c.result) << c.program;
    }
}

}  // namespace
}  // namespace lgx::test
