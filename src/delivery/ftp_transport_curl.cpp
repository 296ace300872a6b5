// The FTP client's transport on Linux: libcurl. One easy handle is one control
// connection; every request names its folder in the URL, so the folder of
// ChangeDir holds across reconnections.
#include "delivery/ftp_transport.h"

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

#include "delivery/ftp_client.h"
#include "delivery/ftp_client_detail.h"

namespace lgx {

using namespace ftp_detail;

namespace {

// Feeds an upload from the open file. To libcurl a return of 0 means the end of the data, so a
// read error must be told apart from the end of the file; without the ferror check a half-read
// file would count as a finished upload. Bytes read before an error are still delivered, and the
// next call then reports the abort.
size_t ReadFromFile(char* buf, size_t size, size_t n, void* f) {
    const size_t got = std::fread(buf, 1, size * n, static_cast<std::FILE*>(f));
    if (got == 0 && std::ferror(static_cast<std::FILE*>(f))) return CURL_READFUNC_ABORT;
    return got;
}

// Where the received bytes of a request go. The file wins when both pointers are set; with
// neither, the bytes are dropped. It owns neither target.
struct Sink {
    std::FILE* file = nullptr;
    std::string* text = nullptr;
};

// libcurl takes a return other than the length it passed as a write error, so a short fwrite (a
// full disk, say) ends the transfer. With no target the full length is returned, so that dropping
// the bytes is not such an error.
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

// An empty vector gives a null list, which for libcurl means no commands. A failed append returns
// null and leaves the old list alive, so it is freed here before the throw.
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

// Percent-escapes one part of a path, "a b" to "a%20b". A "/" would become "%2F" as well, so
// UrlFor splits a folder at its slashes first. The C string belongs to libcurl and goes back
// through curl_free.
std::string Escape(CURL* h, std::string_view s) {
    char* e = curl_easy_escape(h, s.data(), static_cast<int>(s.size()));
    if (!e) throw std::bad_alloc();
    std::string out(e);
    curl_free(e);
    return out;
}

std::string LocalErrorText(int err) { return TrimErrorText(std::strerror(err)); }

// All that differs from one request to the next. Perform sets each of these on the handle,
// defaults included, so nothing of an earlier request stays in force. An uploadSize of -1 means
// unknown.
struct Request {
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

// A non-null con_ is the connected state. The handle keeps pointers to this object and to
// errorBuf_, so the object must stay at its address while con_ is set.
class TCurlFtpTransport final : public TFtpTransport {
public:
    // Runs while the members still exist: closing the handle may still use errorBuf_ and call
    // OnHeader.
    ~TCurlFtpTransport() override { Disconnect(); }

    int InvalidHostCode() const override { return CURLE_URL_MALFORMAT; }
    int InvalidNameCode() const override { return CURLE_URL_MALFORMAT; }

    void Connect(const TFtpLogin& login) override;
    void Disconnect() override;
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
    CURL* con_ = nullptr;
    TFtpLogin login_;
    std::string workDir_;  // the folder the requests work in (ChangeDir)

    // The server's reply to the last command of the last request.
    std::string lastReply_;
    bool replyOpen_ = false;  // a multi-line reply is still coming
    // 0 when the last request brought no reply code.
    long lastCode_ = 0;
    char errorBuf_[CURL_ERROR_SIZE] = {};

    int Perform(const Request& r);
    // A request on the folder with one command after it (MKD, DELE, RNFR/RNTO).
    int Command(std::vector<std::string> commands);
    [[noreturn]] void RaiseInetError(const std::string& Context, int Code);
    std::string InetError(int Code) const;
    std::string BaseUrl() const;
    std::string UrlFor(const std::string& Dir, const std::string& FileName) const;

