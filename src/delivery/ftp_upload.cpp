#include "delivery/ftp_upload.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "delivery/ftp_client.h"
#include "infra/errors.h"
#include "infra/utils.h"
#include "platform/paths.h"
#include "platform/sleep.h"

namespace lgx {

namespace {

// report.txt goes up as $$$report.tmp.
std::string UploadTmpName(const std::string& fileName) { return "$$$" + ChangeFileExt(fileName, ".tmp"); }

void UploadWith(TFtpWinInet& ftp, const std::string& fName, const TParamsFTP& ftpParams,
                const TUpdateLogEvent& UpdateLog) {
    try {
        // A port in the host text is cut off (a text that is no port leaves
        // a host Connect refuses); the port always comes from the parameters
        // (a negative one, from a value above 32767, means 21).
        ftp.SetHost(ftpParams.FtpHost);
        ftp.SetPort(ftpParams.FtpPort);
        ftp.SetUser(ftpParams.FtpUser);
        ftp.SetPass(ftpParams.FtpPassword);
        ftp.SetLocalDir(ExtractFilePath(fName));
        ftp.SetFtpDir(ftpParams.FtpDir);
        if (ftpParams.FtpTimeoutSec > 0) {
            ftp.ConnectTimeoutSec = std::min(30L, long{ftpParams.FtpTimeoutSec});
            ftp.ResponseTimeoutSec = ftpParams.FtpTimeoutSec;
            ftp.StallTimeoutSec = ftpParams.FtpTimeoutSec;
        }
        // The lines of one file go only to a caller's callback.
        if (UpdateLog) UpdateLog(" *Выгрузка данных на FTP сервер " + ftp.Host() + " каталог " + ftp.FtpDir() + " ...");
        const std::string name = ExtractFileName(fName);
        ftp.SetTmpFile(UploadTmpName(name));
        ftp.PutFile(fName, name);
        if (UpdateLog) UpdateLog("Выгружен " + name);
    } catch (const std::exception& e) {
        throw ELgxError("Ошибка выгрузки файла " + fName + " " + e.what());
    }
}

}  // namespace

void CopyFileToFtp(const std::string& fName, const TParamsFTP& ftpParams, const TUpdateLogEvent& UpdateLog) {
    TFtpWinInet ftp;
    ftp.SetBatchMode(false);
    UploadWith(ftp, fName, ftpParams, UpdateLog);
}

void CopyDirToFtp(const std::string& dirName, const TParamsFTP& ftpParams, const TUpdateLogEvent& UpdateLog,
                  const TFtpUploadOptions& Options) {
    std::vector<std::string> files;
    CreateFileList(dirName, "*.*", files);
    const int listed = static_cast<int>(files.size());
    WriteLog("Исходящих файлов " + std::to_string(listed), UpdateLog);
    if (listed == 0) return;

    // One connection serves the whole folder; a failed attempt drops it so the
    // next attempt starts afresh.
    TFtpWinInet ftp;
    ftp.SetBatchMode(true);
    const std::string dir = NormalDir(dirName);
    const int attempts = Options.Attempts > 0 ? Options.Attempts : 1;
    int uploaded = 0;
    for (const auto& file : files) {
        TFtpFileResult result;
        result.File = file;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            result.Attempts = attempt;
            try {
                UploadWith(ftp, dir + file, ftpParams, UpdateLog);
                ++uploaded;
                result.Delivered = true;
                result.Error.clear();
                break;
            } catch (const std::exception& e) {
                result.Error = e.what();
                ftp.Disconnect();
                if (attempt < attempts) SleepMs(Options.RetryDelayMs);
            }
        }
        // Only the reason of the last attempt is kept, so the log says why.
        if (!result.Delivered) WriteLog(result.Error, UpdateLog);
        if (Options.Results) Options.Results->push_back(std::move(result));
    }
    ftp.Destroy();
    if (uploaded < listed) {
        throw ELgxError("Ошибка выгрузки файлов : Всего " + std::to_string(listed) + ", выгружено " +
                        std::to_string(uploaded) + ", ошибок " + std::to_string(listed - uploaded));
    }
    WriteLog("Выгружено файлов " + std::to_string(uploaded), UpdateLog);
}

void MoveDir(const std::string& fromDir, const std::string& toDir) {
    ForceDirEx(toDir);
    std::vector<std::string> files;
    CreateFileList(fromDir, "*.*", files);
    const std::string from = NormalDir(fromDir);
    const std::string to = NormalDir(toDir);
    for (const auto& file : files) MoveFileExcept(from + file, to + file);
}

}  // namespace lgx
