/*
 * Adapts the platform's UTF-8 and case routines to the interpreter. Counting and case mapping are
 * plain forwards, while CharOffset walks from the start of the text through NextChar, so its cost
 * grows with n.
 */
#include "pattern/expr/utf8_text.h"

#include "infra/text_utils.h"
#include "platform/utf8.h"

namespace lgx::expr {

char32_t NextChar(std::string_view s, size_t& i) {
    const Utf8Char c = DecodeUtf8(s, i);
    i += c.length;
    return c.code;
}

size_t CharCount(std::string_view s) { return Utf8CharCount(s); }

size_t CharOffset(std::string_view s, size_t n) {
    size_t i = 0;
    while (n > 0 && i < s.size()) {
        NextChar(s, i);
        --n;
    }
    return i;
}

void AppendChar(std::string& out, char32_t c) { AppendUtf8(out, c); }

std::string UpperText(std::string_view s) { return AnsiUpperCase(s); }
std::string LowerText(std::string_view s) { return AnsiLowerCase(s); }

}  // namespace lgx::expr
