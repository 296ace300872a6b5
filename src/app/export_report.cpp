// What the export module tells the run report while it runs.
#include "app/export_pattern.h"
#include "app/run_report.h"
#include "delivery/unsent_files.h"
#include "infra/format.h"
#include "pattern/pattern_vocabulary.h"

namespace lgx {

void TdmExportPattern::ReportPatternKind(const TXmlNode& root) {
    TRunReport& report = CurrentRunReport();
    const std::string type = root.ReadAttrStrDef(pv::kRootPatternType);
    if (type == pv::kTypeTxt) report.PatternKind = "TXT";
    else if (type == pv::kTypeDbf) report.PatternKind = "DBF";
    else if (type == pv::kTypeXls) report.PatternKind = "XLS";
    else if (type == pv::kTypeXml1C) report.PatternKind = "XML1C8";
    else if (type == pv::kTypeByDocuments) report.PatternKind = "DOCUMENTS";
    else report.PatternKind = type;
    if (type != pv::kTypeByDocuments) return;
    // The run itself stops on a missing or wrong code; the report takes what it can read.
    if (TXmlNode code = FParamNode.NodeByName("КодВыгрузки"))
        if (auto n = TryStrToInt(code.Value())) report.ExportCode = static_cast<int>(*n);
}

void TdmExportPattern::ReportDelivery() {
    TRunReport& report = CurrentRunReport();
    if (FParams.Target == "FTP") {
        report.DeliveryKind = "ftp";
        // The folder on the server, without user or password.
        report.DeliveryTarget = FtpRemoteName(FParams.FTP, "");
    } else {
        report.DeliveryKind = "local";
        report.DeliveryTarget = FParams.OutPath;
    }
}

void TdmExportPattern::ReportOutcome() {
    CurrentRunReport().SetOutcome(FOutcome, StatusText(FOutcome, static_cast<bool>(FUpdateLog)));
}

TFtpUploadOptions TdmExportPattern::UploadOptions() {
    TFtpUploadOptions upload;
    upload.RetryDelayMs = int64_t{FParams.FTP.FtpRetryDelaySec} * 1000;
    CurrentRunReport().Delivered.clear();
    upload.Results = &CurrentRunReport().Delivered;
    return upload;
}

}  // namespace lgx
