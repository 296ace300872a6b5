#include "delivery/ftp_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "delivery/ftp_client_detail.h"
#include "delivery/ftp_listing.h"
#include "infra/text_utils.h"
#include "platform/file_time.h"
#include "platform/paths.h"

namespace lgx {

using namespace ftp_detail;

namespace {

CURL* H(void* p) { return static_cast<CURL*>(p); }

size_t ReadFromFile(char* buf, size_t size, size_t n, void* f) {
    const size_t got = std::fread(buf, 1, size * n, static_cast<std::FILE*>(f));
    if (got == 0 && std::ferror(static_cast<std::FILE*>(f))) return CURL_READFUNC_ABORT;
    return got;
}

struct Sink {
    std::FILE* file = nullptr;
    std::string* text = nullptr;
};

size_t WriteToSink(char* data, size_t size, size_t n, void* p) {
    auto* sink = static_cast<Sink*>(p);
    const size_t len = size * n;
    if (sink->file) return std::fwrite(data, 1, len, sink->file);
    if (sink->text) sink->text->append(data, len);
    return len;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist MakeSlist(const std::vector<std::string>& items) {
    curl_slist* list = nullptr;
    for (const auto& s : items) {
        curl_slist* next = curl_slist_append(list, s.c_str());
        if (!next) {
            curl_slist_free_all(list);
            throw std::bad_alloc();
        }
        list = next;
    }
    return Slist(list);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Escape(CURL* h, std::string_view s) {
    char* e = curl_easy_escape(h, s.data(), static_cast<int>(s.size()));
    if (!e) throw std::bad_alloc();
    std::string out(e);
    curl_free(e);
    return out;
}

std::string LocalErrorText(int err) { return TrimErrorText(std::strerror(err)); }

}  // namespace

// ---------------------------------------------------------------- requests

struct TFtpWinInet::Request {
    std::string url;
    bool nobody = false;
    bool filetime = false;
    std::FILE* upload = nullptr;
    curl_off_t uploadSize = -1;
    Sink sink;
    const char* customRequest = nullptr;
    std::vector<std::string> quote;
    std::vector<std::string> postquote;
};

size_t TFtpWinInet::OnHeader(char* data, size_t size, size_t n, void* self) {
    auto* f = static_cast<TFtpWinInet*>(self);
    const size_t len = size * n;
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const bool startsReply = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                             std::isdigit(static_cast<unsigned char>(line[1])) &&
                             std::isdigit(static_cast<unsigned char>(line[2])) &&
                             (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    if (!f->FReplyOpen) {
        // curl also passes its own header-like lines (Content-Length: ...).
        if (!startsReply) return len;
        f->FLastReply.assign(line);
        f->FReplyOpen = line.size() > 3 && line[3] == '-';
    } else {
        f->FLastReply += "\r\n";
        f->FLastReply.append(line);
        // A multi-line reply ends with its code followed by a blank.
        if (startsReply && (line.size() == 3 || line[3] == ' ')) f->FReplyOpen = false;
    }
    return len;
}

int TFtpWinInet::Perform(const Request& r) {
    CURL* h = H(FCon);
    FLastReply.clear();
    FReplyOpen = false;
    FLastCode = 0;
    FErrorBuf[0] = '\0';
    Slist quote = MakeSlist(r.quote);
    Slist postquote = MakeSlist(r.postquote);
    Sink sink = r.sink;
    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOBODY, r.nobody ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_FILETIME, r.filetime ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, r.upload ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(h, CURLOPT_READDATA, r.upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, r.uploadSize);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.customRequest);
    curl_easy_setopt(h, CURLOPT_QUOTE, quote.get());
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, postquote.get());
    const CURLcode rc = curl_easy_perform(h);
    long code = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) FLastCode = code;
    // The lists must not outlive their use by the handle.
    curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    return static_cast<int>(rc);
}

std::string TFtpWinInet::InetError(int Code) const {
    std::string text;
    if (FLastCode >= 400 && !FLastReply.empty())
        text = FLastReply;
    else if (FErrorBuf[0])
        text = FErrorBuf;
    else if (!FLastReply.empty())
        text = FLastReply;
    else
        text = curl_easy_strerror(static_cast<CURLcode>(Code));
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

std::string TFtpWinInet::BaseUrl() const {
    std::string host = FHost;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 address
    return "ftp://" + host + ":" + std::to_string(GetPort());
}

std::string TFtpWinInet::UrlFor(const std::string& Dir, const std::string& FileName) const {
    // curl sends the folder in one CWD; a leading "/" (escaped) makes it
    // absolute, as the server's root is meant, not the login folder.
    std::string url = BaseUrl() + "/";
    if (!Dir.empty()) {
        std::string_view rest = Dir;
        if (rest.front() == '/') {
            url += "%2F";
            rest.remove_prefix(1);
        }
        bool first = true;
        while (!rest.empty()) {
            const size_t slash = rest.find('/');
            if (!first) url += "/";
            url += Escape(H(FCon), rest.substr(0, slash));
            first = false;
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        url += "/";
    }
    if (!FileName.empty()) url += Escape(H(FCon), FileName);
    return url;
}

// ---------------------------------------------------------------- settings

// ---------------------------------------------------------------- connection

void TFtpWinInet::Connect() {
    if (FCon) return;
    static std::once_flag once;
    static CURLcode globalInit = CURLE_OK;
    std::call_once(once, [] { globalInit = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (globalInit != CURLE_OK)
        throw EFtpError(ErrorText("InternetOpen", globalInit, curl_easy_strerror(globalInit)), globalInit);
    CURL* h = curl_easy_init();
    if (!h) throw EFtpError(ErrorText("InternetOpen", CURLE_FAILED_INIT, "curl_easy_init"), CURLE_FAILED_INIT);
    FCon = h;
    if (!IsSafeHost(FHost)) {
        Disconnect();
        throw EFtpError(ErrorText("InternetConnect", CURLE_URL_MALFORMAT, "Недопустимое имя сервера \"" + FHost + "\""),
                        CURLE_URL_MALFORMAT);
    }
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_USERNAME, FUser.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, FPass.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FErrorBuf);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TFtpWinInet::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSec);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, ResponseTimeoutSec);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, StallTimeoutSec);
    curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);  // image mode
    // Log in; the names then travel in UTF-8 ("*": a refusal is not an error).
    Request r;
    r.url = BaseUrl() + "/";
    r.nobody = true;
    r.quote = {"*OPTS UTF8 ON"};
    const int rc = Perform(r);
    if (rc != CURLE_OK) {
        const std::string message = ErrorText("InternetConnect", rc, InetError(rc));
        Disconnect();
        throw EFtpError(message, rc);
    }
}

