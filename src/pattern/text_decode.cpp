/*
 * Turns raw file bytes into UTF-8 text and converts between a text and its lines. The mark found
 * by DetectBom goes with the same, uncut bytes to DecodeUnicodeText, which drops the mark itself.
 * UTF-16 is re-encoded unit by unit, while UTF-8 is checked and copied unchanged. Error offsets
 * count from the start of the input, mark included.
 */
#include "pattern/text_decode.h"

#include "infra/text_utils.h"
#include "infra/utils.h"
#include "pattern/xml_node.h"

namespace lgx {

TTextBom DetectBom(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return TTextBom::Utf8;
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return TTextBom::Utf16LE;
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return TTextBom::Utf16BE;
    return TTextBom::None;
}

size_t BomLength(TTextBom bom) {
    switch (bom) {
        case TTextBom::Utf8: return 3;
        case TTextBom::Utf16LE:
        case TTextBom::Utf16BE: return 2;
        case TTextBom::None: break;
    }
    return 0;
}

namespace {

[[noreturn]] void Malformed(const char* what, size_t offset) {
    throw EPatternError(std::string("Недопустимая последовательность ") + what + " в позиции " +
                        std::to_string(offset));
}

std::string DecodeUtf16(std::string_view b, bool little, size_t base) {
    // The last byte has no partner: 5 bytes after a 2-byte mark report offset 2 + 5 - 1 = 6.
    if (b.size() % 2) Malformed("UTF-16", base + b.size() - 1);
    auto unit = [&](size_t i) -> char32_t {
        unsigned char lo = b[i], hi = b[i + 1];
        return little ? char32_t(lo | hi << 8) : char32_t(hi | lo << 8);
    };
    std::string out;
    // A 2-byte unit grows to at most 3 bytes, and a 4-byte pair stays at 4.
    out.reserve(b.size() * 3 / 2);
    for (size_t i = 0; i < b.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= b.size()) Malformed("UTF-16", base + i);
            char32_t l = unit(i + 2);
            if (l < 0xDC00 || l > 0xDFFF) Malformed("UTF-16", base + i);
            // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00);
            // Skips the low half; the loop's own step skips the high one.
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            Malformed("UTF-16", base + i);
        }
        out += Utf8Encode(u);
    }
    return out;
}

}  // namespace

std::string DecodeUnicodeText(std::string_view bytes, TTextBom bom) {
    size_t skip = BomLength(bom);
    std::string_view body = bytes.substr(skip);
    if (bom == TTextBom::Utf16LE || bom == TTextBom::Utf16BE)
        return DecodeUtf16(body, bom == TTextBom::Utf16LE, skip);
    for (size_t i = 0; i < body.size();) {
        const Utf8Char c = DecodeUtf8(body, i);
        if (c.bad) Malformed("UTF-8", skip + i);  // the first bad character, for the message
        i += c.length;
    }
    return std::string(body);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
        lines.emplace_back(text.substr(start, i - start));
        // Taking CR and then LF makes the pair one break: "a\r\n\r\nb" gives "a", "" and "b".
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    }
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace lgx
