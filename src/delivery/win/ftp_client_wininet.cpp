// The FTP client's transport on Windows: WinINet. Names travel as UTF-8 bytes
// through the ...A functions (the ...W ones would convert them to the 8-bit
// code page); local files are opened by their UTF-16 names.
#include "delivery/ftp_client.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "delivery/ftp_client_detail.h"
#include "delivery/ftp_listing.h"
#include "infra/text_utils.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/win/wide_text.h"

namespace lgx {

using namespace ftp_detail;

namespace {

// The session and the control connection of one TFtpWinInet.
struct Connection {
    HINTERNET session = nullptr;
    HINTERNET ftp = nullptr;
    ~Connection() {
        // The connection was opened from the session, so it is closed first. Either handle can
        // still be null when Connect gives up half-way.
        if (ftp) InternetCloseHandle(ftp);  // sends QUIT
        if (session) InternetCloseHandle(session);
    }
};

Connection* C(void* p) { return static_cast<Connection*>(p); }

// Lets a unique_ptr own a WinINet handle, so an exception in the middle of a transfer still closes
// it.
struct HandleCloser {
    void operator()(void* h) const {
        if (h) InternetCloseHandle(static_cast<HINTERNET>(h));
    }
};
using InetHandle = std::unique_ptr<void, HandleCloser>;

// Does the same for local files. PutFile leaves the closing to it, while GetFile releases the file
// and closes it by hand because it needs the result of fclose.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The three-digit code at the start of the server's last reply; 0 when none.
int ReplyCode(const std::string& reply) {
    if (reply.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (reply[i] < '0' || reply[i] > '9') return 0;
    // "213 1024" gives 2 * 100 + 1 * 10 + 3 = 213. A non-zero result also proves that the reply
    // has at least three characters, which FileTimeUnix relies on when it skips them.
    return (reply[0] - '0') * 100 + (reply[1] - '0') * 10 + (reply[2] - '0');
}

std::string LastResponse() {
    DWORD code = 0, len = 0;
    // The first call, without a buffer, only asks for the length; the second one fetches the text.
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
        // Cutting at either character yields an empty piece between CR and LF, which has no code
        // and is passed over. From "220-Hello\r\n220 Ready\r\n" the result is "220 Ready". A
        // response with no coded line comes back whole.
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
bool FindFileEntries(HINTERNET ftp, std::vector<TFtpFile>& out, int& code) {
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
        // In a do-while loop this continue goes to the condition, so the search still moves on to
        // the next entry.
        if (name.empty() || name == "." || name == "..") continue;
        TFtpFile f;
        f.FileName = name;
        f.FileSize = (uint64_t{fd.nFileSizeHigh} << 32) | fd.nFileSizeLow;
        f.IsDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // FILETIME counts steps of 100 nanoseconds, so 10,000,000 of them make a second: ticks
        // 20,000,000 above the epoch constant give Unix time 2. An entry at or before 1970 keeps
        // the default FileTime.
        const uint64_t ticks =
            (uint64_t{fd.ftLastWriteTime.dwHighDateTime} << 32) | fd.ftLastWriteTime.dwLowDateTime;
        if (ticks > kUnixEpochTicks)
            f.FileTime = DosDateTimeFromUnix(static_cast<int64_t>((ticks - kUnixEpochTicks) / 10000000));
        out.push_back(std::move(f));
    } while (InternetFindNextFileA(find, &fd));
    // The loop ends both at the last entry and on a broken listing; only the error code tells them
    // apart. Entries gathered before a failure remain in out, so the caller must look at the
    // result first.
    code = static_cast<int>(GetLastError());
    return code == ERROR_NO_MORE_FILES;
}

}  // namespace

// No requests of their own: every operation is one WinINet call.
struct TFtpWinInet::Request {};

int TFtpWinInet::Perform(const Request&) { return 0; }

// Looks for a text in three places: the server's reply, the system's messages, then the message
// table of wininet.dll. It reads FLastReply, so a caller must refresh or clear that field before
// raising, or an old refusal of 400 or above would be shown for a new failure.
std::string TFtpWinInet::InetError(int Code) const {
    std::string text;
    // The server's reply explains a refusal; after a network failure it is stale.
    if (Code == ERROR_INTERNET_EXTENDED_ERROR || ReplyCode(FLastReply) >= 400) text = FLastReply;
    if (text.empty()) text = win::SystemErrorText(static_cast<DWORD>(Code));
    // A text that begins with "Error " is treated like a missing one, so the DLL is asked as well;
    // when the DLL has no text either, the earlier one stays.
    if (text.empty() || text.rfind("Error ", 0) == 0) {
        // WinINet's own codes have their texts in wininet.dll.
        wchar_t* buf = nullptr;
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       GetModuleHandleW(L"wininet.dll"), static_cast<DWORD>(Code), 0,
                                       reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
        if (n && buf) text = win::Narrow(std::wstring_view(buf, n));
        // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the buffer, and LocalFree is
        // the matching release.
        if (buf) LocalFree(buf);
    }
    text = TrimErrorText(text);
    // The password never reaches a message, whatever a server echoes.
    if (!FPass.empty())
        for (size_t p = text.find(FPass); p != std::string::npos; p = text.find(FPass, p + 3))
            text.replace(p, FPass.size(), "***");
    return text;
}

void TFtpWinInet::RaiseInetError(const std::string& Context, int Code) {
    throw EFtpError(ErrorText(Context, Code, InetError(Code)), Code);
}

// ---------------------------------------------------------------- connection

void TFtpWinInet::Connect() {
    // Operations call this at their start and may nest, as UpdateFileList does through SetCurDir;
    // an open connection is simply kept.
    if (FCon) return;
    if (!IsSafeHost(FHost)) {
        throw EFtpError(ErrorText("InternetConnect", ERROR_INTERNET_INVALID_URL,
                                  "Недопустимое имя сервера \"" + FHost + "\""),
                        ERROR_INTERNET_INVALID_URL);
    }
    // Owned here until the last line of the method, so each throw on the way closes whatever was
    // opened. FCon is set only for a complete connection.
    auto con = std::make_unique<Connection>();
    con->session = InternetOpenW(L"Ledgrix", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!con->session) {
        const int code = static_cast<int>(GetLastError());
        // No server has been asked yet, so a reply left from an earlier connection must not
        // explain this failure.
        FLastReply.clear();
        RaiseInetError("InternetOpen", code);
    }
    // The settings are in seconds and WinINet wants milliseconds: 30 becomes 30000. They are set
    // on the session before InternetConnectA because the connection handle takes them over from
    // it.
    const DWORD connectMs = static_cast<DWORD>(ConnectTimeoutSec * 1000);
    const DWORD responseMs = static_cast<DWORD>(ResponseTimeoutSec * 1000);
    const DWORD stallMs = static_cast<DWORD>(StallTimeoutSec * 1000);
    InternetSetOptionW(con->session, INTERNET_OPTION_CONNECT_TIMEOUT, const_cast<DWORD*>(&connectMs), sizeof connectMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_RECEIVE_TIMEOUT, const_cast<DWORD*>(&responseMs), sizeof responseMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_SEND_TIMEOUT, const_cast<DWORD*>(&stallMs), sizeof stallMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, const_cast<DWORD*>(&stallMs), sizeof stallMs);
    InternetSetOptionW(con->session, INTERNET_OPTION_DATA_SEND_TIMEOUT, const_cast<DWORD*>(&stallMs), sizeof stallMs);
    // With an empty user both name and password are passed as null, which WinINet turns into an
    // anonymous login. Passive mode lets the client open the data connections.
    con->ftp = InternetConnectA(con->session, FHost.c_str(), static_cast<INTERNET_PORT>(GetPort()),
                                FUser.empty() ? nullptr : FUser.c_str(), FUser.empty() ? nullptr : FPass.c_str(),
                                INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE | INTERNET_FLAG_RELOAD, 0);
    if (!con->ftp) {
        // The error code is saved before the response is fetched, because that is another WinINet
        // call and may replace it. The same order is kept after the other failed calls.
        const int code = static_cast<int>(GetLastError());
        FLastReply = LastReplyLine(LastResponse());
        RaiseInetError("InternetConnect", code);
    }
    // The names then travel in UTF-8; a refusal is not an error.
    FtpCommandA(con->ftp, FALSE, FTP_TRANSFER_TYPE_BINARY, "OPTS UTF8 ON", 0, nullptr);
    FCon = con.release();
}

void TFtpWinInet::Disconnect() {
    if (!FCon) return;
    // FCon is an untyped pointer; the cast is what makes delete run the destructor that closes the
    // handles.
    delete C(FCon);
    FCon = nullptr;
}

// ---------------------------------------------------------------- operations

void TFtpWinInet::SetCurDir(const std::string& Dir) {
    OperationScope scope(*this);
    Connect();
    // FTP commands are single lines, so a line break inside a name would end the command early.
    if (HasControlChars(Dir)) {
        throw EFtpError(ErrorText("FtpSetCurrentDirectory", ERROR_INVALID_NAME, "Недопустимое имя каталога"),
                        ERROR_INVALID_NAME);
    }
    if (!Dir.empty() && !FtpSetCurrentDirectoryA(C(FCon)->ftp, Dir.c_str())) {
        const int code = static_cast<int>(GetLastError());
        FLastReply = LastReplyLine(LastResponse());
        RaiseInetError("FtpSetCurrentDirectory", code);
    }
    // Recorded only after the server has accepted the change. An empty Dir sends no command and
    // leaves the server's folder as it is.
    FWorkDir = Dir;
}

// Asks twice at most: SIZE first, then a listing for the name. A lookup that fails for another
// reason also counts as not found; only connecting can raise an error here.
bool TFtpWinInet::FindFile(const std::string& FileName) {
    if (!IsSafeRemoteName(FileName)) return false;
    OperationScope scope(*this);
    Connect();
    // SIZE answers for files only; the listing answers for folders too.
    const std::string command = "SIZE " + FileName;
    if (FtpCommandA(C(FCon)->ftp, FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), 0, nullptr) &&
        ReplyCode(LastReplyLine(LastResponse())) == 213)
        return true;
    WIN32_FIND_DATAA fd{};
    HINTERNET find = FtpFindFirstFileA(C(FCon)->ftp, FileName.c_str(), &fd, INTERNET_FLAG_RELOAD, 0);
    if (!find) return false;
    // WinINet allows one open search per FTP connection, so it is closed before the caller sends
    // its next request.
    InternetCloseHandle(find);
    return true;
}

bool TFtpWinInet::FileTimeUnix(const std::string& RemoteFile, int64_t& UnixTime) {
    if (!IsSafeRemoteName(RemoteFile)) return false;
    OperationScope scope(*this);
    Connect();
    const std::string command = "MDTM " + RemoteFile;
    if (!FtpCommandA(C(FCon)->ftp, FALSE, FTP_TRANSFER_TYPE_BINARY, command.c_str(), 0, nullptr)) return false;
    const std::string reply = LastReplyLine(LastResponse());
    int y, mo, d, h, mi, s;
    // "213 20240131120000" is read from behind the code as 2024, 1, 31, 12, 0, 0. Anything after
    // the seconds, such as a fraction, is ignored. On false UnixTime is not touched.
    if (ReplyCode(reply) != 213 ||
        std::sscanf(reply.c_str() + 3, " %4d%2d%2d%2d%2d%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    UnixTime = UtcPartsToUnixTime(y, mo, d, h, mi, s);  // MDTM answers in UTC
    return true;
}

void TFtpWinInet::UpdateFileList(const std::string& Dir, const std::string& Mask) {
    // The old result goes first, so when any later step raises an error the object holds an empty
    // list that is marked as not listed, never the entries of another folder.
    FFileList.Clear();
    FHasListing = false;
    OperationScope scope(*this);
    Connect();
    const std::string dir = Dir.empty() ? FFtpDir : Dir;
    // The listing commands below carry no path; they describe the server's current folder, so it
    // has to be changed before them.
    SetCurDir(dir);
    // The listing through the server's own command, read with the same parser
    // on every system: MLSD, or LIST on a server without it.
    std::string data;
    bool machineList = true;
    HINTERNET dataHandle = nullptr;
    // Both ways of listing end with this, after the last step that can fail. FListedAll tells
    // whether the mask let every name through or the list is only a selection.
    auto markListed = [&] {
        FCurDir = dir;
        FHasListing = true;
        FListedAll = Mask.empty() || Mask == "*" || Mask == "*.*";
    };
    // Kept for comparison: if MLSD fails and the response text is still the same, the server has
    // not answered it.
    const std::string before = LastResponse();
    if (!FtpCommandA(C(FCon)->ftp, TRUE, FTP_TRANSFER_TYPE_ASCII, "MLSD", 0, &dataHandle)) {
        const int code = static_cast<int>(GetLastError());
        const std::string after = LastResponse();
        if (code != ERROR_INTERNET_EXTENDED_ERROR && after == before) {
            // The command never reached the server: list through WinINet itself.
            std::vector<TFtpFile> found;
            int findCode = 0;
            if (!FindFileEntries(C(FCon)->ftp, found, findCode)) {
                FLastReply = LastReplyLine(LastResponse());
                RaiseInetError("FtpFindFirstFile", findCode);
            }
            for (TFtpFile& f : found)
                if (FtpNameMatchesMask(f.FileName, Mask)) FFileList.Add(std::move(f));
            markListed();
            return;
        }
        FLastReply = LastReplyLine(after);
        const int reply = ReplyCode(FLastReply);
        // These four codes mean that the command or its parameter is unknown or not implemented,
        // so LIST is worth a try. Any other refusal, such as 550, would meet LIST as well and is
        // raised at once.
        if (reply != 500 && reply != 501 && reply != 502 && reply != 504) RaiseInetError("FtpFindFirstFile", code);
        // The two commands answer in different formats, so the choice of parser below depends on
        // which one succeeded.
        machineList = false;
        if (!FtpCommandA(C(FCon)->ftp, TRUE, FTP_TRANSFER_TYPE_ASCII, "LIST", 0, &dataHandle)) {
            const int code2 = static_cast<int>(GetLastError());
            FLastReply = LastReplyLine(LastResponse());
            RaiseInetError("FtpFindFirstFile", code2);
        }
    }
    {
        // The data handle must be closed before the connection can take another command; the block
        // ends its life before parsing starts.
        InetHandle guard(dataHandle);
        char buf[16384];
        for (;;) {
            DWORD got = 0;
            if (!InternetReadFile(dataHandle, buf, sizeof buf, &got)) {
                const int code = static_cast<int>(GetLastError());
                FLastReply = LastReplyLine(LastResponse());
                RaiseInetError("FtpFindFirstFile", code);
            }
            // A successful read of zero bytes is WinINet's sign for the end of the data.
            if (got == 0) break;
            data.append(buf, got);
        }
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::string_view rest = data;
    while (!rest.empty()) {
        // Lines are cut at LF only, so a CR before it is still part of what the parser receives. A
        // last line without LF is handled too: nl is then npos, and substr takes the whole rest.
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        auto e = machineList ? ParseMlsdLine(line) : ParseListLine(line, now);
        // Lines the parser does not accept are skipped without an error, as are names outside the
        // mask.
        if (!e || !FtpNameMatchesMask(e->Name, Mask)) continue;
        TFtpFile f;
        f.FileName = e->Name;
        f.FileSize = e->Size;
        f.IsDir = e->IsDir;
        if (e->Time) f.FileTime = DosDateTimeFromUnix(*e->Time);
        FFileList.Add(std::move(f));
    }
    markListed();
}

void TFtpWinInet::CreateDir(const std::string& Dir) {
    OperationScope scope(*this, /*alwaysClose=*/true);
    Connect();
    // The new folder is created relative to FFtpDir, whatever folder an earlier operation had
    // selected.
    SetCurDir(FFtpDir);
    if (Dir.empty() || HasControlChars(Dir)) {
        throw EFtpError(ErrorText("FtpCreateDirectory", ERROR_INVALID_NAME, "Недопустимое имя каталога"),
                        ERROR_INVALID_NAME);
    }
    const bool ok = FtpCreateDirectoryA(C(FCon)->ftp, Dir.c_str());
    InvalidateListing();
    if (!ok) {
        const int code = static_cast<int>(GetLastError());
        FLastReply = LastReplyLine(LastResponse());
        RaiseInetError("FtpCreateDirectory", code);
    }
}

// Has no Connect of its own and uses FCon directly, so the caller must be connected and in the
// right folder. PutFile tolerates a file that is already gone; GetFile does not.
void TFtpWinInet::DeleteRemote(const std::string& RemoteFile, bool IgnoreMissing) {
    const bool ok = FtpDeleteFileA(C(FCon)->ftp, RemoteFile.c_str());
    InvalidateListing();
    if (ok) return;
    const int code = static_cast<int>(GetLastError());
    FLastReply = LastReplyLine(LastResponse());
    const int reply = ReplyCode(FLastReply);
    // "No such file" (550) and "file unavailable" (450): someone was faster.
    if (IgnoreMissing && (reply == 550 || reply == 450)) return;
    RaiseInetError("FtpDeleteFile", code);
}

// Uploads under the temporary name and renames at the end, so a reader on the server never finds a
// half-written file under the final name. Names and the local file are checked before the
// connection is opened.
void TFtpWinInet::PutFile(const std::string& LocalFile, const std::string& RemoteFile) {
    const std::string local = CompleteLocalName(LocalFile);
    const std::string remote = FtpRemoteName(RemoteFile);
    const std::string tmp = FtpRemoteName(FTmpFile);
    for (const std::string* name : {&remote, &tmp})
        if (!IsSafeRemoteName(*name))
            throw EFtpError(ErrorText("FtpPutFile", ERROR_INVALID_NAME, "Недопустимое имя файла на сервере \"" + *name + "\""),
                            ERROR_INVALID_NAME);
    // With equal names the rename at the end would have the same source and target, and the data
    // would be written straight under the final name.
    if (SameText(remote, tmp))
        throw EFtpError(ErrorText("FtpPutFile", ERROR_INVALID_NAME, "Имя временного файла совпадает с именем файла \"" + remote + "\""),
                        ERROR_INVALID_NAME);
    // The local file is opened first: when it is gone, nothing on the server
    // is touched.
    FilePtr in(OsOpenFile(local, "rb"));
    if (!in) {
        const int code = static_cast<int>(GetLastError());
        throw EFtpError(ErrorText("FtpPutFile", code, win::SystemErrorText(static_cast<DWORD>(code)) + " : " + local),
                        code);
    }

    OperationScope scope(*this);
    Connect();
    SetFileDir(remote);
    // Leftovers of an interrupted upload, and the old file of the same name.
    for (const std::string* name : {&tmp, &remote})
        if (FindFile(*name)) DeleteRemote(*name, /*IgnoreMissing=*/true);

    {
        HINTERNET h = FtpOpenFileA(C(FCon)->ftp, tmp.c_str(), GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
        if (!h) {
            const int code = static_cast<int>(GetLastError());
            FLastReply = LastReplyLine(LastResponse());
            InvalidateListing();
            RaiseInetError("FtpPutFile", code);
        }
        InetHandle guard(h);
        char buf[65536];
        for (;;) {
            const size_t n = std::fread(buf, 1, sizeof buf, in.get());
            // fread gives 0 both at the end of the file and on an error, and ferror separates the
            // two. An empty local file leaves here at the first round, after its remote
            // counterpart has been opened.
            if (n == 0) {
                if (std::ferror(in.get()))
                    throw EFtpError(ErrorText("FtpPutFile", ERROR_READ_FAULT, "Ошибка чтения файла : " + local),
                                    ERROR_READ_FAULT);
                break;
            }
            DWORD done = 0;
            // WinINet may accept less than it was offered. If 40000 of 65536 bytes are taken, the
            // next call offers the remaining 25536 from offset 40000. Success with zero bytes
            // counts as a failure, since the loop would otherwise never advance.
            for (size_t off = 0; off < n; off += done) {
                if (!InternetWriteFile(h, buf + off, static_cast<DWORD>(n - off), &done) || done == 0) {
                    const int code = static_cast<int>(GetLastError());
                    FLastReply = LastReplyLine(LastResponse());
                    InvalidateListing();
                    RaiseInetError("FtpPutFile", code);
                }
            }
        }
        // Closing ends the transfer; the server's answer comes with it.
        HINTERNET raw = static_cast<HINTERNET>(guard.release());
        // Closed by hand because a destructor could not report a refusal. The handle was released
        // from the guard first, so it is not closed twice, and it must be closed before the rename
        // can use the connection.
        if (!InternetCloseHandle(raw)) {
            const int code = static_cast<int>(GetLastError());
            FLastReply = LastReplyLine(LastResponse());
            InvalidateListing();
            RaiseInetError("FtpPutFile", code);
        }
    }
    // Done before the rename, since the server's folder has already changed even if the rename
    // fails. A temporary file left by such a failure is deleted by the next PutFile that uses the
    // same temporary name.
    InvalidateListing();
    if (!FtpRenameFileA(C(FCon)->ftp, tmp.c_str(), remote.c_str())) {
        const int code = static_cast<int>(GetLastError());
        FLastReply = LastReplyLine(LastResponse());
        RaiseInetError("FtpRenameFile", code);
    }
}

// Downloads into a temporary local file, sets its time if asked, moves it over the target and only
// then deletes the remote file if asked. Until the move an existing target stays as it was.
void TFtpWinInet::GetFile(const std::string& RemoteFile, const std::string& LocalFile, TFtpGetOptions Options) {
    const std::string local = CompleteLocalName(LocalFile);
    const std::string remote = FtpRemoteName(RemoteFile);
    if (!IsSafeRemoteName(remote))
        throw EFtpError(ErrorText("FtpGetFile", ERROR_INVALID_NAME, "Недопустимое имя файла на сервере \"" + remote + "\""),
                        ERROR_INVALID_NAME);
    OperationScope scope(*this);
    Connect();
    SetFileDir(remote);

    const std::string tmpLocal = FLocalDir + FTmpFile;
    {
        FilePtr out(OsOpenFile(tmpLocal, "wb"));
        if (!out) {
            const int code = static_cast<int>(GetLastError());
            throw EFtpError(ErrorText("FtpGetFile", code, win::SystemErrorText(static_cast<DWORD>(code)) + " : " + tmpLocal),
                            code);
        }
        // failure holds the code and remoteFailure the side it came from: server errors are
        // explained by the reply, local ones by the system text and the file name.
        int failure = 0;
        bool remoteFailure = false;
        HINTERNET h = FtpOpenFileA(C(FCon)->ftp, remote.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
        if (!h) {
            failure = static_cast<int>(GetLastError());
            remoteFailure = true;
        } else {
            InetHandle guard(h);
            char buf[65536];
            for (;;) {
                DWORD got = 0;
                if (!InternetReadFile(h, buf, sizeof buf, &got)) {
                    failure = static_cast<int>(GetLastError());
                    remoteFailure = true;
                    break;
                }
                if (got == 0) break;
                if (std::fwrite(buf, 1, got, out.get()) != got) {
                    failure = ERROR_WRITE_FAULT;
                    break;
                }
            }
        }
        if (remoteFailure) FLastReply = LastReplyLine(LastResponse());
        // The result counts because buffered bytes may reach the disk only now. The file also has
        // to be closed before it can be deleted or moved by name.
        const bool closed = std::fclose(out.release()) == 0;
        if (failure || !closed) {
            DeleteFileW(win::Widen(tmpLocal).c_str());  // no partial file is left behind
            if (remoteFailure) RaiseInetError("FtpGetFile", failure);
            // failure is 0 when only the closing went wrong, so a write fault is reported then.
            const int code = failure ? failure : ERROR_WRITE_FAULT;
            throw EFtpError(ErrorText("FtpGetFile", code, win::SystemErrorText(static_cast<DWORD>(code)) + " : " + tmpLocal),
                            code);
        }
    }
    if (Options & goSetDate) {
        int64_t t = 0;
        // Clearing the lowest bit rounds down to an even second, 1700000001 to 1700000000, which
        // matches the two-second steps of DOS times. When the server gives no time, the file keeps
        // the one from the download.
        if (FileTimeUnix(remote, t)) SetFileWriteTime(tmpLocal, t & ~int64_t{1});
    }
    // Replaces an existing target. Copying between volumes is not enabled, so FLocalDir and the
    // target must be on the same volume.
    if (!MoveFileExW(win::Widen(tmpLocal).c_str(), win::Widen(local).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const int code = static_cast<int>(GetLastError());
        throw EFtpError("Error in MoveFileEx OldFile = " + tmpLocal + " NewFile " + local +
                            " ErrCode = " + std::to_string(code),
                        code);
    }
    // Comes last, so the server's copy goes only once the local file is in place. An error here is
    // raised although the download itself is complete.
    if (Options & goDelete) DeleteRemote(remote, /*IgnoreMissing=*/false);
}

}  // namespace lgx
