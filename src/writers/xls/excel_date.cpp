/*
 * Maps a day count to Excel's serial number by range; what fits no range, NaN included, ends in
 * the exception.
 */
#include "writers/xls/excel_date.h"

#include <cmath>
#include <string>

#include "infra/format.h"

#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {
constexpr double kFirstMarch1900 = 61.0;
// Exclusive, so that every time of day on 31.12.9999 still passes.
constexpr double kEndOf9999 = 2958466.0;  // 01.01.10000
}  // namespace

double ExcelSerial(DateTime d) {
    const double days = d.days;
    if (days >= kFirstMarch1900 && days < kEndOf9999) return days;
    // Day 2, 01.01.1900, becomes serial 1, and day 60, 28.02.1900, becomes 59.
    if (days >= 1.0 && days < kFirstMarch1900) return days - 1.0;
    if (days >= 0.0 && days < 1.0) return days;
    // Dates from 01.01.0001 on can be shown; others only by the range.
    const bool showable = std::isfinite(days) && days >= -693593 && days < 0;
    throw ESheetError("Дата " + (showable ? FormatDateTime("dd.mm.yyyy", d) + " " : std::string()) +
                      "вне диапазона дат Excel (01.01.1900 - 31.12.9999)");
}

}  // namespace lgx::xls
