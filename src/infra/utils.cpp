/*
 * Wraps the platform's file operations so that a failure becomes an ELgxError with a Russian
 * message, and adds helpers for folders, versions, command-line switches and text. The error text
 * comes from the last operating-system error, so it has to be fetched right after the failed call.
 * ClearDir and CreateFileList do not raise on a folder they cannot list. The character-set helpers
 * share InSet, which tests whole characters against a 256-bit set.
 */
#include "infra/utils.h"

#include <algorithm>
#include <charconv>

#include "infra/errors.h"
#include "infra/settings_keys.h"
#include "infra/text_utils.h"
#include "platform/utf8.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/version_stamp.h"

namespace lgx {

std::string LastErrorMessage() {
    // The code is read once, first, so that the text and the number describe the same error.
    int code = LastOsErrorCode();
    return OsErrorText(code) + " [" + std::to_string(code) + "]";
}

void CopyFileExcept(const std::string& src, const std::string& dst) {
    if (!OsCopyFile(src, dst))
        throw ELgxError("Ошибка копирования файла " + src + " в " + dst + ".\r\n" + LastErrorMessage());
}

// The ending says that no file was replaced, which holds only before the set is committed: stage
// every file first, then call CommitAllExcept.
void StageCopyExcept(TStagedFileSet& set, const std::string& src, const std::string& dst) {
    if (!set.Copy(src, dst))
        throw ELgxError("Ошибка копирования файла " + src + " в " + dst + ".\r\n" + LastErrorMessage() +
                        std::string(kSetNotReplaced));
}

void CommitAllExcept(TStagedFileSet& set) {
    if (set.CommitAll()) return;
    std::string text = "Ошибка замены файла " + set.FailedTarget() + " : " + LastErrorMessage();
    std::string done;
    for (const std::string& path : set.Committed()) done += (done.empty() ? "" : ", ") + path;
    // An empty list means the failure came before the first replacement. Otherwise the message
    // names the files already replaced, because the folder now holds a mix of new and old ones.
    text += done.empty() ? std::string(kSetNotReplaced) : ". Уже заменены только " + done + ", остальные файлы прежние";
    throw ELgxError(text);
}

void MoveFileExcept(const std::string& src, const std::string& dst) {
    if (!OsMoveFile(src, dst))
        throw ELgxError("Ошибка переименования файла " + src + " в " + dst + ":\r\n" + LastErrorMessage() + ".");
}

void DeleteFileExcept(const std::string& fileName) {
    if (!OsDeleteFile(fileName))
        throw ELgxError("Ошибка удаления файла " + fileName + " : " + LastErrorMessage() + ".");
}

void ForceDirEx(const std::string& dir) {
    if (dir.empty() || !OsForceDirectories(dir)) throw ELgxError("Не удалось создать папку " + dir);
}

std::string NormalDir(std::string_view dir, PathStyle style) {
    char delim = PathDelimOf(style);
    // An empty path must stay empty: a lone separator would name a root folder, and ClearDir
    // relies on the empty result to stop.
    if (dir.empty() || dir.back() == delim) return std::string(dir);
    if (IsBareDriveLetter(dir, style)) return std::string(dir) + ":" + delim;
    return std::string(dir) + delim;
}

void ClearDir(const std::string& dir, bool removeDir) {
    std::string d = NormalDir(dir);
    // Without this stop, the entry names below would be taken as paths relative to the current
    // folder.
    if (d.empty()) return;
    std::vector<DirEntry> entries;
    ListDirectory(d, entries);
    for (const auto& e : entries) {
        if (e.isDir)
            ClearDir(d + e.name, true);
        else
            OsDeleteFile(d + e.name);
    }
    if (removeDir) OsRemoveDir(d);
}

void CreateFileList(const std::string& dir, std::string_view mask, std::vector<std::string>& list) {
    std::vector<DirEntry> entries;
    if (!ListDirectory(NormalDir(dir), entries)) return;
    // Sorted by bytes, so "B.txt" comes before "a.txt". Only the names added by this call are
    // ordered; those already in the list stay in front.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& e : entries) {
        if (e.isDir || !MatchesMask(e.name, mask)) continue;
        // The list also holds the names just added, so of "A.txt" and "a.txt" in one folder only
        // "A.txt" is kept.
        bool present = std::any_of(list.begin(), list.end(), [&](const auto& n) { return SameText(n, e.name); });
        if (!present) list.push_back(e.name);
    }
}

std::string GetFileVersion(const std::string& fileName) { return ReadFileVersionStamp(fileName); }

