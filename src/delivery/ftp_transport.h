// What one system's FTP library does for the FTP client (TFtpWinInet): one
// control connection and the plain requests on it, each in the folder of the
// last ChangeDir. The order of the requests (temporary names, the rename into
// place, leftovers, dates, listings by mask) is the client's, written once
// in ftp_client.cpp above both transports: libcurl on Linux
// (ftp_transport_curl.cpp), WinINet on Windows (win/ftp_transport_wininet.cpp).
//
// A failed request raises EFtpError "Error in <call> Code : <code> Text :
// <text>" with the library's code and the server's reply or the library's
// text, the password never shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "delivery/ftp_listing.h"

namespace lgx {

struct TFtpLogin {
    std::string Host;  // checked by the client: nothing that changes a URL
    int Port = 21;
    std::string User;
    std::string Pass;
    long ConnectTimeoutSec = 30;
    long ResponseTimeoutSec = 120;
    long StallTimeoutSec = 120;
};

class TFtpTransport {
public:
    virtual ~TFtpTransport() = default;

    // The library's codes for a name the client refuses before asking the
    // server: a host that is no address, a file or folder name that is none.
    virtual int InvalidHostCode() const = 0;
    virtual int InvalidNameCode() const = 0;

    // Logs in and asks for UTF-8 names ("InternetOpen", "InternetConnect").
    virtual void Connect(const TFtpLogin& login) = 0;
    // Closes the control connection (QUIT); nothing when none is open.
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;

    // Makes Dir the folder of the following requests ("FtpSetCurrentDirectory").
    virtual void ChangeDir(const std::string& Dir) = 0;
    // Whether the folder holds a file or folder of that name.
    virtual bool Exists(const std::string& Name) = 0;
    // The entry's last write in UTC seconds; false when the server has none.
    virtual bool FileTime(const std::string& Name, int64_t& UnixTime) = 0;
    // The folder's entries, unfiltered ("FtpFindFirstFile").
    virtual std::vector<TFtpListEntry> List() = 0;
    // Sends the open file's bytes as Name ("FtpPutFile"); LocalName names the
    // file in a read error.
    virtual void Put(std::FILE* In, const std::string& LocalName, const std::string& Name) = 0;
    // Writes Name's bytes into Out and flushes it ("FtpGetFile"); LocalName
    // names the file in a write error.
    virtual void Get(const std::string& Name, std::FILE* Out, const std::string& LocalName) = 0;
    virtual void Rename(const std::string& From, const std::string& To) = 0;  // "FtpRenameFile"
    virtual void MakeDir(const std::string& Name) = 0;                        // "FtpCreateDirectory"
    // "FtpDeleteFile"; with IgnoreMissing a file that is already gone (550,
    // 450: someone was faster) is no failure.
    virtual void Delete(const std::string& Name, bool IgnoreMissing) = 0;
};

// The transport of this system.
std::unique_ptr<TFtpTransport> NewFtpTransport();

}  // namespace lgx
