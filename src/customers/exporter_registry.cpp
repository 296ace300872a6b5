/*
 * Holds the fixed table that ties an export code to its module name, the inputs it needs and its
 * factory, and finds a row by code.
 */
#include "customers/exporter_registry.h"

#include "customers/members/members.h"

namespace lgx {

// The list is built on the first call and lives until the program ends, so references and row
// pointers stay valid. The three flags of a row are positional and of one type: swapping two still
// compiles but changes which queries or codes the module is given.
const std::vector<TCustomerExporterInfo>& CustomerExporters() {
    // Code, module, document-sum query, item query, pharmacy codes, factory.
    static const std::vector<TCustomerExporterInfo> list = {
        {5, "TdmBuhTavor", false, false, false, CreateBuhTavor},
        {6, "TdmBuhOlvan", false, false, false, CreateBuhOlvan},
        {7, "TdmBuhGremix", true, false, false, CreateBuhGremix},
        {8, "TdmBuhPirsel", false, false, false, CreateBuhPirsel},
        {9, "TdmBuhDunmar", false, false, true, CreateBuhDunmar},
        {10, "TdmKestral", true, false, false, CreateKestral},
        {11, "TdmBuhVornel", false, false, false, CreateBuhVornel},
        {12, "TdmBuhBalmor", true, false, false, CreateBuhBalmor},
        {13, "TdmBuhSintar", true, true, false, CreateBuhSintar},
        {14, "TdmBuhVornelta", false, false, false, CreateBuhVornelta},
        {15, "TdmBuhFeldin", true, false, false, CreateBuhFeldin},
        {16, "TdmBuhQuoral", false, false, false, CreateBuhQuoral},
        {17, "TdmBuhHembra", true, false, false, CreateBuhHembra},
        {18, "TdmBuhZelmar", true, false, false, CreateBuhZelmar},
        {19, "TdmBuhRadvik", false, false, false, CreateBuhRadvik},
        {20, "TdmBuhTorvil", false, false, false, CreateBuhTorvil},
        {21, "TdmNemsar", false, false, false, CreateNemsar},
        {22, "TdmBuhCalvet", false, false, false, CreateBuhCalvet},
    };
    return list;
}

// Scans from the top, so the first of two equal codes would win. Code 9 gives the row that
// requires pharmacy codes; 4 or 23 matches no row and gives null, which the caller has to check.
const TCustomerExporterInfo* FindCustomerExporter(int Code) {
    for (const auto& e : CustomerExporters())
        if (e.Code == Code) return &e;
    return nullptr;
}

}  // namespace lgx
