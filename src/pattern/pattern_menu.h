// TdmPatternMenu: the queries of the pattern storage, table PRINT_FORMS. A row
// is one stored item keyed by its full name REP_NAME (root\folder\short name,
// "\" being the database's separator on every platform); rows with DELETED 1
// are invisible here. The queries use the connection's default transaction
// and open the connection when it is closed.
#pragma once

#include <string>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "pattern/pattern_document.h"

namespace lgx {

class TPatternList;

class TdmPatternMenu {
public:
    explicit TdmPatternMenu(TDbConnection* conn);
    TdmPatternMenu(const TdmPatternMenu&) = delete;
    TdmPatternMenu& operator=(const TdmPatternMenu&) = delete;

    // Adds a descriptor for every live row whose name starts with fullFolder,
    // in name order, with the folder cut off the name.
    void LoadPatternList(const std::string& fullFolder, TPatternList& fileList);
    // Loads REP_XML of the live row fullPatternName into the document; raises
    // "Схема настройки <name> не найдена" when there is none. The query is
    // closed on every way out.
    void LoadPattern(const std::string& fullPatternName, TPatternDocument& pattern);
    // The same; a text that is not well-formed XML is reported to diag.
    void LoadPattern(const std::string& fullPatternName, TPatternDocument& pattern, TDiagnostics& diag);

    TIBCQueryEx qrList;
    TIBCQueryEx qrPattern;
};

}  // namespace lgx