    static size_t OnHeader(char* data, size_t size, size_t n, void* self);
};

// Gathers the server's replies, called by libcurl with one line at a time. Each new reply replaces
// the one before, so after a request lastReply_ holds the last. "211-Features" opens a multi-line
// reply, the lines after it are appended, and "211 End" closes it.
size_t TCurlFtpTransport::OnHeader(char* data, size_t size, size_t n, void* self) {
    auto* f = static_cast<TCurlFtpTransport*>(self);
    const size_t len = size * n;
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // "226 Done", "226-Done" and a bare "226" start a reply; "2260" does not.
    const bool startsReply = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                             std::isdigit(static_cast<unsigned char>(line[1])) &&
                             std::isdigit(static_cast<unsigned char>(line[2])) &&
                             (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    if (!f->replyOpen_) {
        // curl also passes its own header-like lines (Content-Length: ...).
        if (!startsReply) return len;
        f->lastReply_.assign(line);
        f->replyOpen_ = line.size() > 3 && line[3] == '-';
    } else {
        f->lastReply_ += "\r\n";
        f->lastReply_.append(line);
        // A multi-line reply ends with its code followed by a blank.
        if (startsReply && (line.size() == 3 || line[3] == ' ')) f->replyOpen_ = false;
    }
    // A smaller count would make libcurl abort the request.
    return len;
}

// Runs one request on the handle and returns its CURLcode. The reply, code and error text are
// cleared first, so that InetError speaks of this request and not of an earlier one.
int TCurlFtpTransport::Perform(const Request& r) {
    CURL* h = con_;
    lastReply_.clear();
    replyOpen_ = false;
    lastCode_ = 0;
    errorBuf_[0] = '\0';
    Slist quote = MakeSlist(r.quote);
    Slist postquote = MakeSlist(r.postquote);
    // A copy, as r is const and libcurl wants a plain pointer; it has to live until
    // curl_easy_perform returns.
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
    // Quote commands run after the login and before the change of folder, postquote commands after
    // it. libcurl keeps the pointers and does not copy the lists.
    curl_easy_setopt(h, CURLOPT_QUOTE, quote.get());
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, postquote.get());
    const CURLcode rc = curl_easy_perform(h);
    long code = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) lastCode_ = code;
    // The lists must not outlive their use by the handle.
    curl_easy_setopt(h, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    // The same holds for the caller's file and the local sink: the handle lives on after this
    // call, and the sink does not.
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    return static_cast<int>(rc);
}

// The commands go as postquote so that they run once the server is in workDir_, which lets them
// use bare names. For "/in" and "DELE a.txt" the server gets the CWD first, then the DELE. With
// nobody set no listing is fetched. A refused command ends the request with CURLE_QUOTE_ERROR, and
// those after it are not sent.
int TCurlFtpTransport::Command(std::vector<std::string> commands) {
    Request r;
    r.url = UrlFor(workDir_, "");
    r.nobody = true;
    r.postquote = std::move(commands);
    return Perform(r);
}

// Picks the most telling text. A refusal such as "550 No such file" wins over libcurl's own words;
// after a stall whose last reply was "150 Opening", the code is below 400 and libcurl's text is
// taken. Whichever is chosen, HidePassword gets it last.
std::string TCurlFtpTransport::InetError(int Code) const {
    std::string text;
    if (lastCode_ >= 400 && !lastReply_.empty())
        text = lastReply_;
    else if (errorBuf_[0])
        text = errorBuf_;
    else if (!lastReply_.empty())
        text = lastReply_;
    else
        text = curl_easy_strerror(static_cast<CURLcode>(Code));
    return HidePassword(TrimErrorText(text), login_.Pass);
}

// Call it straight after the failed Perform: the next one clears the reply and texts it reads.
void TCurlFtpTransport::RaiseInetError(const std::string& Context, int Code) {
    throw EFtpError(ErrorText(Context, Code, InetError(Code)), Code);
}

std::string TCurlFtpTransport::BaseUrl() const {
    std::string host = login_.Host;
    // Without brackets the colons of the host would run into the one before the port.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 address
    return "ftp://" + host + ":" + std::to_string(login_.Port);
}

// "/out/new" with "a b.txt" gives the path "/%2Fout/new/a%20b.txt"; "out" and "out/" both give
// "/out/", below the login folder. An empty Dir is the login folder itself.
std::string TCurlFtpTransport::UrlFor(const std::string& Dir, const std::string& FileName) const {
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
            url += Escape(con_, rest.substr(0, slash));
            first = false;
            // The last part needs its own case: npos + 1 wraps to 0, rest would stay as it is and
            // the loop would not end.
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        // The closing slash marks the last part as a folder; without it libcurl would take that
        // part for a file name.
        url += "/";
    }
    if (!FileName.empty()) url += Escape(con_, FileName);
    return url;
}

// ---------------------------------------------------------------- connection

void TCurlFtpTransport::Connect(const TFtpLogin& login) {
    // While a handle is open a different login is ignored; Disconnect must come first.
    if (con_) return;
    static std::once_flag once;
    static CURLcode globalInit = CURLE_OK;
    // Global setup runs once per process. Its result is kept in a static, so later calls fail the
    // same way instead of going on without it.
    std::call_once(once, [] { globalInit = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (globalInit != CURLE_OK)
        throw EFtpError(ErrorText("InternetOpen", globalInit, curl_easy_strerror(globalInit)), globalInit);
    CURL* h = curl_easy_init();
    if (!h) throw EFtpError(ErrorText("InternetOpen", CURLE_FAILED_INIT, "curl_easy_init"), CURLE_FAILED_INIT);
    con_ = h;
    login_ = login;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_USERNAME, login_.User.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, login_.Pass.c_str());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuf_);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TCurlFtpTransport::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, login_.ConnectTimeoutSec);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, login_.ResponseTimeoutSec);
    // Less than 1 byte a second for StallTimeoutSec seconds ends the transfer. No limit is set on
    // the total time, so a large file may take long as long as bytes flow.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, login_.StallTimeoutSec);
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
        // The text is built before Disconnect, while the state of the failed login is untouched.
        // Disconnect then sets con_ back to null, so that a later Connect tries again instead of
        // returning at once.
        const std::string message = ErrorText("InternetConnect", rc, InetError(rc));
        Disconnect();
        throw EFtpError(message, rc);
    }
}

