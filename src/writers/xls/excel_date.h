// Dates as spreadsheet serial numbers (Excel's 1900 date system).
#pragma once

#include "infra/value.h"

namespace lgx::xls {

// The Excel serial number of a date-time of the program. From 1 March 1900 on
// both count days since 30.12.1899; before it Excel counts the nonexistent
// 29.02.1900, so its serials of January and February 1900 are one less. A time
// without a date (day 0) stays a pure time. Dates before 31.12.1899 or after
// 31.12.9999 do not exist for Excel: ESheetError.
double ExcelSerial(DateTime d);

}  // namespace lgx::xls
