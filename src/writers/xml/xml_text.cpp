#include "writers/xml/xml_text.h"

#include "infra/text_utils.h"

namespace lgx {

bool IsXml10Char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

namespace {
// In the log: the replaced characters, and the line breaks and tabs that
// XML keeps, by their codes.
bool ShownAsCode(char32_t c) { return IsControlChar(c) || !IsXml10Char(c); }

// Only control characters and the two non-characters U+FFFE and U+FFFF lie
// outside XML 1.0 in valid UTF-8 (surrogates cannot be encoded), so a text
// without such bytes needs no look at its characters.
bool MayHoldNonXmlChar(std::string_view utf8) {
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b < 0x20 && b != 0x9 && b != 0xA && b != 0xD) || b == 0xEF) return true;
    }
    return false;
}
}  // namespace

std::string TXmlTexts::Clean(std::string_view element, std::string utf8) {
    if (!MayHoldNonXmlChar(utf8)) return utf8;
    std::string out;
    out.reserve(utf8.size());
    bool changed = false;
    ForEachUtf8(utf8, [&](const Utf8Char& c, size_t i) {
        if (!c.bad && !IsXml10Char(c.code)) {
            out += ' ';
            changed = true;
        } else {
            out.append(utf8, i, c.length);
        }
    });
    if (changed && seen_.insert(std::string(element) + "\n" + utf8).second && lines_.size() < kMaxNamed)
        lines_.push_back("Внимание! Символ, недопустимый в XML 1.0, заменён пробелом: документ " + document_ +
                         ", элемент " + std::string(element) + ", значение \"" + ShownText(utf8, ShownAsCode) + "\"");
    return out;
}

std::vector<std::string> TXmlTexts::LogLines() const {
    std::vector<std::string> lines = lines_;
    if (seen_.size() > lines_.size())
        lines.push_back("Внимание! Символы, недопустимые в XML 1.0, заменены пробелом ещё в " +
                        std::to_string(seen_.size() - lines_.size()) + " значениях документа " + document_);
    return lines;
}

}  // namespace lgx
