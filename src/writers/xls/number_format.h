// Number format codes of the spreadsheet formats.
//
// Cells carry their number format as a code of the file's own (English) format
// language, as stored in .xls FORMAT records and .xlsx styles: "General", "0.00",
// "#,##0.00", "dd.mm.yyyy", "@". Patterns write their column formats in the
// Russian format language on purpose, because their authors know the formats
// by their Russian names: "0,00", "# ##0,00", "ДД.ММ.ГГГГ", "Основной". This
// file reads both and translates the pattern's codes.
//
// Supported subset (up to four sections separated by ";"):
//   - "General" / "Основной", "@" (text);
//   - digit placeholders 0 # ?, one decimal separator per section ("," or "." in
//     the Russian language, "." in the file language), thousands separator (a
//     blank or no-break space between placeholders in Russian, "," in the file
//     language), "%", scientific E+ E-, fractions with "/";
//   - date and time codes d m y h s (Russian Д М Г ч с), AM/PM, A/P, elapsed
//     [h] [m] [s], fractions of seconds;
//   - literals: "quoted text", \x, _x, *x and the characters $ - + / ( ) : ! ^ & ' ~ { } < > = blank;
//   - [Red] and the other seven colours (Russian names too), [ColorN], conditions
//     such as [>=100], locale and currency tags [$...].
// Anything else (an unquoted letter, an unknown [..] element, unclosed quotes,
// two decimal separators in one section, more than four sections) is rejected.
#pragma once

#include <string>
#include <string_view>

#include "writers/xls/xls_error.h"

namespace lgx::xls {

enum class FormatLanguage { Russian, File };

enum class FormatKind { General, Number, Date, Text };

// What the first section of a format shows, for fitting column widths.
struct NumberFormatInfo {
    FormatKind kind = FormatKind::General;
    int decimals = 0;        // digit placeholders after the decimal point
    bool thousands = false;  // digit grouping
    bool percent = false;
    bool scientific = false;
    int literalChars = 0;    // literal characters shown beside the number
    int dateChars = 0;       // characters a date/time in this format takes at most
};

struct ParsedNumberFormat {
    std::string code;  // in the file language
    NumberFormatInfo info;
};

struct ENumberFormatError : ESheetError {
    using ESheetError::ESheetError;
};

// Parses a format code; throws ENumberFormatError with the reason (Russian).
// An empty code is "General".
ParsedNumberFormat ParseNumberFormat(std::string_view code, FormatLanguage language);

// The column format of a pattern ("COLFORMAT") as a file-language code; empty
// gives "General". A format the writer cannot use throws ENumberFormatError
// "Ошибка форматирования, колонка " + column + ", формат " + format + ": " + reason.
std::string ColumnNumberFormat(std::string_view columnName, std::string_view colFormat);

// The default formats of date and date-time cells that have no format of their own.
inline constexpr std::string_view kDefaultDateFormat = "dd.mm.yyyy";
inline constexpr std::string_view kDefaultDateTimeFormat = "dd.mm.yyyy h:mm";

}  // namespace lgx::xls
