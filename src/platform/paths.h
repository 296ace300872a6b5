// Path conventions of the operating system: the folder separator, absolute
// paths, the executable's name and the well-known folders.
//
// Linux: the separator is "/", an absolute path starts with "/", the common
// application-data folder is $LEDGRIX_COMMON_DATA or /var/lib and the temporary
// folder $TMPDIR or /tmp. Windows: "\", a drive letter with ":", the all-users
// program data folder and the system's temporary folder.
#pragma once

#include <string>
#include <string_view>

namespace lgx {

#if defined(_WIN32)
inline constexpr char kPathDelim = '\\';
inline constexpr std::string_view kExeExtension = ".exe";
#else
inline constexpr char kPathDelim = '/';
inline constexpr std::string_view kExeExtension = "";
#endif

// The two path forms. The program uses the native one; the other exists so
// that the rules of both can be checked on either system.
enum class PathStyle { Windows, Posix };
#if defined(_WIN32)
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif
constexpr char PathDelimOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

// Whether the path is absolute (Windows: it starts with a drive letter and
// ":"; Linux: it starts with "/").
bool IsAbsolutePath(std::string_view path, PathStyle style = kNativePathStyle);

// Whether the text is a bare drive name that NormalDir completes to a root
// (Windows: one letter A-Z/a-z; Linux: never).
bool IsBareDriveLetter(std::string_view path, PathStyle style = kNativePathStyle);

// Whether a name given for an output file has a folder part: a separator of
// either system, or the name "." or ".."; in the Windows form also a ":", which
// names a drive ("C:x.txt" is x.txt in drive C's current folder) or a stream.
// Such a name joined to the output folder would write elsewhere ("../../x.txt").
bool HasFolderPart(std::string_view name, PathStyle style = kNativePathStyle);

// The folder part including the final separator ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// The name after the last separator.
std::string ExtractFileName(std::string_view path);
// The extension of the name, with its dot ("" when the name has none).
std::string ExtractFileExt(std::string_view path);
// The path with the name's extension replaced by ext (which starts with a
// dot); a name without extension gets ext appended: Ledgrix -> Ledgrix.ini.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// The name without folder and extension.
std::string ExtractFileBaseName(std::string_view path);
// The path with a final separator.
std::string IncludeTrailingPathDelimiter(std::string_view path);

// The running executable's folder, with a final separator.
std::string ExeDir();

// An environment variable; empty when unset.
std::string GetEnvVar(const char* name);

// The common application-data folder, without a final separator.
std::string CommonAppDataDir();
// The temporary folder, without a final separator.
std::string TempDir();
// The user's own folder for state that outlives a run (Linux: $XDG_STATE_HOME
// when absolute, else ~/.local/state; Windows: the local application-data
// folder), without a final separator; empty when there is none.
std::string UserStateDir();

}  // namespace lgx
