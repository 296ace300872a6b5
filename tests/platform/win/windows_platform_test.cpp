// The Windows side of the platform layer, on the real system calls: the
// version resource, Cyrillic paths through the wide API, the named mutex and
// process start across processes, stacks, system facts and the Firebird client.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "lgx_version.h"
#include "platform/exclusive_file.h"
#include "platform/files.h"
#include "platform/firebird_client.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/replacing_file.h"
#include "platform/stacktrace.h"
#include "platform/stale_temporaries.h"
#include "platform/sysinfo.h"
#include "platform/version_stamp.h"
#include "platform/win/temp_name.h"
#include "platform/win/wide_text.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

using win::Narrow;
using win::Widen;

// A child run of this test executable reports through this file.
constexpr const char* kChildReportVar = "LGX_WIN_CHILD_REPORT";
// With "restart" the child starts itself once more before reporting; with other values it reports
// at once.
constexpr const char* kChildModeVar = "LGX_WIN_CHILD_MODE";

// Polls 300 times at 100 ms, about 30 seconds, so a child that never reports fails the comparison
// instead of hanging the test. The extra pause after the file appears gives the child time to
// finish with it.
std::string ReadWhenPresent(const std::string& path) {
    for (int i = 0; i < 300; ++i) {
        if (FileExists(path)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return test::ReadFileText(path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "<no report>";
}

// Returns the numeric version and the text version from the resource, separated by a space, or an
// empty string when there is no resource. Without the text entry the result says so, which shows
// in the failed comparison.
std::string FileVersionResource(const std::string& exe) {
    const std::wstring w = Widen(exe);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(w.c_str(), &ignored);
    if (size == 0) return {};
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(w.c_str(), 0, size, data.data())) return {};
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    // info points into data and is not freed separately; it is valid only as long as data is.
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info) return {};
    wchar_t* text = nullptr;
    std::string fixed = std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
                        "." + std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
                        std::to_string(LOWORD(info->dwFileVersionLS));
    // The path names one language and code page block, so the text is found only if the resource
    // was built with that same block.
    if (!VerQueryValueW(data.data(), L"\\StringFileInfo\\041904B0\\FileVersion", reinterpret_cast<void**>(&text), &len))
        return "fixed " + fixed + ", no text";
    return fixed + " " + Narrow(text);
}

TEST(WindowsPlatform, VersionResourceMatchesTheStampTheUpdateReads) {
    // Using the stamp here makes the executable refer to it, so the linker has a reason to keep it
    // in the file that is searched below.
    volatile const char* keep = ProgramVersionStamp();
    (void)keep;
    const std::string exe = ExeFileName();
    // The version appears twice because the numeric and the text field must both match it.
    EXPECT_EQ(FileVersionResource(exe), std::string(LGX_VERSION_STRING) + " " + LGX_VERSION_STRING);
    EXPECT_EQ(ReadFileVersionStamp(exe), LGX_VERSION_STRING);
}

TEST(WindowsPlatform, WellKnownFoldersExist) {
    EXPECT_TRUE(DirectoryExists(CommonAppDataDir())) << CommonAppDataDir();
    EXPECT_TRUE(DirectoryExists(TempDir())) << TempDir();
    const std::string exeDir = ExeDir();
    ASSERT_FALSE(exeDir.empty());
    // Callers append file names to this folder directly, so the separator has to be there.
    EXPECT_EQ(exeDir.back(), '\\');
    EXPECT_TRUE(IsAbsolutePath(exeDir));
    EXPECT_TRUE(FileExists(ExeFileName()));
}

TEST(WindowsPlatform, CyrillicPathsReachTheDiskAsUnicode) {
    test::TempDir tmp;
    const std::string dir = tmp.dir() + "Папка Ёж\\Вложенная";
    ASSERT_TRUE(OsForceDirectories(dir)) << OsErrorText(LastOsErrorCode());
    const std::string file = dir + "\\Выгрузка январь.txt";
    {
        TReplacingFile f;
        // Six Cyrillic letters of two bytes each in UTF-8 make the 12 bytes.
        ASSERT_TRUE(f.Open(file) && f.Write("данные", 12) && f.Commit()) << OsErrorText(LastOsErrorCode());
    }
    // The wide API sees exactly these names.
    const std::wstring wide = L"\\Папка Ёж\\Вложенная\\Выгрузка январь.txt";
    // The folder ends with a separator and the wide text starts with one, so the last character is
    // cut off before they are joined.
    EXPECT_NE(GetFileAttributesW((Widen(tmp.dir()).substr(0, Widen(tmp.dir()).size() - 1) + wide).c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(FileExists(file));
    // Converting the path to wide text and back must give a name that still opens the same file.
    EXPECT_EQ(test::ReadFileText(Narrow(Widen(file))).size(), 12u);

    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir, entries));
    // One entry means that "." and ".." are left out and that the committed writer left no
    // temporary.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Выгрузка январь.txt");
    EXPECT_TRUE(MatchesMask(entries[0].name, "*.TXT"));  // the system's search ignores case
    EXPECT_TRUE(MatchesMask("data.dbf", "DATA.DB?"));
    EXPECT_FALSE(MatchesMask("data.dbf", "*.xls"));

    const std::string copy = dir + "\\Копия.txt";
    ASSERT_TRUE(OsCopyFile(file, copy)) << OsErrorText(LastOsErrorCode());
    const std::string moved = tmp.dir() + "Перенесён.txt";
    ASSERT_TRUE(OsMoveFile(copy, moved)) << OsErrorText(LastOsErrorCode());
    EXPECT_FALSE(FileExists(copy));
    EXPECT_TRUE(FileExists(moved));

    ExclusiveFile held = ExclusiveFile::CreateAlways(dir + "\\Таблица.dbf");
    held.WriteAt(0, "abc", 3);
    // While held is open, a second creation must fail instead of emptying the table.
    EXPECT_THROW(ExclusiveFile::CreateAlways(dir + "\\Таблица.dbf"), ExclusiveFileError);
}

TEST(WindowsPlatform, ReadOnlyAttributeProtectsTheFile) {
    test::TempDir tmp;
    const std::string file = tmp.Write("Только чтение.txt", "old");
    ASSERT_TRUE(SetReadOnlyFile(file, true));
    EXPECT_TRUE(IsReadOnlyFile(file));
    // Asks the system directly, so the two helpers are not merely checked against each other.
    EXPECT_TRUE(GetFileAttributesW(Widen(file).c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(OsDeleteFile(file));
    EXPECT_EQ(LastOsErrorCode(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(OsErrorText(LastOsErrorCode()).empty());
    TReplacingFile f;
    EXPECT_FALSE(f.Open(file));
    ASSERT_TRUE(SetReadOnlyFile(file, false));
    EXPECT_FALSE(IsReadOnlyFile(file));
    EXPECT_TRUE(OsDeleteFile(file));
}

TEST(WindowsPlatform, LeftTemporariesGoHeldOnesStay) {
    test::TempDir tmp;
    const std::string target = tmp.dir() + "Итог.txt";
    // Builds a name the way a writer would; the next line makes sure the clean-up recognises it,
    // as otherwise the file would stay for the wrong reason.
    const std::string left = win::FillTempTemplate(TempNameTemplate(target));
    ASSERT_TRUE(IsTempNameOf(ExtractFileName(left), target));
    // What a killed run leaves: a temporary of the target that nobody holds.
    ASSERT_TRUE(OsCopyFile(ExeFileName(), left));
    TReplacingFile writer;
    // Opening the writer is what removes the leftover; no separate clean-up call is made before
    // the check.
    ASSERT_TRUE(writer.Open(target));
    EXPECT_FALSE(FileExists(left));
    EXPECT_EQ(RemoveStaleTemporaries(target), 0);  // the open one is someone's
    EXPECT_TRUE(FileExists(writer.TempPath()));
    writer.Discard();
    EXPECT_FALSE(FileExists(writer.TempPath()));
}

TEST(WindowsPlatform, NamedMutexIsHeldOncePerName) {
    const std::string name = "Ledgrix_wintest_" + std::to_string(ProcessId());
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(name));
    // Windows lets the owning thread take a mutex again, so a plain wait would succeed here. The
    // lock has to refuse a second object even in the same thread.
    EXPECT_FALSE(second.Acquire(name));
    first.Release();
    EXPECT_TRUE(second.Acquire(name));
}

// The child side of the process tests: reports its arguments and whether the
// named mutex of the parent is free; in restart mode it first starts itself again.
TEST(WindowsChild, Report) {
    // In an ordinary run the variable is not set and the test skips itself.
    const std::string report = GetEnvVar(kChildReportVar);
    if (report.empty()) GTEST_SKIP() << "runs only as the child of the process tests";
    const std::string mode = GetEnvVar(kChildModeVar);
    // The marker file limits the restart to one: the first child creates it and starts a copy, and
    // the copy finds it and goes on to report. Without it the children would keep starting each
    // other.
    if (mode == "restart" && !FileExists(report + ".restarted")) {
        test::TempDir unused;
        std::FILE* marker = _wfopen(Widen(report + ".restarted").c_str(), L"wb");
        if (marker) std::fclose(marker);
        ASSERT_TRUE(RestartSelf());
        return;
    }
    InstanceLock lock;
    // The suffix comes from the parent, so both sides compete for the same name. This word is the
    // first line of the report, and the arguments follow one per line, without the program name.
    std::string text = lock.Acquire("Ledgrix" + GetEnvVar("LGX_WIN_CHILD_SUFFIX")) ? "free" : "held";
    for (size_t i = 1; i < ProcessArgs().size(); ++i) text += "\n" + ProcessArgs()[i];
    // The text is written under another name and then moved, so the polling parent does not see a
    // half-written report.
    std::string tmp = report + ".part";
    if (std::FILE* f = _wfopen(Widen(tmp).c_str(), L"wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    OsMoveFile(tmp, report);
}

TEST(WindowsPlatform, StartedProcessGetsItsArgumentsAndSeesTheMutex) {
    test::TempDir tmp;
    const std::string report = tmp.dir() + "отчёт.txt";
    const std::string suffix = "_wintest_" + std::to_string(ProcessId());
    // The child inherits the environment of this process, which is how the report path, mode and
    // suffix reach it.
    SetEnvironmentVariableW(Widen(kChildReportVar).c_str(), Widen(report).c_str());
    SetEnvironmentVariableW(L"LGX_WIN_CHILD_MODE", L"start");
    SetEnvironmentVariableW(L"LGX_WIN_CHILD_SUFFIX", Widen(suffix).c_str());
    InstanceLock held;
    // Stays held until the end of the test, so the child must report "held".
    ASSERT_TRUE(held.Acquire("Ledgrix" + suffix));
    // The filter limits the child to its own test. The rest are hard cases for quoting: a space,
    // an inner quote, a final backslash that could escape the closing quote, and an empty
    // argument, which accounts for the line break ending the expected text.
    const std::vector<std::string> args = {"--gtest_filter=WindowsChild.*", "с пробелом", "кавычка\"внутри",
                                           "конец\\", ""};
    ASSERT_TRUE(StartProcess(ExeFileName(), args)) << OsErrorText(LastOsErrorCode());
    EXPECT_EQ(ReadWhenPresent(report), "held\n--gtest_filter=WindowsChild.*\nс пробелом\nкавычка\"внутри\nконец\\\n");
    // Cleared so that the child test skips itself if it runs later in this process.
    SetEnvironmentVariableW(Widen(kChildReportVar).c_str(), nullptr);
}

TEST(WindowsPlatform, RestartRunsTheSameCommandLineAgain) {
    test::TempDir tmp;
    const std::string report = tmp.dir() + "restart.txt";
    SetEnvironmentVariableW(Widen(kChildReportVar).c_str(), Widen(report).c_str());
    SetEnvironmentVariableW(L"LGX_WIN_CHILD_MODE", L"restart");
    SetEnvironmentVariableW(L"LGX_WIN_CHILD_SUFFIX", L"_restart_unused");
    ASSERT_TRUE(StartProcess(ExeFileName(), {"--gtest_filter=WindowsChild.*", "Аргумент Один"}));
    // The report comes from the restarted copy, so the arguments have passed through two process
    // starts. Nobody holds a mutex with this suffix, hence "free".
    EXPECT_EQ(ReadWhenPresent(report), "free\n--gtest_filter=WindowsChild.*\nАргумент Один");
    // The marker proves that the first child went through the restart.
    EXPECT_TRUE(FileExists(report + ".restarted"));
    SetEnvironmentVariableW(Widen(kChildReportVar).c_str(), nullptr);
}

TEST(WindowsPlatform, StacksNameTheModule) {
    const auto stack = CaptureStack();
    ASSERT_FALSE(stack.empty());
    // An address is described as the module name and an offset, and the innermost frame must lie
    // in the test executable.
    EXPECT_NE(DescribeCodeAddress(stack.front()).find(".exe+0x"), std::string::npos)
        << DescribeCodeAddress(stack.front());
    EnableThrowStackCapture(true);
    try {
        throw std::runtime_error("x");
    } catch (const std::runtime_error& e) {
        // The stack is looked up by the address of the exception object. Catching by reference
        // matters, since a copy would have another address.
        EXPECT_FALSE(ThrownStack(&e).empty());
    }
    // Capture is a process-wide switch, so it is turned off again for the tests that follow.
    EnableThrowStackCapture(false);
    EXPECT_EQ(DemangleTypeName(typeid(std::runtime_error).name()), "std::runtime_error");
}

TEST(WindowsPlatform, SystemInformation) {
    // Inside this namespace the name means the platform layer's function, which returns a
    // structure, not the Win32 call that fills one through a pointer.
    const SystemInfo s = GetSystemInfo();
    EXPECT_EQ(s.osName, "Windows");
    EXPECT_GT(s.majorVersion, 0);
    EXPECT_GT(s.totalMemoryMB, 0);
    EXPECT_FALSE(s.hostName.empty());
    const auto modules = GetLoadedModules();
    bool exe = false, ntdll = false;
    for (const auto& m : modules) {
        // The path must equal ExeFileName() exactly, so both functions have to spell it the same
        // way.
        exe = exe || m.path == ExeFileName();
        ntdll = ntdll || m.path.find("ntdll.dll") != std::string::npos;
    }
    EXPECT_TRUE(exe);
    EXPECT_TRUE(ntdll);
}

TEST(WindowsPlatform, MissingFirebirdClientIsNamed) {
    // The failure can be provoked only where no client is loaded yet or lies beside the
    // executable; elsewhere the test is skipped.
    if (GetModuleHandleW(L"fbclient.dll") || FileExists(ExeDir() + "fbclient.dll"))
        GTEST_SKIP() << "a Firebird client is installed here";
    try {
        FirebirdClient();
        ADD_FAILURE() << "a client was loaded";
    } catch (const std::runtime_error& e) {
        // The message has to name the library, so that a user can tell which file is missing.
        EXPECT_NE(std::string(e.what()).find("fbclient.dll"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lgx