void TFtpWinInet::Disconnect() {
    if (!FCon) return;
    curl_easy_cleanup(H(FCon));  // sends QUIT
    FCon = nullptr;
}

// ---------------------------------------------------------------- operations

void TFtpWinInet::SetCurDir(const std::string& Dir) {
    OperationScope scope(*this);
    Connect();
    if (HasControlChars(Dir)) {
        throw EFtpError(ErrorText("FtpSetCurrentDirectory", CURLE_URL_MALFORMAT, "Недопустимое имя каталога"),
                        CURLE_URL_MALFORMAT);
    }
    Request r;
    r.url = UrlFor(Dir, "");
    r.nobody = true;
    const int rc = Perform(r);
    if (rc != CURLE_OK) RaiseInetError("FtpSetCurrentDirectory", rc);
    FWorkDir = Dir;
}

bool TFtpWinInet::FindFile(const std::string& FileName) {
    if (!IsSafeRemoteName(FileName)) return false;
    OperationScope scope(*this);
    Connect();
    Request r;
    r.url = UrlFor(FWorkDir, FileName);
    r.nobody = true;
    return Perform(r) == CURLE_OK;
}

bool TFtpWinInet::FileTimeUnix(const std::string& RemoteFile, int64_t& UnixTime) {
    if (!IsSafeRemoteName(RemoteFile)) return false;
    OperationScope scope(*this);
    Connect();
    Request r;
    r.url = UrlFor(FWorkDir, RemoteFile);
    r.nobody = true;
    r.filetime = true;
    if (Perform(r) != CURLE_OK) return false;
    curl_off_t t = -1;
    if (curl_easy_getinfo(H(FCon), CURLINFO_FILETIME_T, &t) != CURLE_OK || t < 0) return false;
    UnixTime = static_cast<int64_t>(t);
    return true;
}

void TFtpWinInet::UpdateFileList(const std::string& Dir, const std::string& Mask) {
    FFileList.Clear();
    FHasListing = false;
    OperationScope scope(*this);
    Connect();
    const std::string dir = Dir.empty() ? FFtpDir : Dir;
    SetCurDir(dir);
    std::string data;
    Request r;
    r.url = UrlFor(dir, "");
    r.sink.text = &data;
    r.customRequest = "MLSD";
    int rc = Perform(r);
    bool machineList = true;
    if (rc != CURLE_OK && (FLastCode == 500 || FLastCode == 501 || FLastCode == 502 || FLastCode == 504)) {
        // A server without MLSD: the plain LIST.
        data.clear();
        r.customRequest = nullptr;
        machineList = false;
        rc = Perform(r);
    }
    if (rc != CURLE_OK) RaiseInetError("FtpFindFirstFile", rc);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::string_view rest = data;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        auto e = machineList ? ParseMlsdLine(line) : ParseListLine(line, now);
        if (!e || !FtpNameMatchesMask(e->Name, Mask)) continue;
        TFtpFile f;
        f.FileName = e->Name;
        f.FileSize = e->Size;
        f.IsDir = e->IsDir;
        if (e->Time) f.FileTime = DosDateTimeFromUnix(*e->Time);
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
    if (Dir.empty() || HasControlChars(Dir)) {
        throw EFtpError(ErrorText("FtpCreateDirectory", CURLE_URL_MALFORMAT, "Недопустимое имя каталога"),
                        CURLE_URL_MALFORMAT);
    }
    Request r;
    r.url = UrlFor(FWorkDir, "");
    r.nobody = true;
    r.postquote = {"MKD " + Dir};
    const int rc = Perform(r);
    InvalidateListing();
    if (rc != CURLE_OK) RaiseInetError("FtpCreateDirectory", rc);
}

