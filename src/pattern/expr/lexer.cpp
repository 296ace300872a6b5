/*
 * Cuts script text into tokens on demand, one per call of Next. Next skips blanks and comments,
 * notes the byte offset where the token starts and picks a reader by the first character; each
 * reader moves the shared pos_ just past what it consumed, so the next call resumes there.
 * Token::raw is a view into the source, which must therefore outlive the tokens. A malformed token
 * throws ScriptError with a byte offset, which PositionOf turns into a line and column.
 */
#include "pattern/expr/lexer.h"

#include <cmath>
#include <cstring>

#include "pattern/expr/script_error.h"
#include "pattern/expr/utf8_text.h"

namespace lgx::expr {
namespace {

struct Keyword {
    const char* text;
    Tok tok;
};

// Texts are in upper case because ReadIdent compares them with the folded identifier. The longest
// has 8 letters and ReadIdent skips the table for longer names, so a longer keyword needs that
// limit raised too.
const Keyword kKeywords[] = {
    {"BEGIN", Tok::KwBegin},   {"END", Tok::KwEnd},       {"IF", Tok::KwIf},
    {"THEN", Tok::KwThen},     {"ELSE", Tok::KwElse},     {"CASE", Tok::KwCase},
    {"OF", Tok::KwOf},         {"FOR", Tok::KwFor},       {"TO", Tok::KwTo},
    {"DOWNTO", Tok::KwDownto}, {"DO", Tok::KwDo},         {"WHILE", Tok::KwWhile},
    {"REPEAT", Tok::KwRepeat}, {"UNTIL", Tok::KwUntil},   {"DIV", Tok::KwDiv},
    {"MOD", Tok::KwMod},       {"AND", Tok::KwAnd},       {"OR", Tok::KwOr},
    {"NOT", Tok::KwNot},       {"XOR", Tok::KwXor},       {"SHL", Tok::KwShl},
    {"SHR", Tok::KwShr},       {"IN", Tok::KwIn},         {"BREAK", Tok::KwBreak},
    {"CONTINUE", Tok::KwContinue}, {"EXIT", Tok::KwExit},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Every byte from 0x80 up counts as a letter, so a multi-byte UTF-8 character stays whole inside
// an identifier without being decoded.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
// -1 for a character that is not a hex digit; the reading loops take that as the end of the
// number.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The column counts characters, not bytes, from 1: in "a\nbc" offset 3 gives a line start of 2,
// the text "b" before the offset and so column 2.
TextPosition PositionOf(const std::string& text, size_t offset) {
    TextPosition p;
    size_t lineStart = 0;
    // An offset past the end means the position just after the last character.
    if (offset > text.size()) offset = text.size();
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            lineStart = i + 1;
        }
    }
    std::string_view line(text.data() + lineStart, offset - lineStart);
    // A carriage return before the line feed is not a column of its own.
    p.column = static_cast<int>(CharCount(line)) + 1;
    return p;
}

// Takes a position as PositionOf counts it and returns the character there with all its UTF-8
// bytes; empty when the line does not exist or ends before the column.
std::string CharAt(const std::string& text, TextPosition pos) {
    size_t start = 0;
    for (int l = 1; l < pos.line; ++l) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) return {};
        start = nl + 1;
    }
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // Without this, a position just past the text of a CRLF line would give the carriage return as
    // its character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t off = CharOffset(line, static_cast<size_t>(pos.column - 1));
    if (off >= line.size()) return {};
    size_t next = off;
    NextChar(line, next);
    return std::string(line.substr(off, next - off));
}

void Lexer::SkipBlanksAndComments() {
    // Blanks and comments may alternate, so the scan repeats until it meets the first byte of a
    // token or the end of the text.
    for (;;) {
        while (pos_ < src_.size() && static_cast<unsigned char>(src_[pos_]) <= ' ') ++pos_;
        if (pos_ >= src_.size()) return;
        char c = src_[pos_];
        if (c == '/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '/') {
            while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
        } else if (c == '{') {
            // Comments do not nest: the first '}' closes, whatever stands in between.
            size_t e = src_.find('}', pos_ + 1);
            if (e == std::string_view::npos) throw ScriptError("Незакрытый комментарий", pos_, true);
            pos_ = e + 1;
        } else if (c == '(' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '*') {
            // The search starts after the opening pair, so "(*)" does not close itself.
            size_t e = src_.find("*)", pos_ + 2);
            if (e == std::string_view::npos) throw ScriptError("Незакрытый комментарий", pos_, true);
            pos_ = e + 2;
        } else {
            return;
        }
    }
}

