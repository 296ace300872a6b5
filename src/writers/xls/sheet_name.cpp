/*
 * Refuses an unusable worksheet name by throwing at the first broken rule.
 */
#include "writers/xls/sheet_name.h"

#include <string>

#include "writers/xls/sheet_limits.h"
#include "writers/xls/utf16_text.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {

void CheckSheetName(std::string_view name) {
    if (name.empty()) throw ESheetError("Не указано название листа");
    const std::string quoted = "\"" + std::string(name) + "\"";
    // Length counts UTF-16 units, not bytes: 31 Cyrillic letters take 62 bytes and still pass. A
    // name that is not UTF-8 already throws while being measured.
    if (MeasureUtf16(name).units > kMaxSheetNameLength)
        throw ESheetError("Название листа " + quoted + " длиннее " +
                          std::to_string(kMaxSheetNameLength) + " символа");
    // Comparing single bytes is enough, since every byte of a multi-byte UTF-8 character is 0x80
    // or higher.
    for (char c : name) {
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']')
            throw ESheetError("Название листа " + quoted + " содержит недопустимый символ " +
                              std::string(1, c));
    }
    if (name.front() == '\'' || name.back() == '\'')
        throw ESheetError("Название листа " + quoted +
                          " не может начинаться или заканчиваться апострофом");
}

}  // namespace lgx::xls
