// The factories of the customer exporters, one per module; the registry
// (exporter_registry.cpp) gives each its export code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "customers/exporter_registry.h"

namespace lgx {

std::unique_ptr<TCustomerExporter> CreateBuhDunmar();
std::unique_ptr<TCustomerExporter> CreateKestral();
std::unique_ptr<TCustomerExporter> CreateBuhBalmor();
std::unique_ptr<TCustomerExporter> CreateBuhFeldin();
std::unique_ptr<TCustomerExporter> CreateBuhSintar();
std::unique_ptr<TCustomerExporter> CreateBuhHembra();
std::unique_ptr<TCustomerExporter> CreateBuhZelmar();
std::unique_ptr<TCustomerExporter> CreateBuhTorvil();
std::unique_ptr<TCustomerExporter> CreateBuhCalvet();
std::unique_ptr<TCustomerExporter> CreateBuhOlvan();
std::unique_ptr<TCustomerExporter> CreateBuhPirsel();
std::unique_ptr<TCustomerExporter> CreateBuhQuoral();
std::unique_ptr<TCustomerExporter> CreateBuhTavor();
std::unique_ptr<TCustomerExporter> CreateBuhVornel();
std::unique_ptr<TCustomerExporter> CreateBuhVornelta();
std::unique_ptr<TCustomerExporter> CreateBuhRadvik();
// The header and number format (pattern language) of a column code 19 exports.
struct TRadvikColumnLabel {
    std::string column, header, format;
};
// Code 19 with other column labels than its layout's: how it reports a format
// the sheet cannot use is checked with them.
std::unique_ptr<TCustomerExporter> CreateBuhRadvik(std::vector<TRadvikColumnLabel> labels);
std::unique_ptr<TCustomerExporter> CreateBuhGremix();
std::unique_ptr<TCustomerExporter> CreateNemsar();

}  // namespace lgx