void Lexer::ReadNumber(Token& t) {
    size_t start = pos_;
    if (src_[pos_] == '$') {
        ++pos_;
        uint64_t v = 0;
        size_t digits = 0;
        while (pos_ < src_.size() && HexValue(src_[pos_]) >= 0) {
            // Sixteen hex digits fill 64 bits, the seventeenth is refused. $FFFFFFFFFFFFFFFF is
            // accepted and becomes -1 in the signed cast below.
            if (digits++ >= 16) throw ScriptError("Слишком большое число", start, true);
            v = v * 16 + static_cast<uint64_t>(HexValue(src_[pos_++]));
        }
        if (digits == 0) throw ScriptError("Ожидается шестнадцатеричное число", start, true);
        t.kind = Tok::Integer;
        t.integer = static_cast<int64_t>(v);
        return;
    }
    std::string digits;
    int scale = 0;
    while (pos_ < src_.size() && IsDigit(src_[pos_])) digits += src_[pos_++];
    bool isFloat = false;
    // A point belongs to the number only when a digit follows, so 1..5 yields 1, '..' and 5, which
    // case ranges depend on.
    if (pos_ + 1 < src_.size() && src_[pos_] == '.' && IsDigit(src_[pos_ + 1])) {
        isFloat = true;
        ++pos_;
        while (pos_ < src_.size() && IsDigit(src_[pos_])) {
            digits += src_[pos_++];
            ++scale;
        }
    }
    bool exponent = false;
    if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
        // The exponent is examined ahead of pos_: with no digit in it, as in 2e, the letter is
        // left for the next token.
        size_t p = pos_ + 1;
        if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
        if (p < src_.size() && IsDigit(src_[p])) {
            exponent = isFloat = true;
            pos_ = p;
            while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
        }
    }
    // strtod needs a terminated string, which a view into the source does not give.
    std::string raw(src_.substr(start, pos_ - start));
    t.raw = src_.substr(start, pos_ - start);
    // Strip leading zeros so that the digit count says whether the mantissa fits.
    size_t nz = digits.find_first_not_of('0');
    std::string sig = nz == std::string::npos ? std::string("0") : digits.substr(nz);
    // 18 significant digits always fit in int64_t, whose maximum has 19. A longer integer falls
    // through and becomes a Number held as a double.
    bool fits = !exponent && sig.size() <= 18;
    if (!isFloat && fits) {
        t.kind = Tok::Integer;
        t.integer = std::stoll(sig);
        return;
    }
    t.kind = Tok::Number;
    t.number = std::strtod(raw.c_str(), nullptr);
    // 12.50 gives mantissa 1250 and scale 2, 0.05 gives 5 and 2. The -1 of the other branch has to
    // be written, since a reused token may still hold an earlier scale.
    if (fits && scale <= 18) {
        t.mantissa = std::stoll(sig);
        t.scale = scale;
    } else {
        t.scale = -1;
    }
}

void Lexer::ReadString(Token& t) {
    size_t start = pos_;
    t.kind = Tok::String;
    t.text.clear();
    // A literal is a run of adjoining quoted parts and # codes: 'a'#66'c' gives aBc. A blank
    // between parts ends it.
    for (;;) {
        if (pos_ < src_.size() && src_[pos_] == '\'') {
            ++pos_;
            for (;;) {
                size_t q = src_.find('\'', pos_);
                if (q == std::string_view::npos) throw ScriptError("Незавершённая строка", start, true);
                t.text.append(src_.substr(pos_, q - pos_));
                pos_ = q + 1;
                // A doubled quote stands for one quote and the part goes on: 'it''s' gives it's.
                if (pos_ < src_.size() && src_[pos_] == '\'') {
                    t.text += '\'';
                    ++pos_;
                    continue;
                }
                break;
            }
        } else if (pos_ < src_.size() && src_[pos_] == '#') {
            size_t at = pos_++;
            uint32_t code = 0;
            size_t digits = 0;
            if (pos_ < src_.size() && src_[pos_] == '$') {
                ++pos_;
                // Eight digits, hex or decimal, cannot overflow the 32-bit code, so the range
                // check after the loops sees the true value.
                while (pos_ < src_.size() && HexValue(src_[pos_]) >= 0 && digits < 8) {
                    code = code * 16 + static_cast<uint32_t>(HexValue(src_[pos_++]));
                    ++digits;
                }
            } else {
                while (pos_ < src_.size() && IsDigit(src_[pos_]) && digits < 8) {
                    code = code * 10 + static_cast<uint32_t>(src_[pos_++] - '0');
                    ++digits;
                }
            }
            if (digits == 0 || code > 0x10FFFF) throw ScriptError("Неверный код символа", at, true);
            AppendChar(t.text, code);
        } else {
            break;
        }
    }
    t.raw = src_.substr(start, pos_ - start);
}

