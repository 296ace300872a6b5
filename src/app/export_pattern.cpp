/*
 * Sets up and tears down the state of one export run. The constructor puts the queries on the
 * connection's read transaction and ends in DataModuleCreate, which hands a new pattern document
 * to PatternManager; the destructor undoes this through DataModuleDestroy. The queries keep using
 * Connect, so it must outlive this object.
 */
#include "app/export_pattern.h"

#include "infra/logger.h"
#include "pattern/export_types.h"
#include "platform/paths.h"

namespace lgx {

TdmExportPattern* dmExportPattern = nullptr;

TdmExportPattern::TdmExportPattern(TdmConnect& Connect)
    : PatternManager(&Connect.Connect),
      Selection(&Connect.Connect, FParams, &Connect.trRead),
      qrData(Selection.qrData),
      qrDepartment(Selection.qrDepartment),
      qrParams(&Connect.Connect, "qrParams"),
      qrDocSum(&Connect.Connect, "qrDocSum"),
      qrItem(&Connect.Connect, "qrItem"),
      qrExe(&Connect.Connect, "qrExe"),
      dm_(Connect) {
    for (TIBCQueryEx* q : {&qrParams, &qrDocSum, &qrItem, &qrExe}) q->SetTransaction(&Connect.trRead);
    qrParams.SetSQL(
        "select TOV_INTERVAL, TOV_MONTH_ALIGN, TOV_CLOSE_DELAY, TOV_CLOSE_DELAY_CO, TOV_RETURN_SEPARATE\n"
        "from ORGANIZATION");
    // The column is upper-cased here, so exe_name must be bound in upper case to match.
    qrExe.SetSQL(
        "select e.*\n"
        "from UPD_EXE e\n"
        "where Upper(e.EXE_NAME) = :exe_name");
    DataModuleCreate();
}

TdmExportPattern::~TdmExportPattern() {
    try {
        DataModuleDestroy();
    } catch (...) {
    }
}

void TdmExportPattern::DataModuleCreate() {
    FFreeET = false;
    FisExportDoc = false;
    Selection.FMultyQuery = false;
    FPattern = std::make_unique<TPatternDocument>();
    PatternManager.SetPattern(FPattern.get());
}

void TdmExportPattern::DataModuleDestroy() {
    if (qrDepartment.Active()) qrDepartment.Close();
    // The handles into the document go with it.
    FObjNode = FParamNode = FSetupNode = TXmlNode();
    // Detached before the reset, so the manager never points at a freed document.
    PatternManager.SetPattern(nullptr);
    FPattern.reset();
    // Set only when RunSteps created dmExportTypes; an object that already existed stays with its
    // owner.
    if (FFreeET) {
        delete dmExportTypes;
        dmExportTypes = nullptr;
        FFreeET = false;
    }
}

// Ends with a delimiter, which the subfolders below rely on. ExeSuffix is also in the instance
// lock's name, so copies running side by side get separate folders.
std::string TdmExportPattern::WorkDir() {
    const std::string d(1, kPathDelim);
    return CommonAppDataDir() + d + "ZRV" + d + "Ledgrix" + ExeSuffix + d;
}

std::string TdmExportPattern::TmpDir() { return WorkDir() + "Tmp" + std::string(1, kPathDelim); }

std::string TdmExportPattern::TrashDir() { return WorkDir() + "Trash" + std::string(1, kPathDelim); }

std::string TdmExportPattern::UnsentDir() { return WorkDir() + "Unsent" + std::string(1, kPathDelim); }

}  // namespace lgx
