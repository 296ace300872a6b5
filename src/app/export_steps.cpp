// The steps of the run that the selection and the writers carry out, with the
// module's connection, transactions, parameters and pattern.
#include "app/export_pattern.h"
#include "app/run_settings.h"
#include "pattern/export_types.h"
#include "selection/goods_report_control.h"
#include "selection/reference_checks.h"
#include "writers/dbf_writer.h"
#include "writers/txt_writer.h"
#include "writers/xls_writer.h"

namespace lgx {

void TdmExportPattern::TestTO() {
    TGoodsReportControl control(&dm_.Connect, FParams, FDeps(), &dm_.trRead, &dm_.trWrite);
    control.SetLogCallback(FUpdateLog);
    control.TestTO();
}

void TdmExportPattern::PrepareData() { Selection.prepareData(); }

int32_t TdmExportPattern::FillData() { return static_cast<int32_t>(Selection.FillData()); }

void TdmExportPattern::ControlDicLink() {
    TReferenceChecks checks(&dm_.Connect, &dm_.trRead);
    checks.SetLogCallback(FUpdateLog);
    checks.SetPattern(FObjNode.Raw(), FParamNode.Raw(), FOutFrmt);
    checks.ControlDicLink(qrData);
}

void TdmExportPattern::ControlDic() {
    TReferenceChecks checks(&dm_.Connect, &dm_.trRead);
    checks.SetLogCallback(FUpdateLog);
    checks.SetPattern(FObjNode.Raw(), FParamNode.Raw(), FOutFrmt);
    checks.ControlDic();
}

ExportOutcome TdmExportPattern::ExportToFormat(int16_t Frmt, TStagedFileSet* staging) {
    switch (Frmt) {
        case kFrmtDBF:
            return ExportToDBF(*FPattern, qrData, FResCount, FParams.OutPath, FParams.OutFName, FOnProgress, FEncoder,
                               staging);
        case kFrmtXLS:
            return ExportToXLS(*FPattern, qrData, FResCount, FParams.OutPath, FParams.OutFName, FOnProgress, FEncoder,
                               staging);
        default:
            return ExportToTXT(*FPattern, qrData, FResCount, FParams.OutPath, FParams.OutFName, FOnProgress, FEncoder,
                               staging);
    }
}

}  // namespace lgx
