// Column width fitting, approximately as Excel's AutoFit does it for the default
// font (Arial 10): widths are in characters of the digit "0".
#pragma once

#include <string_view>

#include "writers/xls/number_format.h"

namespace lgx::xls {

// Width of a text in digit widths: narrow letters and punctuation count less,
// capitals and wide letters more.
double TextWidth(std::string_view utf8);

// Width of a number shown in a format (the date/time width for date formats).
double NumberWidth(double value, const NumberFormatInfo& format);

// The column width that fits contents of the given width: the content plus
// Excel's cell padding, at most 255.
double FittedColumnWidth(double contentWidth);

}  // namespace lgx::xls
