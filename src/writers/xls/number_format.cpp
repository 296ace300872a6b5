/*
 * Turns a number format code, written in the Russian or the file language, into the file language
 * and measures what its first section shows. ParseNumberFormat decodes the text to UTF-32, so that
 * an index is a character, splits it at semicolons and runs a new SectionTranslator on each
 * section. SplitSections has to come first: it makes sure that quotes and brackets are closed and
 * that a prefix character has a successor, which the later scans rely on. Errors leave through
 * Fail as ENumberFormatError, and ColumnNumberFormat adds the column and the format to the
 * message.
 */
#include "writers/xls/number_format.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/utf8.h"

namespace lgx::xls {

namespace {

[[noreturn]] void Fail(const std::string& reason) { throw ENumberFormatError(reason); }

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    ForEachUtf8(s, [&](const Utf8Char& c, size_t) {
        if (c.bad) Fail("текст не в кодировке UTF-8");
        out.push_back(c.code);
    });
    return out;
}

void Encode(char32_t c, std::string& out) { AppendUtf8(out, c); }

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) Encode(c, out);
    return out;
}

// Covers A-Z and the Russian capitals. Ё (0x401) lies outside the run А-Я and has its own distance
// to ё, hence the separate line.
char32_t Lower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x401) return 0x451;
    return c;
}

bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0x400 && c <= 0x4FF);
}

// The file-language date/time code of a letter, or 0.
char DateCode(char32_t c) {
    // Latin and Cyrillic letters count alike in both languages, so a Russian pattern may also say
    // dd.mm.yyyy.
    switch (Lower(c)) {
        case U'd': case U'д': return 'd';
        case U'm': case U'м': return 'm';
        case U'y': case U'г': return 'y';
        case U'h': case U'ч': return 'h';
        case U's': case U'с': return 's';
        default: return 0;
    }
}

// Only s is lowered, so word must be given in lower case. The subtraction is unsigned and needs i
// <= s.size().
bool StartsWithNoCase(std::u32string_view s, size_t i, std::u32string_view word) {
    if (s.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(s[i + k]) != word[k]) return false;
    return true;
}

// Length of a "General" token at i, 0 when there is none.
size_t GeneralTokenAt(std::u32string_view s, size_t i) {
    if (StartsWithNoCase(s, i, U"general")) return 7;
    if (StartsWithNoCase(s, i, U"основной")) return 8;
    return 0;
}

size_t AmPmTokenAt(std::u32string_view s, size_t i) {
    if (StartsWithNoCase(s, i, U"am/pm")) return 5;
    if (StartsWithNoCase(s, i, U"a/p")) return 3;
    return 0;
}

bool IsPlaceholder(char32_t c) { return c == U'0' || c == U'#' || c == U'?'; }

bool IsPlainLiteral(char32_t c) { return std::u32string_view(U"$-+/():!^&'~{}<>= ").find(c) != std::u32string_view::npos; }

std::string CharText(char32_t c) {
    std::string s;
    Encode(c, s);
    return s;
}

// Index of the closing quote or bracket that matches s[i], failing when missing.
size_t Closing(std::u32string_view s, size_t i, char32_t close) {
    // The search starts behind the opening character, since a quote would otherwise match itself.
    const size_t j = s.find(close, i + 1);
    if (j == std::u32string_view::npos) Fail(close == U'"' ? "не закрыты кавычки" : "не закрыта скобка [");
    return j;
}

// Prefix characters that take the next character as a literal: \x _x *x.
bool TakesNextChar(char32_t c) { return c == U'\\' || c == U'_' || c == U'*'; }

// Splits the code into sections at ";" outside quotes, brackets and escapes.
std::vector<std::u32string_view> SplitSections(std::u32string_view s) {
    // The sections are views into s, so the text must outlive them. Empty sections are kept: "0;;"
    // gives "0" and two empty ones.
    std::vector<std::u32string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U'"') {
            i = Closing(s, i, U'"');
        } else if (c == U'[') {
            i = Closing(s, i, U']');
        } else if (TakesNextChar(c)) {
            if (i + 1 >= s.size()) Fail("после символа " + CharText(c) + " нет знака");
            ++i;
        } else if (c == U';') {
            sections.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(s.substr(start));
    if (sections.size() > 4) Fail("больше четырёх разделов");
    return sections;
}

