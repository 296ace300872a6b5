/*
 * Holds the parts of the FTP client that need no request of their own: name and folder
 * normalisation, connection settings, the choice of remote folder, and lookups in the kept
 * listing. Changing the host, port, user or password drops the open connection, so the next
 * operation logs in with the new values. FileExists answers from the last listing when it can and
 * fetches a new one otherwise.
 */
#include "delivery/ftp_client.h"

#include "delivery/ftp_client_detail.h"
#include "delivery/ftp_transport.h"
#include "infra/export_params.h"
#include "infra/format.h"
#include "infra/text_utils.h"
#include "platform/paths.h"

namespace lgx {

using namespace ftp_detail;

// ---------------------------------------------------------------- helpers

std::string NormalFtpDir(std::string_view Value) {
    std::string s = Trim(Value);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.empty() || s == "/") return s;
    if (s.back() == '/') s.pop_back();
    if (s.empty() || s.front() != '/') s.insert(s.begin(), '/');
    return s;
}

std::string AddStrEnd(std::string_view Str, std::string_view EndStr) {
    std::string s(Str);
    // An empty EndStr counts as already present, so Str comes back unchanged.
    if (!s.empty() && !s.ends_with(EndStr)) s += EndStr;
    return s;
}

std::string FtpRemoteName(std::string_view FileName) {
    static constexpr std::string_view kSmallYa = "\xD1\x8F";  // я
    static constexpr std::string_view kCapitalYa = "\xD0\xAF";  // Я
    std::string s(FileName);
    // Both letters take two bytes in UTF-8, so the text keeps its length and the search resumes
    // just past the replaced pair.
    for (size_t p = s.find(kSmallYa); p != std::string::npos; p = s.find(kSmallYa, p + 2))
        s.replace(p, 2, kCapitalYa);
    return s;
}

bool TFtpFileList::Find(std::string_view FileName, int& Index) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i].FileName, FileName)) {
            Index = static_cast<int>(i);
            return true;
        }
    return false;
}

std::string TFtpWinInet::CompleteLocalName(const std::string& FileName) const {
    if (ExtractFilePath(FileName).empty()) return FLocalDir + FileName;
    return FileName;
}

// ---------------------------------------------------------------- settings

TFtpWinInet::TFtpWinInet() : FTransport(NewFtpTransport()) {}

TFtpWinInet::~TFtpWinInet() { Destroy(); }

void TFtpWinInet::SetHost(const std::string& Value) {
    std::string host = Value;
    int port = FPort;
    const size_t colon = Value.find(':');
    // "srv:2121" splits into srv and 2121. With ":21" the colon comes first, so the whole text
    // stays the host and the port keeps its earlier value.
    if (colon != std::string::npos && colon >= 1) {
        // The pattern's port rule; 0 is the client's "default port", as for
        // SetPort. Any other text stays in the host, which Connect refuses.
        if (auto p = TryStrToIntRange(std::string_view(Value).substr(colon + 1), 0, kMaxFtpPort)) {
            port = static_cast<int>(*p);
            host = Value.substr(0, colon);
        }
    }
    // Must happen here, since Connect returns at once while a connection is open and would go on
    // using the old server.
    if (host != FHost || port != FPort) Disconnect();
    FHost = host;
    FPort = port;
}

void TFtpWinInet::SetPort(int Value) {
    if (Value != FPort) Disconnect();
    FPort = Value;
}

void TFtpWinInet::SetUser(const std::string& Value) {
    if (Value != FUser) Disconnect();
    FUser = Value;
}

void TFtpWinInet::SetPass(const std::string& Value) {
    if (Value != FPass) Disconnect();
    FPass = Value;
}

void TFtpWinInet::SetLocalDir(const std::string& Value) {
    FLocalDir = Value;
    if (!FLocalDir.empty() && FLocalDir.back() != kPathDelim && FLocalDir.back() != '/') FLocalDir += kPathDelim;
}

// The first matching prefix wins, so a longer prefix must stand before a shorter one that it
// begins with. Letter case is ignored, and an empty prefix matches every name. Folders in the list
// are stored as given and normalised only here.
std::string TFtpWinInet::GetFileDir(const std::string& FileName) const {
    const std::string name = AnsiUpperCase(FileName);
    for (const auto& [prefix, dir] : FDirList)
        if (name.starts_with(AnsiUpperCase(prefix))) return NormalFtpDir(dir);
    return FFtpDir;
}

void TFtpWinInet::Destroy() {
    Disconnect();
    FFileList.Clear();
    FHasListing = false;
    FDirList.clear();
}

DateTime TFtpWinInet::GetFileDate(const std::string& RemoteFile) {
    int64_t t = 0;
    if (!FileTimeUnix(RemoteFile, t)) return DateTime{};
    return DosDateTimeFromUnix(t);
}

bool TFtpWinInet::FileExists(const std::string& FileName) {
    const std::string dir = GetFileDir(FileName);
    // The kept listing serves only if it is still valid, was not narrowed by a mask and belongs to
    // this very folder. Uploads, deletions and folder creation invalidate it.
    if (!FHasListing || !FListedAll || FCurDir != dir) UpdateFileList(dir, "*.*");
    int index = 0;
    return FFileList.Find(FileName, index);
}

}  // namespace lgx
