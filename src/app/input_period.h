// The exported period from the interval type and its values.
#pragma once

#include "infra/export_params.h"

namespace lgx {

// Checks PatternName and sets B_Date and E_Date from TypeId, TypeV1 and TypeV2;
// Now is the current date and time (type 1 counts back from it). Raises the
// Russian message of the first fault.
void TestInputParams(TExpParams& P, DateTime Now);

}  // namespace lgx
