// The FTP client's operations, the same on every system: the checks of names
// before anything reaches the server, the upload through a temporary remote
// name and a rename, the download through a temporary local file that gets
// the remote date before it replaces the target, listings by mask, folder
// creation. The requests themselves go to the system's transport.
#include "delivery/ftp_client.h"

#include <ctime>
#include <memory>

#include "delivery/ftp_client_detail.h"
#include "delivery/ftp_transport.h"
#include "infra/text_utils.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace lgx {

using namespace ftp_detail;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A local file that could not be opened, read or written.
[[noreturn]] void RaiseLocalError(const std::string& Context, int Code, const std::string& FileName) {
    throw EFtpError(ErrorText(Context, Code, TrimErrorText(OsErrorText(Code)) + " : " + FileName), Code);
}

}  // namespace

// ---------------------------------------------------------------- connection

void TFtpWinInet::Connect() {
    if (Connected()) return;
    if (!IsSafeHost(FHost)) {
        const int code = FTransport->InvalidHostCode();
        throw EFtpError(ErrorText("InternetConnect", code, "Недопустимое имя сервера \"" + FHost + "\""), code);
    }
    TFtpLogin login;
    login.Host = FHost;
    login.Port = GetPort();
    login.User = FUser;
    login.Pass = FPass;
    login.ConnectTimeoutSec = ConnectTimeoutSec;
    login.ResponseTimeoutSec = ResponseTimeoutSec;
    login.StallTimeoutSec = StallTimeoutSec;
    FTransport->Connect(login);
}

void TFtpWinInet::Disconnect() {
    if (FTransport) FTransport->Disconnect();
}

bool TFtpWinInet::Connected() const { return FTransport && FTransport->Connected(); }

// ---------------------------------------------------------------- operations

void TFtpWinInet::RaiseInvalidName(const std::string& Context, const std::string& Text) const {
    const int code = FTransport->InvalidNameCode();
    throw EFtpError(ErrorText(Context, code, Text), code);
}

void TFtpWinInet::SetCurDir(const std::string& Dir) {
    OperationScope scope(*this);
    Connect();
    if (HasControlChars(Dir)) RaiseInvalidName("FtpSetCurrentDirectory", "Недопустимое имя каталога");
    FTransport->ChangeDir(Dir);
}

bool TFtpWinInet::FindFile(const std::string& FileName) {
    if (!IsSafeRemoteName(FileName)) return false;
    OperationScope scope(*this);
    Connect();
    return FTransport->Exists(FileName);
}

bool TFtpWinInet::FileTimeUnix(const std::string& RemoteFile, int64_t& UnixTime) {
    if (!IsSafeRemoteName(RemoteFile)) return false;
    OperationScope scope(*this);
    Connect();
    return FTransport->FileTime(RemoteFile, UnixTime);
}

void TFtpWinInet::UpdateFileList(const std::string& Dir, const std::string& Mask) {
    FFileList.Clear();
    FHasListing = false;
    OperationScope scope(*this);
    Connect();
    const std::string dir = Dir.empty() ? FFtpDir : Dir;
    SetCurDir(dir);
    for (TFtpListEntry& e : FTransport->List()) {
        if (!FtpNameMatchesMask(e.Name, Mask)) continue;
        TFtpFile f;
        f.FileName = std::move(e.Name);
        f.FileSize = e.Size;
        f.IsDir = e.IsDir;
        if (e.Time) f.FileTime = DosDateTimeFromUnix(*e.Time);
        FFileList.Add(std::move(f));
    }
    FCurDir = dir;
    FHasListing = true;
    FListedAll = Mask.empty() || Mask == "*" || Mask == "*.*";
}

void TFtpWinInet::CreateDir(const std::string& Dir) {
    OperationScope scope(*this, /*alwaysClose=*/true);
    Connect();
    SetCurDir(FFtpDir);
    if (Dir.empty() || HasControlChars(Dir)) RaiseInvalidName("FtpCreateDirectory", "Недопустимое имя каталога");
    InvalidateListing();
    FTransport->MakeDir(Dir);
}

void TFtpWinInet::DeleteRemote(const std::string& RemoteFile, bool IgnoreMissing) {
    InvalidateListing();
    FTransport->Delete(RemoteFile, IgnoreMissing);
}

void TFtpWinInet::PutFile(const std::string& LocalFile, const std::string& RemoteFile) {
    const std::string local = CompleteLocalName(LocalFile);
    const std::string remote = FtpRemoteName(RemoteFile);
    const std::string tmp = FtpRemoteName(FTmpFile);
    for (const std::string* name : {&remote, &tmp})
        if (!IsSafeRemoteName(*name)) RaiseInvalidName("FtpPutFile", "Недопустимое имя файла на сервере \"" + *name + "\"");
    if (SameText(remote, tmp))
        RaiseInvalidName("FtpPutFile", "Имя временного файла совпадает с именем файла \"" + remote + "\"");
    // The local file is opened first: when it is gone, nothing on the server
    // is touched.
    FilePtr in(OsOpenFile(local, "rb"));
    if (!in) RaiseLocalError("FtpPutFile", LastOsErrorCode(), local);

    OperationScope scope(*this);
    Connect();
    SetFileDir(remote);
    // Leftovers of an interrupted upload, and the old file of the same name.
    for (const std::string* name : {&tmp, &remote})
        if (FindFile(*name)) DeleteRemote(*name, /*IgnoreMissing=*/true);
    InvalidateListing();
    FTransport->Put(in.get(), local, tmp);
    FTransport->Rename(tmp, remote);
}

void TFtpWinInet::GetFile(const std::string& RemoteFile, const std::string& LocalFile, TFtpGetOptions Options) {
    const std::string local = CompleteLocalName(LocalFile);
    const std::string remote = FtpRemoteName(RemoteFile);
    if (!IsSafeRemoteName(remote)) RaiseInvalidName("FtpGetFile", "Недопустимое имя файла на сервере \"" + remote + "\"");
    OperationScope scope(*this);
    Connect();
    SetFileDir(remote);

    // The bytes go to a temporary beside the local file, which it replaces
    // only when complete and dated: no half-downloaded file under the name,
    // and the temporary is removed on every failure.
    TReplacingFile out;
    std::FILE* stream = out.Open(local) ? out.Stream() : nullptr;
    if (!stream) RaiseLocalError("FtpGetFile", LastOsErrorCode(), local);
    const std::string tmpLocal = out.TempPath();
    FTransport->Get(remote, stream, tmpLocal);
    if (Options & goSetDate) {
        int64_t t = 0;
        if (FileTimeUnix(remote, t)) out.SetWriteTime(t & ~int64_t{1});
    }
    if (!out.Commit()) {
        const int code = LastOsErrorCode();
        throw EFtpError("Error in MoveFileEx OldFile = " + tmpLocal + " NewFile " + local +
                            " ErrCode = " + std::to_string(code),
                        code);
    }
    if (Options & goDelete) DeleteRemote(remote, /*IgnoreMissing=*/false);
}

}  // namespace lgx