int64_t FileVersion2Int(std::string_view version) {
    std::vector<std::string_view> words;
    size_t start = 0;
    // start ends at size + 1, after the last word has been taken, whether or not a dot follows it.
    while (start <= version.size()) {
        size_t dot = version.find('.', start);
        if (dot == std::string_view::npos) dot = version.size();
        if (dot > start) words.push_back(version.substr(start, dot - start));
        start = dot + 1;
    }
    if (words.size() != 4) return 0;
    uint64_t result = 0;
    for (size_t i = 0; i < 4; ++i) {
        int64_t n = 0;
        std::string_view w = words[i];
        // std::from_chars accepts a leading minus but no plus, so one plus is dropped here.
        if (!w.empty() && w[0] == '+') w.remove_prefix(1);
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
        if (ec != std::errc() || p != w.data() + w.size()) n = 0;
        // On purpose a part above 16 bits is not refused: it spills into the part
        // before it with 64-bit wrap-around, because the update check compares
        // the versions of UPD_EXE as these integers and needs one for any text.
        result += static_cast<uint64_t>(n) << (48 - 16 * i);
    }
    // A first word of 32768 sets the top bit and makes the result negative.
    return static_cast<int64_t>(result);
}

void CheckBareFileName(std::string_view name, std::string_view source) {
    if (!HasFolderPart(name)) return;
    throw ELgxError("Неверное имя файла выгрузки \"" + std::string(name) + "\": ожидается имя файла без папки (" +
                    std::string(source) + ")");
}

int FindCmdLineSwitchN(std::string_view sw, const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The whole rest of the argument must equal the switch, so one with a value attached is
        // not found here; FindPassSwitchN handles that form for the password.
        if (!a.empty() && (a[0] == '-' || a[0] == '/') && SameText(std::string_view(a).substr(1), sw))
            return static_cast<int>(i);
    }
    return 0;
}

int FindPassSwitchN(const std::vector<std::string>& args) {
    const std::string_view name = sw::Pass;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // This length check comes first because the tests below read the name and the character
        // after it without checking again.
        if (a.size() < 1 + name.size() || (a[0] != '-' && a[0] != '/')) continue;
        if (!SameText(a.substr(1, name.size()), name)) continue;
        // The name must end here or be followed by ":" or "=", so a longer word that merely begins
        // with it does not match.
        if (a.size() == 1 + name.size() || a[1 + name.size()] == ':' || a[1 + name.size()] == '=')
            return static_cast<int>(i);
    }
    return 0;
}

int FindCmdLineSwitchN(std::string_view sw) { return FindCmdLineSwitchN(sw, ProcessArgs()); }

// --- strings ---

std::string Utf8Encode(char32_t c) {
    std::string s;
    AppendUtf8(s, c);
    return s;
}

namespace {
// A bad sequence is in no set.
bool InSet(const Utf8Char& c, const TCharSet& set) { return !c.bad && c.code < 256 && set.test(c.code); }
}  // namespace

TCharSet MakeCharSet(std::string_view asciiChars) {
    TCharSet set;
    // Takes bytes, not characters: "№" would add the codes 0xE2, 0x84 and 0x96 instead of itself,
    // so only ASCII belongs here. The cast keeps a negative char from becoming a huge index.
    for (char c : asciiChars) set.set(static_cast<unsigned char>(c));
    return set;
}

TCharSet CharRange(unsigned char first, unsigned char last) {
    TCharSet set;
    // The counter is wider than unsigned char, which would wrap from 255 to 0 and never end the
    // loop when last is 255. A first above last gives an empty set.
    for (unsigned c = first; c <= last; ++c) set.set(c);
    return set;
}

std::string ReplaceChars(std::string_view s, const TCharSet& chars, char32_t newChar) {
    std::string out;
    out.reserve(s.size());
    std::string repl = Utf8Encode(newChar);
    ForEachUtf8(s, [&](const Utf8Char& c, size_t i) {
        out += InSet(c, chars) ? std::string_view(repl) : s.substr(i, c.length);
    });
    return out;
}

std::string DeleteChars(std::string_view s, const TCharSet& chars) {
    std::string out;
    out.reserve(s.size());
    ForEachUtf8(s, [&](const Utf8Char& c, size_t i) {
        if (!InSet(c, chars)) out += s.substr(i, c.length);
    });
    return out;
}

bool ValidChars(std::string_view s, std::string_view allowed) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = DecodeUtf8(s, i).length;
        // Looks for all the bytes of the character together, so allowed may hold Cyrillic letters,
        // which a TCharSet cannot.
        if (allowed.find(s.substr(i, n)) == std::string_view::npos) return false;
        i += n;
    }
    return true;
}

// Lets a list grow without a leading separator: AddComma(list, ", ") + item is just the item while
// the list is empty.
std::string AddComma(std::string_view s, std::string_view sep) {
    return s.empty() ? std::string() : std::string(s) + std::string(sep);
}

std::string CoalesceStr(std::initializer_list<std::string_view> values) {
    for (auto v : values)
        if (!v.empty()) return std::string(v);
    return {};
}

}  // namespace lgx
