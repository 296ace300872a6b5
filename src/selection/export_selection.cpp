/*
 * Binds the selection's four queries to one read transaction and decides which export objects
 * enter the operations statement. Both result queries run the same after-open step, so the second
 * part of a split statement is treated like the first. IsIncluded is the one test behind
 * ForIncluded, so skipped objects still use up a position.
 */
#include "selection/export_selection.h"

#include "delivery/progress_log.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/logger.h"
#include "selection/int_list.h"

namespace lgx {

TExportSelection::TExportSelection(TDbConnection* db, TExpParams& params, TDbTransaction* trRead)
    : FParams(params),
      qrData(db, "qrData"),
      qrDataExt(db, "qrDataExt"),
      qrDepartment(db, "qrDepartment"),
      qrRepBDate(db, "qrRepBDate") {
    for (TIBCQueryEx* q : {&qrData, &qrDataExt, &qrDepartment, &qrRepBDate}) q->SetTransaction(trRead);
    qrDepartment.SetSQL("select dep_id,dep_name,InventDate from department");
    qrRepBDate.SetSQL("select pr.start_date from PR_TOV_GET_STARTDATE(:Dep_id) pr");
    // The handlers capture this, which stays valid because the class cannot be copied.
    qrData.AfterOpen = [this](TIBCQueryEx& q) { qrDataAfterOpen(q); };
    qrDataExt.AfterOpen = [this](TIBCQueryEx& q) { qrDataAfterOpen(q); };
}

// The nodes are pugixml handles, so the caller's document must stay loaded while they are used.
void TExportSelection::SetPattern(pugi::xml_node objNode, pugi::xml_node setupNode, pugi::xml_node paramsNode) {
    FObjNode = objNode;
    FSetupNode = setupNode;
    FParamsNode = paramsNode;
}

void TExportSelection::Log(const std::string& text) const {
    WriteLog(text, FUpdateLog);
}

bool TExportSelection::IsIncluded(pugi::xml_node obj) const {
    if (FOnlyObject && obj != FOnlyObject) return false;
    const int code = selnode::OperCode(obj);
    if (code == 97 && !FParams.CombyPaySep) return false;
    // Read after the code 97 test, so an object already left out there cannot raise for a missing
    // DEPSTR.
    std::string deps = selnode::AttrByNameEx(obj, "DEPSTR");
    if (deps.empty()) return false;
    // Advance operations exist only with mixed payments separated; without it
    // they are left out everywhere, like code 97.
    const int kind = selnode::DocType(obj);
    if ((kind == -4 || kind == -5) && !FParams.CombyPaySep) return false;
    return true;
}

}  // namespace lgx