// The characters must all share one of the codes h, m and s: [чч] gives h, while [hm] and [dd]
// give 0.
char ElapsedCode(std::u32string_view content) {
    if (content.empty()) return 0;
    const char code = DateCode(content[0]);
    if (code != 'h' && code != 'm' && code != 's') return 0;
    for (char32_t c : content)
        if (DateCode(c) != code) return 0;
    return code;
}

// One date letter, AM/PM mark or elapsed element outside quotes and escapes makes the whole
// section a date.
bool IsDateSection(std::u32string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == U'"') {
            i = Closing(s, i, U'"');
        } else if (c == U'[') {
            const size_t j = Closing(s, i, U']');
            if (ElapsedCode(s.substr(i + 1, j - i - 1))) return true;
            // Other brackets are jumped over, or the d of [Red] would count as a day.
            i = j;
        } else if (TakesNextChar(c)) {
            ++i;
        } else if (size_t n = GeneralTokenAt(s, i)) {
            // Skipping the whole token matters for "Основной": its с would otherwise read as
            // seconds and turn the section into a date.
            i += n - 1;
        } else if (DateCode(c) || AmPmTokenAt(s, i)) {
            return true;
        }
    }
    return false;
}

// Reads an optional minus and digits with at most one separator, written as a point: 0,5 in
// Russian becomes 0.5. A foreign character resets digits, which doubles as the failure flag, so
// "5x" fails just as an empty number does.
std::string ConditionNumber(std::u32string_view s, FormatLanguage lang, std::u32string_view whole) {
    std::string out;
    size_t i = 0;
    if (i < s.size() && s[i] == U'-') out += '-', ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c >= U'0' && c <= U'9') {
            out += static_cast<char>(c);
            digits = true;
        } else if (!point && (c == U'.' || (lang == FormatLanguage::Russian && c == U','))) {
            out += '.';
            point = true;
        } else {
            digits = false;
            break;
        }
    }
    if (!digits) Fail("неизвестный элемент [" + Encode(whole) + "]");
    return out;
}

// Translates the content of a [...] element.
std::string Bracket(std::u32string_view content, FormatLanguage lang) {
    // Spellings with е and ё are both listed because Lower keeps the two letters apart. The names
    // must be in lower case to match.
    static const std::array<std::pair<std::u32string_view, const char*>, 20> kColours{{
        {U"black", "Black"},   {U"blue", "Blue"},     {U"cyan", "Cyan"},       {U"green", "Green"},
        {U"magenta", "Magenta"}, {U"red", "Red"},     {U"white", "White"},     {U"yellow", "Yellow"},
        {U"черный", "Black"},  {U"чёрный", "Black"},  {U"синий", "Blue"},      {U"голубой", "Cyan"},
        {U"зеленый", "Green"}, {U"зелёный", "Green"}, {U"фиолетовый", "Magenta"}, {U"красный", "Red"},
        {U"белый", "White"},   {U"желтый", "Yellow"}, {U"жёлтый", "Yellow"},   {U"розовый", "Magenta"},
    }};
    std::u32string lower;
    for (char32_t c : content) lower.push_back(Lower(c));
    for (const auto& [name, english] : kColours)
        if (lower == name) return std::string("[") + english + "]";
    for (std::u32string_view prefix : {std::u32string_view(U"color"), std::u32string_view(U"цвет")}) {
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0) {
            int n = 0;
            // At most two digits are read, so n cannot overflow. [Цвет5] becomes [Color5]; a
            // number outside 1 to 56 drops through to the failure at the end.
            bool ok = lower.size() - prefix.size() <= 2;
            for (size_t k = prefix.size(); ok && k < lower.size(); ++k) {
                ok = lower[k] >= U'0' && lower[k] <= U'9';
                n = n * 10 + static_cast<int>(lower[k] - U'0');
            }
            if (ok && n >= 1 && n <= 56) return "[Color" + std::to_string(n) + "]";
        }
    }
    if (!content.empty() && (content[0] == U'<' || content[0] == U'>' || content[0] == U'=')) {
        size_t opLen = 1;
        // A second = belongs to the operator, as does > after <: [<>5] splits into <> and 5.
        if (content.size() > 1 && (content[1] == U'=' || (content[0] == U'<' && content[1] == U'>'))) opLen = 2;
        return "[" + Encode(content.substr(0, opLen)) + ConditionNumber(content.substr(opLen), lang, content) + "]";
    }
    if (!content.empty() && content[0] == U'$') return "[" + Encode(content) + "]";
    // The run length is kept: [чч] becomes [hh].
    if (char code = ElapsedCode(content)) return "[" + std::string(content.size(), code) + "]";
    Fail("неизвестный элемент [" + Encode(content) + "]");
}