void Lexer::ReadIdent(Token& t) {
    size_t start = pos_;
    while (pos_ < src_.size() && IsIdentChar(src_[pos_])) ++pos_;
    t.raw = src_.substr(start, pos_ - start);
    t.text = UpperText(t.raw);
    t.kind = Tok::Ident;
    if (t.raw.size() <= 8) {
        for (const auto& k : kKeywords) {
            if (t.text == k.text) {
                t.kind = k.tok;
                break;
            }
        }
    }
}

void Lexer::Next(Token& t) {
    SkipBlanksAndComments();
    t.offset = pos_;
    // The numeric fields are not reset and may hold values of earlier tokens; they count only for
    // the matching kind.
    t.text.clear();
    if (pos_ >= src_.size()) {
        t.kind = Tok::End;
        t.raw = {};
        return;
    }
    char c = src_[pos_];
    if (IsIdentStart(c)) return ReadIdent(t);
    // A '$' with no hex digit after it is not a number and ends in the default branch below as an
    // invalid character.
    if (IsDigit(c) || (c == '$' && pos_ + 1 < src_.size() && HexValue(src_[pos_ + 1]) >= 0)) return ReadNumber(t);
    if (c == '\'' || c == '#') return ReadString(t);
    // Two-character operators are tried before their first character alone; otherwise ":=" would
    // come out as ':' and '='.
    auto two = [&](char next) { return pos_ + 1 < src_.size() && src_[pos_ + 1] == next; };
    size_t len = 1;
    switch (c) {
        case '+': t.kind = Tok::Plus; break;
        case '-': t.kind = Tok::Minus; break;
        case '*': t.kind = Tok::Star; break;
        case '/': t.kind = Tok::Slash; break;
        case '=': t.kind = Tok::Eq; break;
        case '(': t.kind = Tok::LParen; break;
        case ')': t.kind = Tok::RParen; break;
        case '[': t.kind = Tok::LBracket; break;
        case ']': t.kind = Tok::RBracket; break;
        case ',': t.kind = Tok::Comma; break;
        case ';': t.kind = Tok::Semicolon; break;
        case '<':
            if (two('>')) t.kind = Tok::Ne, len = 2;
            else if (two('=')) t.kind = Tok::Le, len = 2;
            else t.kind = Tok::Lt;
            break;
        case '>':
            if (two('=')) t.kind = Tok::Ge, len = 2;
            else t.kind = Tok::Gt;
            break;
        case ':':
            if (two('=')) t.kind = Tok::Assign, len = 2;
            else t.kind = Tok::Colon;
            break;
        case '.':
            if (two('.')) t.kind = Tok::DotDot, len = 2;
            else t.kind = Tok::Dot;
            break;
        default:
            throw ScriptError("Недопустимый символ", pos_, true);
    }
    t.raw = src_.substr(pos_, len);
    pos_ += len;
}

// Wording for the parser's "expected" messages. A kind without its own case gets the generic word,
// so a kind newly passed to Expect needs a case here to be named.
const char* TokName(Tok t) {
    switch (t) {
        case Tok::End: return "конец текста";
        case Tok::Ident: return "идентификатор";
        case Tok::Integer:
        case Tok::Number: return "число";
        case Tok::String: return "строка";
        case Tok::RParen: return "')'";
        case Tok::RBracket: return "']'";
        case Tok::Comma: return "','";
        case Tok::Semicolon: return "';'";
        case Tok::Colon: return "':'";
        case Tok::Dot: return "'.'";
        case Tok::Assign: return "':='";
        case Tok::KwEnd: return "'end'";
        case Tok::KwThen: return "'then'";
        case Tok::KwOf: return "'of'";
        case Tok::KwDo: return "'do'";
        case Tok::KwUntil: return "'until'";
        case Tok::KwBegin: return "'begin'";
        default: return "лексема";
    }
}

}  // namespace lgx::expr
