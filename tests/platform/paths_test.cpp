/*
 * Pins down the text rules for splitting and classifying paths, and the values read from the
 * process and its environment. The path functions are checked as pure text, mostly through tables,
 * with Windows and Posix rules chosen by an argument so that both run on one system. The last two
 * tests change state that the whole process shares, environment variables and the argument list,
 * and put it back before they end.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/process.h"

namespace lgx {
namespace {

// The extension runs from the last dot of the file name: a.b.c loses only .c and becomes a.b.old.
// An empty path yields the bare extension.
TEST(Paths, ChangeFileExtAppendsWhenTheNameHasNoExtension) {
    struct Case { const char* path; const char* ext; const char* expected; };
    const Case cases[] = {
        {"/opt/zrv/Ledgrix", ".ini", "/opt/zrv/Ledgrix.ini"},
        {"/opt/zrv/Ledgrix.exe", ".log", "/opt/zrv/Ledgrix.log"},
        {"/opt/z.rv/Ledgrix", ".new", "/opt/z.rv/Ledgrix.new"},  // a dot in the folder is not an extension
        {"a.b.c", ".old", "a.b.old"},
        {"", ".ini", ".ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.expected) << c.path;
}

TEST(Paths, NameParts) {
    // The folder part keeps its trailing slash, so folder and name join back without a separator.
    EXPECT_EQ(ExtractFilePath("/opt/zrv/Ledgrix"), "/opt/zrv/");
    EXPECT_EQ(ExtractFileName("/opt/zrv/Ledgrix.exe"), "Ledgrix.exe");
    EXPECT_EQ(ExtractFileBaseName("/opt/zrv/Ledgrix.exe"), "Ledgrix");
    EXPECT_EQ(ExtractFileBaseName("/opt/zrv/Ledgrix"), "Ledgrix");
    EXPECT_EQ(ExtractFileExt("/o.p/Ledgrix"), "");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
}

// In the Windows form a drive letter with a colon is enough, even without a backslash; a share or
// a leading slash does not count.
TEST(Paths, AbsolutePathInBothForms) {
    struct Case { const char* path; PathStyle style; bool absolute; };
    const Case cases[] = {
        {"D:\\Logs", PathStyle::Windows, true},  {"d:", PathStyle::Windows, true},
        {"Logs", PathStyle::Windows, false},     {"\\\\srv\\share", PathStyle::Windows, false},
        {"/var/log", PathStyle::Windows, false}, {"/var/log", PathStyle::Posix, true},
        {"Logs", PathStyle::Posix, false},       {"D:\\Logs", PathStyle::Posix, false},
        {"", PathStyle::Posix, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.path, c.style), c.absolute) << c.path;
}

// A name for an output file must stay in the output folder: a backslash is a
// folder part in both forms, because patterns travel between the systems.
TEST(Paths, FolderPartOfAnOutputName) {
    // Two dots count only as the whole name, so ..x.txt is a plain file name. A colon counts in
    // the Windows form alone, whether after a drive letter or before a stream name.
    struct Case { const char* name; PathStyle style; bool folder; };
    const Case cases[] = {
        {"x.txt", PathStyle::Posix, false},        {"x.txt", PathStyle::Windows, false},
        {"../x.txt", PathStyle::Posix, true},      {"..\\x.txt", PathStyle::Posix, true},
        {"a/x.txt", PathStyle::Windows, true},     {"..", PathStyle::Windows, true},
        {".", PathStyle::Posix, true},             {"..x.txt", PathStyle::Posix, false},
        {"C:x.txt", PathStyle::Windows, true},     {"x.txt:stream", PathStyle::Windows, true},
        {"C:x.txt", PathStyle::Posix, false},      {"", PathStyle::Windows, false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasFolderPart(c.name, c.style), c.folder) << c.name;
}

TEST(Paths, ExecutableAndWellKnownFolders) {
    // The name of the test binary itself: renaming that build target breaks this line.
    EXPECT_EQ(ExtractFileName(ExeFileName()), "test_platform");
    EXPECT_EQ(ExeDir(), ExtractFilePath(ExeFileName()));

    const char* saved = getenv("LEDGRIX_COMMON_DATA");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string savedValue = saved ? saved : "";
    setenv("LEDGRIX_COMMON_DATA", "/srv/data/", 1);
    EXPECT_EQ(CommonAppDataDir(), "/srv/data");
    unsetenv("LEDGRIX_COMMON_DATA");
    EXPECT_EQ(CommonAppDataDir(), "/var/lib");
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved) setenv("LEDGRIX_COMMON_DATA", savedValue.c_str(), 1);

    std::string savedTmp = GetEnvVar("TMPDIR");
    setenv("TMPDIR", "/x/tmp", 1);
    EXPECT_EQ(TempDir(), "/x/tmp");
    unsetenv("TMPDIR");
    EXPECT_EQ(TempDir(), "/tmp");
    if (!savedTmp.empty()) setenv("TMPDIR", savedTmp.c_str(), 1);
}

TEST(Process, ArgumentsAndCommandLine) {
    auto saved = ProcessArgs();
    SetProcessArgs({"/opt/Ledgrix", "/PATTERN:Схема 1", "-L", ""});
    // An argument with a space is quoted as a whole, and an empty one becomes a pair of quotes so
    // that it stays visible.
    EXPECT_EQ(ProcessCommandLine(), "/opt/Ledgrix \"/PATTERN:Схема 1\" -L \"\"");
    SetProcessArgs(saved);
    EXPECT_GT(ProcessId(), 0);
}

}  // namespace
}  // namespace lgx
