#include "writers/xls/excel_date.h"

#include <cmath>
#include <cstdio>

#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {
constexpr double kFirstMarch1900 = 61.0;
constexpr double kEndOf9999 = 2958466.0;  // 01.01.10000
}  // namespace

double ExcelSerial(DateTime d) {
    const double days = d.days;
    if (days >= kFirstMarch1900 && days < kEndOf9999) return days;
    if (days >= 1.0 && days < kFirstMarch1900) return days - 1.0;
    if (days >= 0.0 && days < 1.0) return days;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", days);
    throw ESheetError(std::string("Дата вне диапазона дат Excel (01.01.1900 - 31.12.9999): ") + buf);
}

}  // namespace lgx::xls
