// "/RESEND": the files an FTP delivery could not send, sent again.
#include "app/export_pattern.h"
#include "app/run_report.h"
#include "app/run_settings.h"
#include "delivery/ftp_upload.h"
#include "infra/errors.h"
#include "infra/utils.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace lgx {

// Sends the files of the unsent folder by FTP again and sorts them by result. Settings come first:
// ReadIni supplies the pattern name, LoadNamedPattern sets FParamNode from it, and the upload
// target is read from that node. Delivered files then move to the trash folder, the others stay
// for another attempt, and a leftover or an upload error ends in an exception.
void TdmExportPattern::ResendUnsent(const std::vector<std::string>& Args) {
    WriteLog("Режим повторной отправки неотправленных файлов.", FUpdateLog);
    PatternManager.SetFolder(kExportPatternFolder);
    ReadIni(Args);
    LoadNamedPattern();
    for (const auto& w : ReadUploadTarget(FParamNode.Raw(), FParams)) WriteLog(w, FUpdateLog);
    // Without the pattern's FTP settings there is nowhere to send to.
    if (FParams.Target != "FTP")
        throw ELgxError("Схема " + FParams.PatternName + " не выгружает файлы на FTP: повторная отправка невозможна");
    ReportDelivery();

    FRunStep = outcome_step::kDelivery;
    const std::string unsent = UnsentDir();
    ForceDirEx(unsent);
    TFtpUploadOptions upload = UploadOptions();
    std::string failure;
    try {
        CopyDirToFtp(unsent, FParams.FTP, FUpdateLog, upload);
    } catch (const std::exception& e) {
        // Held back rather than raised here, so files delivered before the error still leave the
        // folder and are not sent twice.
        failure = e.what();
    }
    int sent = 0, left = 0;
    for (const TFtpFileResult& f : *upload.Results) {
        if (f.Delivered) {
            MoveFileExcept(NormalDir(unsent) + f.File, NormalDir(TrashDir()) + f.File);
            ++sent;
        } else {
            WriteLog("Файл не отправлен и остаётся в " + NormalDir(unsent) + f.File, FUpdateLog);
            ++left;
        }
    }
    CurrentRunReport().Details["sent"] = sent;
    CurrentRunReport().Details["left"] = left;
    const std::string counts = "отправлено " + std::to_string(sent) + ", осталось " + std::to_string(left);
    // With two files delivered and one not, the message ends in "отправлено 2, осталось 1", and
    // any caught error text is dropped.
    if (!failure.empty() || left > 0) {
        // A failure that no file names (the folder could not be read) keeps its own reason.
        const std::string message = "Ошибка повторной отправки файлов : " + (left > 0 ? counts : failure);
        // Set before the throw because RecordFailure keeps the class and step of an outcome that
        // has already failed.
        FOutcome = ExportOutcome::Failure(outcome_step::kDelivery, message, TOutcomeClass::DeliveryFailed);
        throw ELgxError(message);
    }
    // From here a failing status write is recorded under the status step, not as a failed
    // delivery.
    FRunStep = outcome_step::kStatus;
    FOutcome = ExportOutcome::Done("Повторная отправка : " + counts);
    WriteLog(FOutcome.Message, FUpdateLog);
    WriteStatus(FIniName, FParams.PatternName, FOutcome, FUpdateLog);
    ReportOutcome();
}

}  // namespace lgx
