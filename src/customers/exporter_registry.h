// The customer exporters, chosen by the export code of a document-wise
// pattern ("КодВыгрузки"). Each is a module created for one dispatch and freed
// after it: the run puts the module's SQL into its queries, prepares them,
// sets the period and department filters and calls DoExport.
//
// Every known code has a row in exporter_registry.cpp with the module's name
// and the queries it uses; an exporter is registered by giving its row the
// factory that creates the module.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "infra/export_params.h"
#include "delivery/progress_log.h"
#include "infra/db/ibc_query.h"
#include "infra/export_outcome.h"
#include "infra/text_encoder.h"

namespace lgx {

// What the run hands to an exporter. The queries hold the exporter's SQL,
// prepared, with their parameters and macros set, not yet open.
struct TCustomerExportCall {
    const TExpParams& Params;
    TIBCQueryEx* qrData = nullptr;
    TIBCQueryEx* qrDocSum = nullptr;  // exporters with a document-sum query
    TIBCQueryEx* qrItem = nullptr;    // exporters with an item query
    int32_t AptId = 0;                // "КодАптеки" (code 9)
    int32_t SysId = 0;                // "КодУчётный" (code 9)
    // The pattern's free settings ("Прочие": element + "_" + attribute), a copy.
    std::map<std::string, std::string> FreeVars{};
    TExportProgressEvent OnProgress{};
    // The run's text encoder; the exporter takes it over with the code page
    // of each file it writes.
    TTextEncoder Encoder{};
};

class TCustomerExporter {
public:
    virtual ~TCustomerExporter() = default;
    // The lines of the main, document-sum and item queries.
    virtual std::vector<std::string> GetSQL() const = 0;
    virtual std::vector<std::string> GetSQLDocSum() const { return {}; }
    virtual std::vector<std::string> GetSQLItem() const { return {}; }
    // Writes the output and returns its outcome: the result text, the files
    // written and the name the run records as its output file (OutputName).
    // Catches its own errors: a failure is an outcome that Failed().
    virtual ExportOutcome DoExport(const TCustomerExportCall& Call) = 0;
};

struct TCustomerExporterInfo {
    int16_t Code = 0;
    const char* ModuleName = "";
    bool UsesDocSum = false;       // qrDocSum gets GetSQLDocSum
    bool UsesItem = false;         // qrItem gets GetSQLItem
    bool UsesPharmacyCodes = false;  // "КодАптеки" and "КодУчётный" are required
    // Creates the module; null while the exporter is not written.
    std::unique_ptr<TCustomerExporter> (*Create)() = nullptr;
};

// Every known code in ascending order.
const std::vector<TCustomerExporterInfo>& CustomerExporters();
// The row of a code; null for a code that has none.
const TCustomerExporterInfo* FindCustomerExporter(int Code);

}  // namespace lgx
