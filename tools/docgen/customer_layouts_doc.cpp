/*
 * Prints a Markdown table for each DBF file the customer modules write, between the BEGIN and END
 * markers of the layouts part. Each exporter is created and started with a fixed period and a
 * fixed clock, and its table definitions are then read back, so names and fields come from the
 * exporters themselves and the output does not change from day to day.
 */
#include "marked_parts.h"

#include <memory>
#include <string>

#include "customers/customer_module.h"
#include "customers/exporter_registry.h"
#include "infra/format.h"

namespace lgx::docgen {
namespace {

std::string_view VersionName(TDbfVersion v) {
    switch (v) {
        case TDbfVersion::DBase3: return "dBase III";
        case TDbfVersion::DBase4: return "dBase IV";
        case TDbfVersion::DBase7: return "dBase 7";
        case TDbfVersion::FoxPro: return "FoxPro";
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // warn about an enumerator that has no case.
    return "?";
}

}  // namespace

void PrintCustomerLayouts(std::ostream& out) {
    // The file names as a run of March 2024 started on 07.03.2024 at 14:05 names them.
    TExpParams params;
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    params.OutPath = "<output>/";
    const DateTime runTime = EncodeDateTime(2024, 3, 7, 14, 5, 0, 0);

    out << Marker("BEGIN", "layouts") << "\n\n"
        << "File names as a run for March 2024 started on 07.03.2024 at 14:05 writes them. Types: `C` text "
           "(size in characters), `N` number (size and decimals), `D` date, `L` logical.\n";
    for (const TCustomerExporterInfo& info : CustomerExporters()) {
        // An entry without a factory has nothing to ask for its tables.
        if (!info.Create) continue;
        std::unique_ptr<TCustomerExporter> exporter = info.Create();
        auto* module = dynamic_cast<TCustomerModule*>(exporter.get());
        // Only exporters built on TCustomerModule can list their tables; others are left out
        // without a message.
        if (!module) continue;
        module->SetClock([runTime] { return runTime; });
        module->BeginRun(params);
        for (const TNamedDbfTable& t : module->DbfTables()) {
            out << "\n### Code " << info.Code << " (" << info.ModuleName << "): `" << t.FileName << "`\n\n"
                << VersionName(t.Def->Version) << ", text in " << (t.Def->Oem ? "866" : "Windows-1251") << ", "
                << t.Def->Fields.size() << " fields.\n\n"
                << "| Field | Type | Size | Decimals |\n|---|---|---|---|\n";
            for (const TDbfFieldDef& f : t.Def->Fields)
                out << "| " << f.name << " | " << f.type << " | " << f.length << " | " << f.decimals << " |\n";
        }
    }
    out << "\n" << Marker("END", "layouts") << "\n";
}

}  // namespace lgx::docgen
