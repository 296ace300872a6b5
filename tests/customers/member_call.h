// Calls a customer member directly the way the run's dispatch does: its
// queries prepared with its own SQL on a real database, the period and the
// department filter set, DoExport called. For what a whole run cannot show:
// a fixed clock, or a query whose rows the host data can never produce.
#pragma once

#include <map>
#include <string>

#include "customers/customer_module.h"
#include "customers/exporter_registry.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/format.h"

namespace lgx::test {

struct MemberCall {
    explicit MemberCall(const std::string& dbPath) {
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(dbPath);
        db.SetUsername("SYSDBA");
        db.SetDefaultTransaction(&tr);
    }
    ~MemberCall() {
        qrData.Close();
        qrDocSum.Close();
        qrItem.Close();
        db.Close();
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        return text;
    }

    // Runs the member for March 2024 and the departments into outPath;
    // dataSql replaces the member's main query when given.
    std::string Run(TCustomerExporter& member, const std::string& deps, const std::string& outPath,
                    std::string& fileName, const std::string& dataSql = "") {
        TExpParams params;
        params.OutPath = outPath;
        params.SDeps = deps;
        params.B_Date = EncodeDate(2024, 3, 1);
        params.E_Date = EncodeDate(2024, 3, 31);
        qrData.SetSQL(dataSql.empty() ? Joined(member.GetSQL()) : dataSql);
        qrData.Prepare();
        TCustomerExportCall call{params};
        call.qrData = &qrData;
        call.Encoder = encoder;
        call.OnProgress = onProgress;
        call.FreeVars = freeVars;
        if (!member.GetSQLDocSum().empty()) {
            qrDocSum.SetSQL(Joined(member.GetSQLDocSum()));
            qrDocSum.Prepare();
            qrDocSum.TrySetMacro("SDEPS", " and D.DEP_ID in (" + deps + ")");
            call.qrDocSum = &qrDocSum;
        }
        if (!member.GetSQLItem().empty()) {
            qrItem.SetSQL(Joined(member.GetSQLItem()));
            qrItem.Prepare();
            call.qrItem = &qrItem;
        }
        if (qrData.FindParam("B_DATE")) {
            qrData.ParamByName("B_DATE").SetAsDate(params.B_Date);
            qrData.ParamByName("E_DATE").SetAsDate(params.E_Date);
        }
        qrData.TrySetMacro("SDEPS", " and D.DEP_ID in (" + deps + ")");
        ExportOutcome outcome = member.DoExport(call);
        fileName = outcome.OutputName;
        return outcome.Message;
    }

    TTextEncoder encoder;  // the run's, handed to the member
    TExportProgressEvent onProgress;  // the run's progress callback, handed to the member
    std::map<std::string, std::string> freeVars;  // the pattern's free settings
    TDbConnection db;
    TDbTransaction tr{&db, TIsolation::ReadCommittedReadOnly};
    TIBCQueryEx qrData{&db, "qrData"};
    TIBCQueryEx qrDocSum{&db, "qrDocSum"};
    TIBCQueryEx qrItem{&db, "qrItem"};
};

}  // namespace lgx::test
