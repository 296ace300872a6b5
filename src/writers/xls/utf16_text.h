// UTF-8 text measured and converted for the spreadsheet formats, which count
// and store characters as UTF-16 code units. A cell holds characters only: a
// bad UTF-8 sequence (platform/utf8.h) is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lgx::xls {

struct Utf16Measure {
    size_t units = 0;     // UTF-16 code units
    bool latin1 = true;   // every character below 256 (storable one byte per character)
};

// Measures UTF-8 text; throws ESheetError when the text is not valid UTF-8.
Utf16Measure MeasureUtf16(std::string_view utf8);

// Appends the UTF-16 code units of valid UTF-8 text to out.
void AppendUtf16(std::string_view utf8, std::u16string& out);

std::u16string ToUtf16(std::string_view utf8);

}  // namespace lgx::xls
