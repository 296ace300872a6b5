/*
 * Moves what is left in an upload folder to a folder for unsent files, and builds the FTP address
 * under which a delivered file is reported. KeepUnsentFiles lists and sorts the entries, has
 * FreeName pick an unused name for each, and turns every result into a log line instead of raising
 * an error for a failed move.
 */
#include "delivery/unsent_files.h"

#include <algorithm>

#include "infra/utils.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace lgx {

namespace {

// name, or "name (n).ext" for the first n from 2 that is free in dir.
std::string FreeName(const std::string& dir, const std::string& name) {
    auto taken = [&](const std::string& n) { return FileExists(dir + n) || DirectoryExists(dir + n); };
    if (!taken(name)) return name;
    // Only the last dot counts: "a.tar.gz" becomes "a.tar (2).gz". A dot in first place starts no
    // extension, so ".cfg" becomes ".cfg (2)".
    const size_t dot = name.find_last_of('.');
    const bool hasExt = dot != std::string::npos && dot > 0;
    const std::string stem = hasExt ? name.substr(0, dot) : name;
    const std::string ext = hasExt ? name.substr(dot) : std::string();
    for (int n = 2;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace

std::vector<std::string> KeepUnsentFiles(const std::string& tmpDir, const std::string& unsentDir) {
    std::vector<std::string> lines;
    const std::string from = NormalDir(tmpDir);
    std::vector<DirEntry> entries;
    if (!ListDirectory(from, entries) || entries.empty()) return lines;
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    const std::string to = NormalDir(unsentDir);
    // Without the target folder nothing is moved, and one line stands for all entries.
    if (!OsForceDirectories(to)) {
        lines.push_back("Не удалось создать папку неотправленных файлов " + to + " : " +
                        OsErrorText(LastOsErrorCode()));
        return lines;
    }
    for (const DirEntry& e : entries) {
        const std::string target = to + FreeName(to, e.name);
        // A failed move does not stop the loop; that entry stays where it was.
        if (OsMoveFile(from + e.name, target))
            lines.push_back("Неотправленный файл прошлой выгрузки перенесён в " + target);
        else
            lines.push_back("Не удалось перенести неотправленный файл " + from + e.name + " : " +
                            OsErrorText(LastOsErrorCode()));
    }
    return lines;
}

std::string FtpRemoteName(const TParamsFTP& ftpParams, const std::string& fileName) {
    std::string dir = ftpParams.FtpDir;
    while (!dir.empty() && (dir.front() == '/' || dir.front() == '\\')) dir.erase(0, 1);
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    const int port = static_cast<int>(ftpParams.FtpPort);
    // A port written in the host text is not part of the host.
    const std::string host = ftpParams.FtpHost.substr(0, ftpParams.FtpHost.find(':'));
    std::string name = "ftp://" + host;
    if (port > 0 && port != 21) name += ":" + std::to_string(port);
    name += "/";
    if (!dir.empty()) name += dir + "/";
    return name + fileName;
}

}  // namespace lgx