void TFtpWinInet::DeleteRemote(const std::string& RemoteFile, bool IgnoreMissing) {
    Request r;
    r.url = UrlFor(FWorkDir, "");
    r.nobody = true;
    r.postquote = {"DELE " + RemoteFile};
    const int rc = Perform(r);
    InvalidateListing();
    if (rc == CURLE_OK) return;
    // "No such file" (550) and "file unavailable" (450): someone was faster.
    if (IgnoreMissing && rc == CURLE_QUOTE_ERROR && (FLastCode == 550 || FLastCode == 450)) return;
    RaiseInetError("FtpDeleteFile", rc);
}

void TFtpWinInet::PutFile(const std::string& LocalFile, const std::string& RemoteFile) {
    const std::string local = CompleteLocalName(LocalFile);
    const std::string remote = FtpRemoteName(RemoteFile);
    const std::string tmp = FtpRemoteName(FTmpFile);
    for (const std::string* name : {&remote, &tmp})
        if (!IsSafeRemoteName(*name))
            throw EFtpError(ErrorText("FtpPutFile", CURLE_URL_MALFORMAT, "Недопустимое имя файла на сервере \"" + *name + "\""),
                            CURLE_URL_MALFORMAT);
    if (SameText(remote, tmp))
        throw EFtpError(ErrorText("FtpPutFile", CURLE_URL_MALFORMAT, "Имя временного файла совпадает с именем файла \"" + remote + "\""),
                        CURLE_URL_MALFORMAT);
    // The local file is opened first: when it is gone, nothing on the server
    // is touched.
    FilePtr in(std::fopen(local.c_str(), "rb"));
    if (!in) {
        const int err = errno;
        throw EFtpError(ErrorText("FtpPutFile", err, LocalErrorText(err) + " : " + local), err);
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(local, ec);

    OperationScope scope(*this);
    Connect();
    SetFileDir(remote);
    // Leftovers of an interrupted upload, and the old file of the same name.
    for (const std::string* name : {&tmp, &remote})
        if (FindFile(*name)) DeleteRemote(*name, /*IgnoreMissing=*/true);

    Request put;
    put.url = UrlFor(FWorkDir, tmp);
    put.upload = in.get();
    put.uploadSize = ec ? -1 : static_cast<curl_off_t>(size);
    int rc = Perform(put);
    InvalidateListing();
    if (rc != CURLE_OK) RaiseInetError("FtpPutFile", rc);

    Request rename;
    rename.url = UrlFor(FWorkDir, "");
    rename.nobody = true;
    rename.postquote = {"RNFR " + tmp, "RNTO " + remote};
    rc = Perform(rename);
    if (rc != CURLE_OK) RaiseInetError("FtpRenameFile", rc);
}

void TFtpWinInet::GetFile(const std::string& RemoteFile, const std::string& LocalFile, TFtpGetOptions Options) {
    const std::string local = CompleteLocalName(LocalFile);
    const std::string remote = FtpRemoteName(RemoteFile);
    if (!IsSafeRemoteName(remote))
        throw EFtpError(ErrorText("FtpGetFile", CURLE_URL_MALFORMAT, "Недопустимое имя файла на сервере \"" + remote + "\""),
                        CURLE_URL_MALFORMAT);
    OperationScope scope(*this);
    Connect();
    SetFileDir(remote);

    const std::string tmpLocal = FLocalDir + FTmpFile;
    {
        FilePtr out(std::fopen(tmpLocal.c_str(), "wb"));
        if (!out) {
            const int err = errno;
            throw EFtpError(ErrorText("FtpGetFile", err, LocalErrorText(err) + " : " + tmpLocal), err);
        }
        Request get;
        get.url = UrlFor(FWorkDir, remote);
        get.sink.file = out.get();
        const int rc = Perform(get);
        const bool closed = std::fclose(out.release()) == 0;
        if (rc != CURLE_OK || !closed) {
            std::remove(tmpLocal.c_str());  // no partial file is left behind
            if (rc != CURLE_OK) RaiseInetError("FtpGetFile", rc);
            const int err = errno;
            throw EFtpError(ErrorText("FtpGetFile", err, LocalErrorText(err) + " : " + tmpLocal), err);
        }
    }
    if (Options & goSetDate) {
        int64_t t = 0;
        if (FileTimeUnix(remote, t)) SetFileWriteTime(tmpLocal, t & ~int64_t{1});
    }
    std::error_code ec;
    std::filesystem::rename(tmpLocal, local, ec);
    if (ec) {
        throw EFtpError("Error in MoveFileEx OldFile = " + tmpLocal + " NewFile " + local +
                            " ErrCode = " + std::to_string(ec.value()),
                        ec.value());
    }
    if (Options & goDelete) DeleteRemote(remote, /*IgnoreMissing=*/false);
}

}  // namespace lgx