// login_ and workDir_ stay, so after a new Connect the requests work in the former folder until
// ChangeDir sets another.
void TCurlFtpTransport::Disconnect() {
    if (!con_) return;
    curl_easy_cleanup(con_);  // sends QUIT
    con_ = nullptr;
}

// ---------------------------------------------------------------- requests

void TCurlFtpTransport::ChangeDir(const std::string& Dir) {
    Request r;
    r.url = UrlFor(Dir, "");
    r.nobody = true;
    const int rc = Perform(r);
    if (rc != CURLE_OK) RaiseInetError("FtpSetCurrentDirectory", rc);
    workDir_ = Dir;
}

// False stands for any failed request, a lost connection included, not just for a missing name.
bool TCurlFtpTransport::Exists(const std::string& Name) {
    Request r;
    r.url = UrlFor(workDir_, Name);
    r.nobody = true;
    return Perform(r) == CURLE_OK;
}

bool TCurlFtpTransport::FileTime(const std::string& Name, int64_t& UnixTime) {
    Request r;
    r.url = UrlFor(workDir_, Name);
    r.nobody = true;
    r.filetime = true;
    if (Perform(r) != CURLE_OK) return false;
    curl_off_t t = -1;
    // libcurl gives -1 for an unknown time. UnixTime is left unchanged whenever the result is
    // false.
    if (curl_easy_getinfo(con_, CURLINFO_FILETIME_T, &t) != CURLE_OK || t < 0) return false;
    UnixTime = static_cast<int64_t>(t);
    return true;
}

