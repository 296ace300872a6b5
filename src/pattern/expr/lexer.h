// Tokeniser of the Pascal-syntax script dialect: case-insensitive keywords and
// identifiers (Cyrillic included), single-quoted strings with doubled quotes and
// #nn characters, integer and decimal numbers, Pascal comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lgx::expr {

enum class Tok : uint8_t {
    End, Ident, Integer, Number, String,
    Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge, Assign,
    LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Dot, DotDot,
    // keywords
    KwBegin, KwEnd, KwIf, KwThen, KwElse, KwCase, KwOf, KwFor, KwTo, KwDownto, KwDo,
    KwWhile, KwRepeat, KwUntil, KwDiv, KwMod, KwAnd, KwOr, KwNot, KwXor, KwShl, KwShr,
    KwIn, KwBreak, KwContinue, KwExit,
};

struct Token {
    Tok kind = Tok::End;
    size_t offset = 0;      // byte offset of the token in the program text
    std::string_view raw;   // the token's text as written
    std::string text;       // decoded string literal; identifier folded to upper case
    int64_t integer = 0;    // Integer
    int64_t mantissa = 0;   // Number written without exponent: mantissa / 10^scale
    int scale = -1;         // -1: the number only fits a double
    double number = 0;      // Number
};

class Lexer {
public:
    explicit Lexer(std::string_view src) : src_(src) {}

    // Reads the next token; throws ScriptError on a malformed one.
    void Next(Token& t);

private:
    void SkipBlanksAndComments();
    void ReadNumber(Token& t);
    void ReadString(Token& t);
    void ReadIdent(Token& t);

    std::string_view src_;
    size_t pos_ = 0;
};

const char* TokName(Tok t);

}  // namespace lgx::expr
