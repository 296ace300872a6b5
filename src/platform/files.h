// File and folder operations of the operating system. Each returns false on
// failure and records the error, which LastOsErrorCode / OsErrorText report
// (like Windows' GetLastError).
//
// A file is read-only when nobody may write it (Linux: no write permission bit
// set; Windows: the read-only attribute). As on Windows, a read-only file is not
// deleted or replaced by these operations, even when the user could.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lgx {

// The error of the last failed operation of this thread, and its text.
int LastOsErrorCode();
std::string OsErrorText(int code);
void SetLastOsError(int code);
// Records the system's own code of a portable error (EACCES or
// ERROR_ACCESS_DENIED for std::errc::permission_denied).
void SetLastOsError(std::errc error);

// Opens a file as std::fopen does, the name taken as UTF-8 on every system;
// a failure is recorded for LastOsErrorCode.
std::FILE* OsOpenFile(const std::string& path, const char* mode);

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);
bool IsReadOnlyFile(const std::string& path);
bool SetReadOnlyFile(const std::string& path, bool readOnly);

// Copies src over dst (an existing dst is replaced).
bool OsCopyFile(const std::string& src, const std::string& dst);
// Renames src to dst, replacing dst; across file systems copies and deletes.
bool OsMoveFile(const std::string& src, const std::string& dst);
bool OsDeleteFile(const std::string& path);
// Writes what the system still holds of a closed file to the disk, for a file
// another layer wrote (the structured storage of a .xls on Windows) before it
// is renamed into place.
bool OsFlushFile(const std::string& path);
// Creates the folder and every missing parent.
bool OsForceDirectories(const std::string& dir);
// Removes an empty folder.
bool OsRemoveDir(const std::string& dir);

struct DirEntry {
    std::string name;  // without folder
    bool isDir = false;
};
// The entries of a folder without "." and "..", in the order the system gives.
bool ListDirectory(const std::string& dir, std::vector<DirEntry>& out);

// Wildcard match of a file name as the system's file search does it: "*" any
// run of characters, "?" one character; "*.*" matches every name. Linux
// compares letters exactly, Windows ignores their case.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace lgx