std::vector<TFtpListEntry> TCurlFtpTransport::List() {
    std::string data;
    Request r;
    r.url = UrlFor(workDir_, "");
    r.sink.text = &data;
    r.customRequest = "MLSD";
    int rc = Perform(r);
    bool machineList = true;
    // These codes say that the command is unknown or not supported. Others, such as 550 for the
    // folder, would meet LIST as well, so they raise at once.
    if (rc != CURLE_OK && (lastCode_ == 500 || lastCode_ == 501 || lastCode_ == 502 || lastCode_ == 504)) {
        // A server without MLSD: the plain LIST.
        data.clear();
        // Null brings back libcurl's own LIST; the sink still points at data.
        r.customRequest = nullptr;
        machineList = false;
        rc = Perform(r);
    }
    if (rc != CURLE_OK) RaiseInetError("FtpFindFirstFile", rc);
    // The current time lets ParseListing find the year of LIST lines that show only a time of day.
    return ParseListing(data, machineList, static_cast<int64_t>(std::time(nullptr)));
}

// The size comes from LocalName on disk while the bytes come from In, so both must be the same
// file, with In at its start. If the size can't be read, -1 is passed and the upload runs to the
// end of the file.
void TCurlFtpTransport::Put(std::FILE* In, const std::string& LocalName, const std::string& Name) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(LocalName, ec);
    Request put;
    put.url = UrlFor(workDir_, Name);
    put.upload = In;
    put.uploadSize = ec ? -1 : static_cast<curl_off_t>(size);
    const int rc = Perform(put);
    if (rc != CURLE_OK) RaiseInetError("FtpPutFile", rc);
}

void TCurlFtpTransport::Get(const std::string& Name, std::FILE* Out, const std::string& LocalName) {
    Request get;
    get.url = UrlFor(workDir_, Name);
    get.sink.file = Out;
    const int rc = Perform(get);
    if (rc != CURLE_OK) RaiseInetError("FtpGetFile", rc);
    // fwrite may only have filled the buffer, so a full disk can show up first here. Out stays
    // open for the caller.
    if (std::fflush(Out) != 0) {
        // Saved at once, as the calls that build the message may change errno. The error then
        // carries this system code, not a CURLcode.
        const int err = errno;
        throw EFtpError(ErrorText("FtpGetFile", err, LocalErrorText(err) + " : " + LocalName), err);
    }
}

// RNTO must follow RNFR directly, so both go in one Command; if RNFR is refused, RNTO is not sent.
// The names go as they are, without escaping, since they are not part of the URL.
void TCurlFtpTransport::Rename(const std::string& From, const std::string& To) {
    const int rc = Command({"RNFR " + From, "RNTO " + To});
    if (rc != CURLE_OK) RaiseInetError("FtpRenameFile", rc);
}

void TCurlFtpTransport::MakeDir(const std::string& Name) {
    const int rc = Command({"MKD " + Name});
    if (rc != CURLE_OK) RaiseInetError("FtpCreateDirectory", rc);
}

// CURLE_QUOTE_ERROR shows that the DELE itself was refused. A 550 for the folder change comes with
// another CURLcode, so a missing folder still raises even with IgnoreMissing.
void TCurlFtpTransport::Delete(const std::string& Name, bool IgnoreMissing) {
    const int rc = Command({"DELE " + Name});
    if (rc == CURLE_OK) return;
    // "No such file" (550) and "file unavailable" (450): someone was faster.
    if (IgnoreMissing && rc == CURLE_QUOTE_ERROR && (lastCode_ == 550 || lastCode_ == 450)) return;
    RaiseInetError("FtpDeleteFile", rc);
}

}  // namespace

// The transport comes unconnected. Connect has to succeed before any request, as Perform uses con_
// without a check.
std::unique_ptr<TFtpTransport> NewFtpTransport() { return std::make_unique<TCurlFtpTransport>(); }

}  // namespace lgx
