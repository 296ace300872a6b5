// Delivery of the result files by FTP: every file of the run's temporary
// folder is uploaded with retries, then the folder is emptied into the trash.
//
// The run calls, after recording its outcome and when the delivery is FTP:
//     CopyDirToFtp(tmpDir, params.FTP);   // throws when a file did not go
//     MoveDir(tmpDir, trashDir);
// Without a log callback the folder upload reports through WriteLog (the
// application log) and the one-file upload reports nothing.
// A failure of CopyDirToFtp leaves the files that were not uploaded in tmpDir
// and must not be followed by MoveDir.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "infra/export_params.h"
#include "delivery/progress_log.h"

namespace lgx {

// How the upload of one file of a folder went.
struct TFtpFileResult {
    std::string File;  // the file's name in the folder
    int Attempts = 0;
    bool Delivered = false;
    std::string Error;  // the last attempt's reason; empty once delivered
};

struct TFtpUploadOptions {
    int Attempts = 6;               // per file
    int64_t RetryDelayMs = 10000;   // between two attempts of one file
    // When given, receives one entry per file, in upload order.
    std::vector<TFtpFileResult>* Results = nullptr;
};

// Uploads one file into ftpParams.FtpDir under the file's own name (through
// "$$$<name>.tmp"). Failure: "Ошибка выгрузки файла <fName> <reason>".
void CopyFileToFtp(const std::string& fName, const TParamsFTP& ftpParams, const TUpdateLogEvent& UpdateLog = {});

// Uploads every file directly in dirName, in name order, over one connection.
// Failure after the attempts: "Ошибка выгрузки файлов : Всего N, выгружено M,
// ошибок K".
void CopyDirToFtp(const std::string& dirName, const TParamsFTP& ftpParams, const TUpdateLogEvent& UpdateLog = {},
                  const TFtpUploadOptions& Options = {});

// Moves every file directly in fromDir into toDir (created when missing),
// replacing files of the same name.
void MoveDir(const std::string& fromDir, const std::string& toDir);

}  // namespace lgx
