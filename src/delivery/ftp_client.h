// The program's FTP client. Transfers are passive and in image (binary) mode;
// an upload goes to a temporary remote name and gets its final name by a rename
// on the server, so no file is visible under its final name before it is
// complete.
//
// The operations are written once (ftp_client.cpp) over a small transport of
// each system (ftp_transport.h: libcurl on Linux, WinINet on Windows): one
// transport connection is one control connection, kept between the requests
// of one operation and, with BatchMode, between operations. Remote names
// travel in UTF-8 ("OPTS UTF8 ON" is sent after the login; a server that
// refuses it gets the bytes all the same).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/errors.h"
#include "infra/value.h"



namespace lgx {

class TFtpTransport;

// A failed FTP operation: "Error in <operation> Code : <code> Text : <text>".
class EFtpError : public ELgxError {
public:
    EFtpError(const std::string& message, int code) : ELgxError(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

struct TFtpFile {
    std::string FileName;
    DateTime FileTime;  // last write, local time in 2-second steps; 0 when unknown
    uint64_t FileSize = 0;
    bool IsDir = false;
};

class TFtpFileList {
public:
    // The first entry whose name equals FileName ignoring letter case.
    bool Find(std::string_view FileName, int& Index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    const TFtpFile& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    void Add(TFtpFile f) { items_.push_back(std::move(f)); }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TFtpFile> items_;
};

enum TFtpGetOption : unsigned {
    goDelete = 1,   // delete the remote file after the download
    goSetDate = 2,  // give the local file the remote file's time
};
using TFtpGetOptions = unsigned;

// Trims blanks, turns "\" into "/", and unless the result is empty or "/"
// removes one trailing "/" and puts "/" in front: data\out\ and /data/out both
// give /data/out.
std::string NormalFtpDir(std::string_view Value);

// Str + EndStr when Str is not empty and does not already end with EndStr.
std::string AddStrEnd(std::string_view Str, std::string_view EndStr);

// The remote form of a file name: every Cyrillic "я" becomes "Я".
std::string FtpRemoteName(std::string_view FileName);

class TFtpWinInet {
public:
    TFtpWinInet();
    ~TFtpWinInet();
    TFtpWinInet(const TFtpWinInet&) = delete;
    TFtpWinInet& operator=(const TFtpWinInet&) = delete;

    const std::string& Host() const { return FHost; }
    // "srv:2121" sets host srv and port 2121 (0..65535, 0 the default port); a
    // text whose ":" comes first or whose rest is no such port is taken whole
    // as the host, and Connect refuses a host with one ":" as no address.
    void SetHost(const std::string& Value);
    int Port() const { return FPort; }
    void SetPort(int Value);
    // FPort when above 0, else 21.
    int GetPort() const { return FPort > 0 ? FPort : 21; }
    const std::string& User() const { return FUser; }
    void SetUser(const std::string& Value);
    void SetPass(const std::string& Value);
    const std::string& FtpDir() const { return FFtpDir; }
    void SetFtpDir(const std::string& Value) { FFtpDir = NormalFtpDir(Value); }
    const std::string& LocalDir() const { return FLocalDir; }
    // Ends with the path separator when not empty.
    void SetLocalDir(const std::string& Value);
    const std::string& TmpFile() const { return FTmpFile; }
    void SetTmpFile(const std::string& Value) { FTmpFile = Value; }
    bool BatchMode() const { return FBatchMode; }
    void SetBatchMode(bool Value) { FBatchMode = Value; }
    const TFtpFileList& FileList() const { return FFileList; }
    // File-name prefix → remote folder, checked in order by GetFileDir.
    std::vector<std::pair<std::string, std::string>>& DirList() { return FDirList; }

    // Seconds; a stalled server fails the operation instead of hanging the run.
    long ConnectTimeoutSec = 30;
    long ResponseTimeoutSec = 120;
    long StallTimeoutSec = 120;

    void Connect();
    void Disconnect();
    bool Connected() const;

    void SetCurDir(const std::string& Dir);
    std::string GetFileDir(const std::string& FileName) const;
    void SetFileDir(const std::string& FileName) { SetCurDir(GetFileDir(FileName)); }
    // Whether the current remote folder holds an entry of that name.
    bool FindFile(const std::string& FileName);
    // The entry's last-write time in local time and 2-second steps; 0 when not
    // found or not convertible.
    DateTime GetFileDate(const std::string& RemoteFile);
    // Lists Dir (empty: FtpDir) into FileList; an empty folder gives an empty list.
    void UpdateFileList(const std::string& Dir, const std::string& Mask = "*.*");
    bool FileExists(const std::string& FileName);
    void CreateDir(const std::string& Dir);
    // LocalFile without a folder is taken from LocalDir; RemoteFile is a plain
    // name in its remote folder (GetFileDir).
    void PutFile(const std::string& LocalFile, const std::string& RemoteFile);
    void GetFile(const std::string& RemoteFile, const std::string& LocalFile, TFtpGetOptions Options = 0);
    void Destroy();

private:
    class OperationScope;

    std::string FHost;
    int FPort = 0;
    std::string FUser;
    std::string FPass;
    std::string FFtpDir;
    std::string FLocalDir;
    std::string FTmpFile = "$$$ftp.tmp";
    bool FBatchMode = false;
    std::unique_ptr<TFtpTransport> FTransport;  // this system's requests (ftp_transport.h)
    TFtpFileList FFileList;
    std::vector<std::pair<std::string, std::string>> FDirList;
    std::string FCurDir;      // the folder of the last listing
    bool FHasListing = false;
    bool FListedAll = false;  // the last listing was not narrowed by a mask
    int FDepth = 0;           // nesting of public operations

    [[noreturn]] void RaiseInvalidName(const std::string& Context, const std::string& Text) const;
    std::string CompleteLocalName(const std::string& FileName) const;
    bool FileTimeUnix(const std::string& RemoteFile, int64_t& UnixTime);
    void DeleteRemote(const std::string& RemoteFile, bool IgnoreMissing);
    void InvalidateListing() { FHasListing = false; }
};

}  // namespace lgx
