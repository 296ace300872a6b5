// The steps of the run that the selection and the writers carry out, with the
// module's connection, transactions, parameters and pattern.
#include "app/export_pattern.h"
#include "app/run_settings.h"
#include "pattern/export_types.h"
#include "platform/console.h"
#include "selection/goods_report_control.h"
#include "selection/reference_checks.h"
#include "writers/dbf_writer.h"
#include "writers/txt_writer.h"
#include "writers/xls_writer.h"

namespace lgx {

void TdmExportPattern::TestTO() {
    TGoodsReportControl control(&dm_.Connect, FParams, FDeps(), &dm_.trRead, &dm_.trWrite);
    control.SetLogCallback(FUpdateLog);
    control.SetCheckOnly(Checking());
    if (!Checking()) {
        control.TestTO();
        return;
    }
    // A check reports what the export would stop at and checks the rest all the same.
    try {
        control.TestTO();
    } catch (const std::exception& e) {
        ReportProblem(e.what());
    }
}

void TdmExportPattern::PrepareData() { Selection.prepareData(); }

int32_t TdmExportPattern::FillData() { return static_cast<int32_t>(Selection.FillData()); }

void TdmExportPattern::ControlDicLink() {
    TReferenceChecks checks(&dm_.Connect, &dm_.trRead);
    checks.SetLogCallback(FUpdateLog);
    // The pattern nodes and the output format go in before the check starts, because
    // ControlDicLink itself takes only the query data.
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
    std::unique_ptr<TPatternWriter> writer;
    switch (Frmt) {
        case kFrmtDBF: writer = std::make_unique<TBuhDbfWriter>(nullptr, FEncoder); break;
        case kFrmtXLS: writer = std::make_unique<TBuhXlsWriter>(nullptr, FEncoder); break;
        default: writer = std::make_unique<TBuhTxtWriter>(nullptr, FEncoder); break;
    }
    // A check formats every record as the export does and writes nothing.
    TWriterDryRun dry;
    if (Checking()) {
        dry.Problems = &FCheck->Problems;
        dry.Included = [this](TXmlNode object) { return Selection.IsIncluded(object.Raw()); };
        dry.PreviewRecords = FCheck->PreviewRecords;
        if (dry.PreviewRecords > 0) dry.Preview = [](const std::string& line) { ConsoleWriteLine(line); };
        writer->SetDryRun(&dry);
    }
    writer->SetStaging(staging);
    return writer->Export(*FPattern, qrData, FResCount, FParams.OutPath, FParams.OutFName, FOnProgress);
}

}  // namespace lgx
