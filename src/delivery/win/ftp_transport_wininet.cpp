// The FTP client's transport on Windows: WinINet. Names travel as UTF-8 bytes
// through the ...A functions (the ...W ones would convert them to the 8-bit
// code page). The server's current folder is the folder of the requests, so a
// new connection starts in the login folder again.
#include "delivery/ftp_transport.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "delivery/ftp_client.h"
#include "delivery/ftp_client_detail.h"
#include "platform/file_time.h"
#include "platform/win/wide_text.h"

namespace lgx {

using namespace ftp_detail;

namespace {

// The session and the control connection of one transport.
struct Connection {
    HINTERNET session = nullptr;
    HINTERNET ftp = nullptr;
    ~Connection() {
        if (ftp) InternetCloseHandle(ftp);  // sends QUIT
        if (session) InternetCloseHandle(session);
    }
};

struct HandleCloser {
    void operator()(void* h) const {
        if (h) InternetCloseHandle(static_cast<HINTERNET>(h));
    }
};
using InetHandle = std::unique_ptr<void, HandleCloser>;

// The three-digit code at the start of the server's last reply; 0 when none.
int ReplyCode(const std::string& reply) {
    if (reply.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (reply[i] < '0' || reply[i] > '9') return 0;
    return (reply[0] - '0') * 100 + (reply[1] - '0') * 10 + (reply[2] - '0');
}

std::string LastResponse() {
    DWORD code = 0, len = 0;
    InternetGetLastResponseInfoA(&code, nullptr, &len);
    if (len == 0) return {};
    std::string text(len + 1, '\0');
    if (!InternetGetLastResponseInfoA(&code, text.data(), &len)) return {};
    text.resize(len);
    return text;
}

// The last reply line that starts with a code ("220-..." lines come first).
std::string LastReplyLine(const std::string& response) {
    std::string last;
    size_t start = 0;
    while (start < response.size()) {
        size_t end = response.find_first_of("\r\n", start);
        if (end == std::string::npos) end = response.size();
        std::string line = response.substr(start, end - start);
        if (ReplyCode(line)) last = line;
        start = end + 1;
    }
    return last.empty() ? response : last;
}

// The folder's entries through WinINet's own listing, for where a listing
// command cannot open its data connection (wine's WinINet opens none for
// FtpCommand). False with the error code when the listing fails.
bool FindFileEntries(HINTERNET ftp, std::vector<TFtpListEntry>& out, int& code) {
    constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;  // 1970-01-01 in FILETIME
    WIN32_FIND_DATAA fd{};
    HINTERNET find = FtpFindFirstFileA(ftp, nullptr, &fd, INTERNET_FLAG_RELOAD, 0);
    if (!find) {
        code = static_cast<int>(GetLastError());
        // An empty folder: no more files, or (wine) no error after the listing's "226".
        return code == ERROR_NO_MORE_FILES || (code == 0 && ReplyCode(LastReplyLine(LastResponse())) == 226);
    }
    InetHandle guard(find);
    do {
        const std::string name = fd.cFileName;
        if (name.empty() || name == "." || name == "..") continue;
        TFtpListEntry e;
        e.Name = name;
        e.Size = (uint64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow;
        e.IsDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const uint64_t ticks =
            (uint64_t{fd.ftLastWriteTime.dwHighDateTime} << 32) | fd.ftLastWriteTime.dwLowDateTime;
        if (ticks > kUnixEpochTicks) e.Time = static_cast<int64_t>((ticks - kUnixEpochTicks) / 10000000);
        out.push_back(std::move(e));
    } while (InternetFindNextFileA(find, &fd));
    code = static_cast<int>(GetLastError());
    return code == ERROR_NO_MORE_FILES;
}

class TWinInetFtpTransport final : public TFtpTransport {
public:
    ~TWinInetFtpTransport() override { Disconnect(); }

    int InvalidHostCode() const override { return ERROR_INTERNET_INVALID_URL; }
    int InvalidNameCode() const override { return ERROR_INVALID_NAME; }

    void Connect(const TFtpLogin& login) override;
    void Disconnect() override { con_.reset(); }
    bool Connected() const override { return con_ != nullptr; }
    void ChangeDir(const std::string& Dir) override;
    bool Exists(const std::string& Name) override;
    bool FileTime(const std::string& Name, int64_t& UnixTime) override;
    std::vector<TFtpListEntry> List() override;
    void Put(std::FILE* In, const std::string& LocalName, const std::string& Name) override;
    void Get(const std::string& Name, std::FILE* Out, const std::string& LocalName) override;
    void Rename(const std::string& From, const std::string& To) override;
    void MakeDir(const std::string& Name) override;
    void Delete(const std::string& Name, bool IgnoreMissing) override;

private:
    std::unique_ptr<Connection> con_;
    std::string pass_;
    // The server's reply to the last command, for the error text.
    std::string lastReply_;

    HINTERNET Ftp() const { return con_->ftp; }
    std::string InetError(int Code) const;
    [[noreturn]] void RaiseInetError(const std::string& Context, int Code);
    // The failed call's code with the server's last reply.
    [[noreturn]] void RaiseLastError(const std::string& Context);
    [[noreturn]] void RaiseLocalError(const std::string& Context, int Code, const std::string& FileName);

    // Reads an open transfer to its end, handing every piece to put, and
    // closes it; a failed read raises Context.
    template <class Put>
    void ReadToEnd(HINTERNET h, const char* Context, Put&& put) {
        InetHandle guard(h);
        char buf[65536];
        for (;;) {
            DWORD got = 0;
            if (!InternetReadFile(h, buf, sizeof buf, &got)) RaiseLastError(Context);
            if (got == 0) break;
            put(buf, got);
        }
    }
};

std::string TWinInetFtpTransport::InetError(int Code) const {
    std::string text;
    // The server's reply explains a refusal; after a network failure it is stale.
    if (Code == ERROR_INTERNET_EXTENDED_ERROR || ReplyCode(lastReply_) >= 400) text = lastReply_;
    if (text.empty()) text = win::SystemErrorText(static_cast<DWORD>(Code));
    if (text.empty() || text.rfind("Error ", 0) == 0) {
        // WinINet's own codes have their texts in wininet.dll.
        wchar_t* buf = nullptr;
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       GetModuleHandleW(L"wininet.dll"), static_cast<DWORD>(Code), 0,
                                       reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
        if (n && buf) text = win::Narrow(std::wstring_view(buf, n));
        if (buf) LocalFree(buf);
    }
    return HidePassword(TrimErrorText(text), pass_);
}

void TWinInetFtpTransport::RaiseInetError(const std::string& Context, int Code) {
    throw EFtpError(ErrorText(Context, Code, InetError(Code)), Code);
}

void TWinInetFtpTransport::RaiseLastError(const std::string& Context) {
    const int code = static_cast<int>(GetLastError());
    lastReply_ = LastReplyLine(LastResponse());
    RaiseInetError(Context, code);
}

void TWinInetFtpTransport::RaiseLocalError(const std::string& Context, int Code, const std::string& FileName) {
    throw EFtpError(ErrorText(Context, Code, win::SystemErrorText(static_cast<DWORD>(Code)) + " : " + FileName), Code);
}

// ---------------------------------------------------------------- connection

void TWinInetFtpTransport::Connect(const TFtpLogin& login) {
    if (con_) return;
    pass_ = login.Pass;
    auto con = std::make_unique<Connection>();
    con->session = InternetOpenW(L"Ledgrix", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!con->session) {
        const int code = static_cast<int>(GetLastError());
        lastReply_.clear();
        RaiseInetError("InternetOpen", code);
    }
    const DWORD connectMs = static_cast<DWORD>(login.ConnectTimeoutSec * 1000);
    const DWORD responseMs = static_cast<DWORD>(login.ResponseTimeoutSec * 1000);
    const DWORD stallMs = static_cast<DWORD>(login.StallTimeoutSec * 1000);
    InternetSetOptionW(con->session, INTERNET_OPTION_CONNECT_TIMEOUT, const_cast<DWORD*>(&connectMs), sizeof connectMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_RECEIVE_TIMEOUT, const_cast<DWORD*>(&responseMs), sizeof responseMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_SEND_TIMEOUT, const_cast<DWORD*>(&stallMs), sizeof stallMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, const_cast<DWORD*>(&stallMs), sizeof stallMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_DATA_SEND_TIMEOUT, const_cast<DWORD*>(&stallMs), sizeof stallMs);
    con->ftp = InternetConnectA(con->session, login.Host.c_str(), static_cast<INTERNET_PORT>(login.Port),
                                login.User.empty() ? nullptr : login.User.c_str(),
                                login.User.empty() ? nullptr : login.Pass.c_str(), INTERNET_SERVICE_FTP,
                                INTERNET_FLAG_PASSIVE | INTERNET_FLAG_RELOAD, 0);
    if (!con->ftp) RaiseLastError("InternetConnect");
    // The names then travel in UTF-8; a refusal is not an error.
    FtpCommandA(con->ftp, FALSE, FTP_TRANSFER_TYPE_BINARY, "OPTS UTF8 ON", 0, nullptr);
    con_ = std::move(con);
}

// ---------------------------------------------------------------- requests

void TWinInetFtpTransport::ChangeDir(const std::string& Dir) {
    if (!Dir.empty() && !FtpSetCurrentDirectoryA(Ftp(), Dir.c_str())) RaiseLastError("FtpSetCurrentDirectory");
}

bool TWinInetFtpTransport::Exists(const std::string& Name) {
    // SIZE answers for files only; the listing answers for folders too.
    const std::string command = "SIZE " + Name;
    if (FtpCommandA(Ftp(), FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), 0, nullptr) &&
        ReplyCode(LastReplyLine(LastResponse())) == 213)
        return true;
    WIN32_FIND_DATAA fd{};
    HINTERNET find = FtpFindFirstFileA(Ftp(), Name.c_str(), &fd, INTERNET_FLAG_RELOAD, 0);
    if (!find) return false;
    InternetCloseHandle(find);
    return true;
}

bool TWinInetFtpTransport::FileTime(const std::string& Name, int64_t& UnixTime) {
    const std::string command = "MDTM " + Name;
    if (!FtpCommandA(Ftp(), FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), 0, nullptr)) return false;
    const std::string reply = LastReplyLine(LastResponse());
    int y, mo, d, h, mi, s;
    if (ReplyCode(reply) != 213 ||
        std::sscanf(reply.c_str() + 3, " %4d%2d%2d%2d%2d%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    UnixTime = UtcPartsToUnixTime(y, mo, d, h, mi, s);  // MDTM answers in UTC
    return true;
}

std::vector<TFtpListEntry> TWinInetFtpTransport::List() {
    // The listing through the server's own command, read with the same parser
    // on every system: MLSD, or LIST on a server without it.
    std::string data;
    bool machineList = true;
    HINTERNET dataHandle = nullptr;
    const std::string before = LastResponse();
    if (!FtpCommandA(Ftp(), TRUE, FTP_TRANSFER_TYPE_ASCII, "MLSD", 0, &dataHandle)) {
        const int code = static_cast<int>(GetLastError());
        const std::string after = LastResponse();
        if (code != ERROR_INTERNET_EXTENDED_ERROR && after == before) {
            // The command never reached the server: list through WinINet itself.
            std::vector<TFtpListEntry> found;
            int findCode = 0;
            if (!FindFileEntries(Ftp(), found, findCode)) {
                lastReply_ = LastReplyLine(LastResponse());
                RaiseInetError("FtpFindFirstFile", findCode);
            }
            return found;
        }
        lastReply_ = LastReplyLine(after);
        const int reply = ReplyCode(lastReply_);
        if (reply != 500 && reply != 501 && reply != 502 && reply != 504) RaiseInetError("FtpFindFirstFile", code);
        machineList = false;
        if (!FtpCommandA(Ftp(), TRUE, FTP_TRANSFER_TYPE_ASCII, "LIST", 0, &dataHandle))
            RaiseLastError("FtpFindFirstFile");
    }
    ReadToEnd(dataHandle, "FtpFindFirstFile", [&](const char* bytes, DWORD got) { data.append(bytes, got); });
    return ParseListing(data, machineList, static_cast<int64_t>(std::time(nullptr)));
}

void TWinInetFtpTransport::Put(std::FILE* In, const std::string& LocalName, const std::string& Name) {
    HINTERNET h = FtpOpenFileA(Ftp(), Name.c_str(), GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
    if (!h) RaiseLastError("FtpPutFile");
    InetHandle guard(h);
    char buf[65536];
    for (;;) {
        const size_t n = std::fread(buf, 1, sizeof buf, In);
        if (n == 0) {
            if (std::ferror(In))
                throw EFtpError(ErrorText("FtpPutFile", ERROR_READ_FAULT, "Ошибка чтения файла : " + LocalName),
                                ERROR_READ_FAULT);
            break;
        }
        DWORD done = 0;
        for (size_t off = 0; off < n; off += done)
            if (!InternetWriteFile(h, buf + off, static_cast<DWORD>(n - off), &done) || done == 0)
                RaiseLastError("FtpPutFile");
    }
    // Closing ends the transfer; the server's answer comes with it.
    HINTERNET raw = static_cast<HINTERNET>(guard.release());
    if (!InternetCloseHandle(raw)) RaiseLastError("FtpPutFile");
}

void TWinInetFtpTransport::Get(const std::string& Name, std::FILE* Out, const std::string& LocalName) {
    HINTERNET h = FtpOpenFileA(Ftp(), Name.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
    if (!h) RaiseLastError("FtpGetFile");
    ReadToEnd(h, "FtpGetFile", [&](const char* bytes, DWORD got) {
        if (std::fwrite(bytes, 1, got, Out) != got) RaiseLocalError("FtpGetFile", ERROR_WRITE_FAULT, LocalName);
    });
    if (std::fflush(Out) != 0) RaiseLocalError("FtpGetFile", ERROR_WRITE_FAULT, LocalName);
}

void TWinInetFtpTransport::Rename(const std::string& From, const std::string& To) {
    if (!FtpRenameFileA(Ftp(), From.c_str(), To.c_str())) RaiseLastError("FtpRenameFile");
}

void TWinInetFtpTransport::MakeDir(const std::string& Name) {
    if (!FtpCreateDirectoryA(Ftp(), Name.c_str())) RaiseLastError("FtpCreateDirectory");
}

void TWinInetFtpTransport::Delete(const std::string& Name, bool IgnoreMissing) {
    if (FtpDeleteFileA(Ftp(), Name.c_str())) return;
    const int code = static_cast<int>(GetLastError());
    lastReply_ = LastReplyLine(LastResponse());
    const int reply = ReplyCode(lastReply_);
    // "No such file" (550) and "file unavailable" (450): someone was faster.
    if (IgnoreMissing && (reply == 550 || reply == 450)) return;
    RaiseInetError("FtpDeleteFile", code);
}

}  // namespace

std::unique_ptr<TFtpTransport> NewFtpTransport() { return std::make_unique<TWinInetFtpTransport>(); }

}  // namespace lgx
