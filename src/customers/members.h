// The factories of the customer exporters, one per module; the registry
// (exporter_registry.cpp) gives each its export code.
#pragma once

#include <memory>

#include "customers/exporter_registry.h"

namespace lgx {

std::unique_ptr<TCustomerExporter> CreateBuhDunmar();
std::unique_ptr<TCustomerExporter> CreateBuhOlvan();
std::unique_ptr<TCustomerExporter> CreateBuhPirsel();
std::unique_ptr<TCustomerExporter> CreateBuhQuoral();
std::unique_ptr<TCustomerExporter> CreateBuhTavor();
std::unique_ptr<TCustomerExporter> CreateBuhVornel();
std::unique_ptr<TCustomerExporter> CreateBuhVornelta();

}  // namespace lgx