// Gives the space a run of one code letter takes, for column fitting. The run mmmmm shows just the
// first letter of the month, hence 1.
int DateCodeWidth(char code, size_t run) {
    switch (code) {
        case 'd': return run <= 2 ? 2 : run == 3 ? 3 : 11;
        case 'm': return run <= 2 ? 2 : run == 3 ? 3 : run == 4 ? 8 : 1;
        case 'y': return run <= 2 ? 2 : 4;
        default: return 2;
    }
}

// Translates one section. An object serves for a single Run, since out_, decimal_ and
// lastPlaceholder_ are not reset; s_ is a view, so the text must stay alive.
class SectionTranslator {
public:
    SectionTranslator(std::u32string_view s, FormatLanguage lang) : s_(s), lang_(lang) {}

    std::string Run(NumberFormatInfo& info) {
        // Must be known before the loop, because 0 is a digit placeholder in a number but a
        // fraction of a second in a date.
        const bool date = IsDateSection(s_);
        info.kind = date ? FormatKind::Date : FormatKind::Number;
        bool general = false, text = false, placeholders = false;
        for (i_ = 0; i_ < s_.size();) {
            const char32_t c = s_[i_];
            if (c == U'"') {
                const size_t j = Closing(s_, i_, U'"');
                out_ += Encode(s_.substr(i_, j - i_ + 1));
                // The quotes go into the code but not into the count: a quoted "шт" is four
                // characters long and adds 2.
                Literal(info, static_cast<int>(j - i_ - 1));
                i_ = j + 1;
            } else if (TakesNextChar(c)) {
                out_ += Encode(s_.substr(i_, 2));
                // In a cell *x repeats x to fill the width, so it adds no fixed length.
                if (c != U'*') Literal(info, 1);
                i_ += 2;
            } else if (c == U'[') {
                const size_t j = Closing(s_, i_, U']');
                out_ += Bracket(s_.substr(i_ + 1, j - i_ - 1), lang_);
                i_ = j + 1;
            } else if (size_t n = GeneralTokenAt(s_, i_)) {
                // Tried before the date and number branches, which would refuse its letters or
                // take the с of "Основной" for seconds.
                out_ += "General";
                general = true;
                i_ += n;
            } else if (c == U'@') {
                out_ += '@';
                text = true;
                ++i_;
            } else if (date) {
                DateChar(info);
            } else {
                placeholders |= IsPlaceholder(c);
                NumberChar(info);
            }
        }
        // A section with digit placeholders stays a Number even beside General or @. Without them
        // General wins over @.
        if (!date) {
            if (general && !placeholders) info.kind = FormatKind::General;
            else if (text && !placeholders) info.kind = FormatKind::Text;
        }
        return out_;
    }

private:
    void Literal(NumberFormatInfo& info, int n) {
        info.literalChars += n;
        info.dateChars += n;
    }

    // Gives 0 at the end of the section, which is neither a placeholder nor a sign, so callers
    // need no bounds check.
    char32_t Next() const { return i_ + 1 < s_.size() ? s_[i_ + 1] : 0; }

    void Escaped(char32_t c, NumberFormatInfo& info) {
        out_ += '\\';
        Encode(c, out_);
        Literal(info, 1);
        ++i_;
    }

    [[noreturn]] void BadChar(char32_t c) {
        Fail("недопустимый символ \"" + CharText(c) + "\" (текст заключается в кавычки)");
    }

