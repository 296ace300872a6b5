// SQL texts of the per-record detail queries: document options, supplier and
// return details, cash register and shift, gift card payments of the day, the
// start-inventory product code, and the totals of one incoming party or one
// goods category behind a row. ":NAME" is a parameter set from the current
// result row, "&NAME" a macro (payment filter, inventory direction).
#pragma once

#include <string>

namespace lgx::detailsql {

// Document level.
const std::string& DocParams();
const std::string& SuplParams();
const std::string& RetParams();
const std::string& CorrectParams();
const std::string& KKMParams();
const std::string& GiftSum();
const std::string& SmenParams();
const std::string& OptRetParams();

// Incoming party (invoice) level.
const std::string& DocInvoiceParams();
const std::string& InventInvoiceParams();
// Receipts of the day, sales (subtype 40) or returns (subtype 42); macro BL_PAYMENTSSTR.
const std::string& BillInvoiceParams();
const std::string& BillRetInvoiceParams();

// Goods category level.
const std::string& DocCatParams();
// Macro REF_WHERE: empty, " and DI_REF.QTTY>DI.QTTY" or " and DI_REF.QTTY<DI.QTTY".
const std::string& InventCatParams();
// Macro BL_PAYMENTSSTR.
const std::string& BillCatParams();

// Line level.
const std::string& GetExtCode();

}  // namespace lgx::detailsql
