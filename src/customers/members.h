// The factories of the customer exporters, one per module; the registry
// (exporter_registry.cpp) gives each its export code.
#pragma once

#include <memory>

#include "customers/exporter_registry.h"

namespace lgx {

std::unique_ptr<TCustomerExporter> CreateBuhDunmar();

}  // namespace lgx