    // Takes one token of a date section. "ДД.ММ.ГГГГ" becomes "dd.mm.yyyy" and adds 2 + 1 + 2 + 1
    // + 4 = 10 to dateChars.
    void DateChar(NumberFormatInfo& info) {
        const char32_t c = s_[i_];
        if (size_t n = AmPmTokenAt(s_, i_)) {
            out_ += n == 5 ? "AM/PM" : "A/P";
            info.dateChars += 2;
            i_ += n;
        } else if (char code = DateCode(c)) {
            // The run goes by code, not by letter, so Дд or a mix of Latin and Cyrillic forms one
            // run.
            size_t run = 0;
            while (i_ < s_.size() && DateCode(s_[i_]) == code) ++run, ++i_;
            out_.append(run, code);
            info.dateChars += DateCodeWidth(code, run);
        } else if (c == U'0') {
            out_ += '0';
            ++info.dateChars;
            ++i_;
        } else if (c == U',' && lang_ == FormatLanguage::Russian && Next() == U'0') {
            // Has to be tested before the plain comma below: сс,000 becomes ss.000, while a comma
            // without a following 0 stays a literal.
            out_ += '.';  // fractions of a second
            ++info.dateChars;
            ++i_;
        } else if (c == U'.' || c == U',' || IsPlainLiteral(c)) {
            Encode(c, out_);
            Literal(info, 1);
            ++i_;
        } else if (IsLetter(c) || (c >= U'1' && c <= U'9')) {
            BadChar(c);
        } else {
            Escaped(c, info);
        }
    }

    // Takes one token of a number section. The Russian "# ##0,00" becomes "#,##0.00" with
    // thousands set and decimals 2.
    void NumberChar(NumberFormatInfo& info) {
        const char32_t c = s_[i_];
        const bool russian = lang_ == FormatLanguage::Russian;
        if (IsPlaceholder(c)) {
            out_ += static_cast<char>(c);
            if (decimal_) ++info.decimals;
            lastPlaceholder_ = true;
            ++i_;
            return;
        }
        const bool wasPlaceholder = lastPlaceholder_;
        lastPlaceholder_ = false;
        if (c == U'.' || (russian && c == U',')) {
            if (decimal_) Fail("два десятичных разделителя в одном разделе");
            decimal_ = true;
            out_ += '.';
            ++i_;
        } else if (russian && (c == U' ' || c == 0xA0) && wasPlaceholder && !decimal_ && IsPlaceholder(Next())) {
            // A blank groups digits between two placeholders ahead of the decimal separator.
            // Elsewhere it falls to the literal branches, a no-break space with a backslash.
            out_ += ',';
            info.thousands = true;
            ++i_;
        } else if (!russian && c == U',') {
            // The comma is kept wherever it stands, since a trailing one scales the number by a
            // thousand, but it counts as grouping just between placeholders.
            out_ += ',';
            if (wasPlaceholder && !decimal_ && IsPlaceholder(Next())) info.thousands = true;
            ++i_;
        } else if ((c == U'E' || c == U'e') && (Next() == U'+' || Next() == U'-')) {
            // An E without a sign does not get here and is refused as a letter.
            out_ += 'E';
            Encode(Next(), out_);
            info.scientific = true;
            i_ += 2;
        } else if (c == U'%') {
            out_ += '%';
            info.percent = true;
            ++i_;
        } else if (IsPlainLiteral(c)) {
            Encode(c, out_);
            Literal(info, 1);
            ++i_;
        } else if (IsLetter(c) || (c >= U'1' && c <= U'9') || c < 0x20) {
            BadChar(c);
        } else {
            Escaped(c, info);
        }
    }

    std::u32string_view s_;
    FormatLanguage lang_;
    size_t i_ = 0;
    std::string out_;
    bool decimal_ = false;
    bool lastPlaceholder_ = false;
};

}  // namespace

ParsedNumberFormat ParseNumberFormat(std::string_view code, FormatLanguage language) {
    ParsedNumberFormat result;
    if (code.empty()) {
        result.code = "General";
        return result;
    }
    const std::u32string text = Decode(code);
    const auto sections = SplitSections(text);
    for (size_t k = 0; k < sections.size(); ++k) {
        // A new info per section keeps later sections from adding to the first one's counts. They
        // are still translated, so an error in them rejects the code.
        NumberFormatInfo info;
        if (k > 0) result.code += ';';
        result.code += SectionTranslator(sections[k], language).Run(info);
        if (k == 0) result.info = info;
    }
    return result;
}

std::string ColumnNumberFormat(std::string_view columnName, std::string_view colFormat) {
    try {
        return ParseNumberFormat(colFormat, FormatLanguage::Russian).code;
    } catch (const ENumberFormatError& e) {
        throw ENumberFormatError("Ошибка форматирования, колонка " + std::string(columnName) + ", формат " +
                                 std::string(colFormat) + ": " + e.what());
    }
}

}  // namespace lgx::xls
