// The current local date and time on the program's date scale.
#pragma once

#include "infra/value.h"

namespace lgx {

DateTime Now();
DateTime Today();

}  // namespace lgx
