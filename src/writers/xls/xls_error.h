// Failures of building or saving a spreadsheet: sheet limits, bad sheet names,
// number formats the writer cannot use, text that is not UTF-8, I/O errors.
// The message is the Russian text shown to the user.
#pragma once

#include "infra/errors.h"

namespace lgx::xls {

class ESheetError : public ELgxError {
public:
    using ELgxError::ELgxError;
};

}  // namespace lgx::xls
