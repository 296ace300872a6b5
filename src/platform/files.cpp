/*
 * Wraps the file system calls of Windows and Linux behind functions that take UTF-8 paths and do
 * not throw on an ordinary system failure. An operation that fails returns false or null, and its
 * error code goes to a per-thread slot that LastOsErrorCode reads and OsErrorText turns into
 * words. Success does not clear the slot, so read it right after the failing call and before
 * another operation on the same thread. The plain questions, such as FileExists, answer false on
 * an error and leave the slot alone.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/fs_path.h"
#include "platform/replacing_file.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace lgx {

namespace {

thread_local int gLastError = 0;

// Returns false so that a caller can store the code and leave in one statement.
bool Fail(int code) {
    gLastError = code;
    return false;
}
#if defined(_WIN32)
// The library reports some failures as C runtime error numbers; the program
// keeps Windows error codes, which OsErrorText explains.
int WindowsCodeOf(const std::error_code& ec) {
    // Codes of the system category are Windows codes already. Only generic ones need translation:
    // EEXIST is 17, which as a Windows code would read as ERROR_NOT_SAME_DEVICE.
    if (ec.category() != std::generic_category()) return ec.value();
    switch (ec.value()) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENOSPC: return ERROR_DISK_FULL;
        case ENOTDIR: return ERROR_DIRECTORY;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case EBUSY: return ERROR_SHARING_VIOLATION;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case EBADF: return ERROR_INVALID_HANDLE;
        default: return ERROR_GEN_FAILURE;
    }
}
bool Fail(const std::error_code& ec) { return Fail(WindowsCodeOf(ec)); }
#else
// Here both categories carry errno values, so nothing needs translating.
bool Fail(const std::error_code& ec) { return Fail(ec.value()); }
#endif

#if defined(_WIN32)
constexpr int kAccessDenied = ERROR_ACCESS_DENIED;
#else
constexpr int kAccessDenied = EACCES;
#endif

// Case folding for the wildcard match; Linux names are compared exactly.
char Fold(char c) {
#if defined(_WIN32)
    // Folds ASCII letters only; the bytes of other UTF-8 characters must match exactly.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
#else
    return c;
#endif
}

// Walks name and mask together and remembers the latest star with the place in the name where its
// run ends. For "ab.txt" and "*.txt" the star first takes nothing, then "a", then "ab", after
// which ".txt" matches to the end. A question mark takes exactly one byte.
bool Match(std::string_view n, std::string_view m) {
    size_t ni = 0, mi = 0, starM = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (mi < m.size() && m[mi] == '*') {
            starM = mi++;
            starN = ni;
        } else if (mi < m.size() && (m[mi] == '?' || Fold(m[mi]) == Fold(n[ni]))) {
            ++mi;
            ++ni;
        } else if (starM != std::string_view::npos) {
            // On a mismatch the latest star takes one more byte and the mask restarts just after
            // it. Earlier stars need no retry, because the latest one can absorb whatever they
            // would have.
            mi = starM + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    // The name is used up here, so the mask matches only if nothing but stars was left of it.
    return mi == m.size();
}

}  // namespace

int LastOsErrorCode() { return gLastError; }

void SetLastOsError(int code) { gLastError = code; }

// Goes through Fail so that on Windows the portable error is stored as a Windows code.
void SetLastOsError(std::errc error) { Fail(std::make_error_code(error)); }

std::string OsErrorText(int code) {
#if defined(_WIN32)
    return win::SystemErrorText(static_cast<DWORD>(code));
#else
    return std::system_category().message(code);
#endif
}

std::FILE* OsOpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
    std::FILE* f = _wfopen(win::Widen(path).c_str(), win::Widen(mode).c_str());
    if (!f) Fail(static_cast<int>(GetLastError()));
#else
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) Fail(errno);
#endif
    return f;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(FsPath(path), ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(FsPath(path), ec);
}

bool IsReadOnlyFile(const std::string& path) {
#if defined(_WIN32)
    DWORD a = GetFileAttributesW(win::Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
#else
    struct stat st {};
    // Read-only means that no class has a write bit: 0444 is, 0464 is not, whoever runs the
    // program. A missing file answers false, which lets callers test a target that may not exist
    // yet.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
#endif
}

bool SetReadOnlyFile(const std::string& path, bool readOnly) {
#if defined(_WIN32)
    const std::wstring w = win::Widen(path);
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return Fail(static_cast<int>(GetLastError()));
    // Changes this one bit and keeps the others, such as hidden or system; the write is skipped
    // when the bit is already right.
    const DWORD want = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~DWORD{FILE_ATTRIBUTE_READONLY});
    if (want != a && !SetFileAttributesW(w.c_str(), want)) return Fail(static_cast<int>(GetLastError()));
    return true;
#else
    // Setting read-only turns 0644 into 0444. Clearing it turns 0444 into 0644, and 0664 also ends
    // as 0644, since group and others lose write access.
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add, ec);
    if (!readOnly && !ec) {
        // Only the owner gets write access back.
        fs::permissions(path, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ec);
    }
    return ec ? Fail(ec) : true;
#endif
}

bool OsCopyFile(const std::string& src, const std::string& dst) {
    // Checked by hand because a rename on Linux looks at the folder's permissions and would
    // replace a read-only dst.
    if (IsReadOnlyFile(dst)) return Fail(kAccessDenied);
    if (!FileExists(src)) return Fail(std::make_error_code(std::errc::no_such_file_or_directory));
    // The bytes go to a temporary beside dst that replaces it in one rename,
    // so a reader of the folder never sees a half-copied file and a failed
    // copy leaves the old dst as it was.
    TReplacingFile out;
    // Each step runs only if the one before it succeeded, so Commit is not reached after a failed
    // write.
    return out.Open(dst) && out.WriteFrom(src) && out.Commit();
}

bool OsMoveFile(const std::string& src, const std::string& dst) {
    std::error_code ec;
    // Tests for existence of any kind, so a folder passes too, unlike in OsCopyFile.
    if (!fs::exists(FsPath(src), ec)) return Fail(std::make_error_code(std::errc::no_such_file_or_directory));
    if (IsReadOnlyFile(dst)) return Fail(kAccessDenied);
#if defined(_WIN32)
    // Replaces dst; across volumes the system copies and deletes.
    if (MoveFileExW(win::Widen(src).c_str(), win::Widen(dst).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
        return true;
    return Fail(static_cast<int>(GetLastError()));
#else
    fs::rename(src, dst, ec);
    if (!ec) return true;
    // Only a move between file systems falls back to copy and delete; other errors are final. If
    // the delete fails, dst is complete, src remains and the result is false.
    if (ec != std::errc::cross_device_link) return Fail(ec);
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(ec);
    fs::remove(src, ec);
    return ec ? Fail(ec) : true;
#endif
}

bool OsDeleteFile(const std::string& path) {
    std::error_code ec;
    // The remove call below would also delete an empty folder, so folders are refused first.
    if (fs::is_directory(FsPath(path), ec)) return Fail(kAccessDenied);
    if (IsReadOnlyFile(path)) return Fail(kAccessDenied);
    // remove returns false without an error when nothing was there; that case is reported as a
    // missing file.
    if (!fs::remove(FsPath(path), ec)) return Fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    return true;
}

bool OsFlushFile(const std::string& path) {
#if defined(_WIN32)
    // FlushFileBuffers needs a handle with write access. Sharing for reading only makes the open
    // fail while another writer has the file open.
    HANDLE h = CreateFileW(win::Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(static_cast<int>(GetLastError()));
    const bool ok = FlushFileBuffers(h) != 0;
    // Taken before CloseHandle, which may change the last error.
    const int code = ok ? 0 : static_cast<int>(GetLastError());
    CloseHandle(h);
    return ok ? true : Fail(code);
#else
    // fsync accepts a read-only descriptor, so write permission on the file is not needed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    const bool ok = ::fsync(fd) == 0;
    const int code = ok ? 0 : errno;
    ::close(fd);
    return ok ? true : Fail(code);
#endif
}

bool OsForceDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(FsPath(dir), ec);
    if (ec) return Fail(ec);
    // The folder test decides, since create_directories also returns false when the folder already
    // existed, which counts as success here.
    return fs::is_directory(FsPath(dir), ec) ? true : Fail(std::make_error_code(std::errc::not_a_directory));
}

bool OsRemoveDir(const std::string& dir) {
    std::error_code ec;
    // Keeps remove from deleting a plain file. A folder that still has entries is not removed, as
    // the call is not recursive.
    if (!fs::is_directory(FsPath(dir), ec)) return Fail(std::make_error_code(std::errc::not_a_directory));
    return fs::remove(FsPath(dir), ec) ? true : Fail(ec);
}

// Appends to out without clearing it, in the order the system gives; "." and ".." are not listed.
// If reading fails midway the result is false and the entries found so far stay in out.
bool ListDirectory(const std::string& dir, std::vector<DirEntry>& out) {
    std::error_code ec;
    fs::directory_iterator it(FsPath(dir), ec), end;
    if (ec) return Fail(ec);
    for (; it != end; it.increment(ec)) {
        // A separate code, so that an entry whose type cannot be read is listed as no directory
        // and does not disturb the loop's own error.
        std::error_code e2;
        out.push_back({Utf8Path(it->path().filename()), it->is_directory(e2)});
    }
    return ec ? Fail(ec) : true;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    // "*.*" means every name, as is usual on Windows; Match would demand a dot and reject
    // "README".
    if (mask == "*.*" || mask == "*") return true;
    return Match(name, mask);
}

}  // namespace lgx
