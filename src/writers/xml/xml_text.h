// Text as an XML 1.0 document can hold it. XML 1.0 allows only the
// characters #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] |
// [#x10000-#x10FFFF]: any other (a control character such as 0x01, or NUL)
// makes the file unreadable to every parser, also when written as a character
// reference ("&#1;"), and a NUL would cut the text short. On purpose each such
// character is written as a blank, so the document stays well-formed and
// keeps every other character of the value, and the replaced values are kept
// so that the run can name each of them once in its log.
//
//   TXmlTexts texts(path);
//   node.set_value(texts.Clean("Наименование", name).c_str());
//   for (const std::string& line : texts.LogLines()) WriteLog(line);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lgx {

// Whether XML 1.0 holds the character.
bool IsXml10Char(char32_t c);

class TXmlTexts {
public:
    // Values named one by one in the log; beyond them one line counts the rest.
    static constexpr size_t kMaxNamed = 100;

    // document: the file, as the log names it.
    explicit TXmlTexts(std::string document) : document_(std::move(document)) {}

    // The text (valid UTF-8) of an element with every character XML 1.0
    // cannot hold as a blank; a value changed so is kept once per element
    // and value.
    std::string Clean(std::string_view element, std::string utf8);

    // Values changed, each counted once.
    size_t Count() const { return seen_.size(); }
    // One warning line per changed value, in the order first met ("Внимание!
    // ... документ D, элемент E, значение "...[U+0001]..."), at most
    // kMaxNamed, then one line with the number of the others.
    std::vector<std::string> LogLines() const;

private:
    std::string document_;
    std::unordered_set<std::string> seen_;  // element + "\n" + value
    std::vector<std::string> lines_;
};

}  // namespace lgx
