// Shared helpers: file operations that raise Russian messages, folder and file
// version helpers, the command-line switch lookup and string helpers over
// character sets.
//
// Character sets hold 8-bit codes (0..255). Text is UTF-8 and the string helpers
// work on its characters (code points): a character is a member when its code
// point is below 256 and that bit is set, so Cyrillic letters are never members
// and multi-byte characters are never split. A bad UTF-8 sequence is one
// character (platform/utf8.h) and a member of no set.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/staged_file_set.h"
#include "platform/utf8.h"

namespace lgx {

// --- file and folder operations ---

// "<system text> [<code>]" for the last failed operating-system operation.
std::string LastErrorMessage();
void CopyFileExcept(const std::string& src, const std::string& dst);
void MoveFileExcept(const std::string& src, const std::string& dst);
void DeleteFileExcept(const std::string& fileName);
void ForceDirEx(const std::string& dir);

// --- sets of files put in place together (platform/staged_file_set.h) ---

// How the error of a set that replaced no file ends.
inline constexpr std::string_view kSetNotReplaced = ". Файлы папки выгрузки не заменены, прежние оставлены как были";
// Copies a complete file into the set as dst; a failure raises the copy error
// ending with kSetNotReplaced.
void StageCopyExcept(TStagedFileSet& set, const std::string& src, const std::string& dst);
// Puts every file of the set in place; a failure raises an error naming the
// file, the reason and the files already replaced (or kSetNotReplaced).
void CommitAllExcept(TStagedFileSet& set);

// Empty stays empty; a path ending in the separator stays; a bare drive letter
// becomes its root (Windows form); anything else gets the separator appended.
std::string NormalDir(std::string_view dir, PathStyle style = kNativePathStyle);

// Deletes every file of the folder and every subfolder with its content;
// removes the folder itself when removeDir. Failures (such as read-only
// files) are skipped.
void ClearDir(const std::string& dir, bool removeDir);

// Appends the names (without folder) of the files in the folder that match
// the mask, in ascending name order, skipping folders and names already in the
// list (compared ignoring case). A missing folder adds nothing.
void CreateFileList(const std::string& dir, std::string_view mask, std::vector<std::string>& list);

// "major.minor.release.build" from the file's version stamp; empty without one.
std::string GetFileVersion(const std::string& fileName);
// Four dot-separated words (empty words between dots not counted) packed into
// 16-bit fields from the highest; any other text gives 0.
int64_t FileVersion2Int(std::string_view version);

// Raises "Неверное имя файла выгрузки "<name>": ожидается имя файла без папки
// (<source>)" when the name has a folder part (HasFolderPart); source names
// where it came from.
void CheckBareFileName(std::string_view name, std::string_view source);

// Position (1 = first argument after the program name) of the first argument
// that starts the password: "-" or "/" and "pass" (letter case ignored), alone
// or with its value attached after ":" or "=". 0 when absent. On purpose the
// attached forms count too, because "/PASS:secret" would otherwise reach the
// log and the run report in the clear.
int FindPassSwitchN(const std::vector<std::string>& args);

// Position (1 = first argument after the program name) of the first argument
// "-" or "/" followed by the switch (letter case ignored); 0 when absent.
int FindCmdLineSwitchN(std::string_view sw);
int FindCmdLineSwitchN(std::string_view sw, const std::vector<std::string>& args);

// --- strings ---

using TCharSet = std::bitset<256>;
TCharSet MakeCharSet(std::string_view asciiChars);
TCharSet CharRange(unsigned char first, unsigned char last);

std::string ReplaceChars(std::string_view s, const TCharSet& chars, char32_t newChar);
std::string DeleteChars(std::string_view s, const TCharSet& chars);
// True when every character of S occurs in Allowed (true for an empty S).
bool ValidChars(std::string_view s, std::string_view allowed);
// S + Sep when S is not empty, otherwise empty.
std::string AddComma(std::string_view s, std::string_view sep);
// The first non-empty text, empty when all are empty.
std::string CoalesceStr(std::initializer_list<std::string_view> values);

// The UTF-8 bytes of one character (decoding is platform/utf8.h).
std::string Utf8Encode(char32_t c);

}  // namespace lgx
