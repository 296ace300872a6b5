/*
 * Drives the process-wide logger through its static calls and checks the files it leaves, its
 * console output and the text blocks it builds. The fixture points the common data folder at a
 * temporary one, fixes the clock and replaces the process arguments, then puts all of it back. A
 * test sets ExeSuffix, LogRootDir or the arguments first, calls Init and only then logs; to try
 * another setup it calls Reset and starts again. The password test works on plain strings and
 * needs no fixture.
 */
#include "infra/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "infra/errors.h"
#include "lgx_version.h"
#include "platform/files.h"
#include "platform/line_end.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

// A logger writing under a temporary common data folder, with a fixed clock.
class LoggerTest : public ::testing::Test {
protected:
    // The arguments are cut down to the program name so that switches given to the test run cannot
    // change the logger's behaviour. Everything replaced here is global to the process and has to
    // be restored in TearDown.
    void SetUp() override {
        savedArgs_ = ProcessArgs();
        SetProcessArgs({ExeFileName()});
        const char* old = getenv("LEDGRIX_COMMON_DATA");
        // Copied at once, because the pointer from getenv may no longer hold after the setenv
        // below.
        if (old) savedCommon_ = old;
        setenv("LEDGRIX_COMMON_DATA", tmp_.path().string().c_str(), 1);
        ExeSuffix.clear();
        LogRootDir.clear();
        TLogger::Reset();
        // The function reads now_ at each call, so a test moves time simply by assigning to it. It
        // captures the fixture, and Reset does not remove it: tests that call Reset again still
        // get the fixed time.
        TLogger::SetClock([this] { return now_; });
    }
    void TearDown() override {
        TLogger::Reset();
        // Cleared separately from Reset, as the clock would otherwise point into a destroyed
        // fixture.
        TLogger::SetClock(nullptr);
        ExeSuffix.clear();
        LogRootDir.clear();
        // An empty saved value is taken to mean that the variable was not set.
        if (savedCommon_.empty())
            unsetenv("LEDGRIX_COMMON_DATA");
        else
            setenv("LEDGRIX_COMMON_DATA", savedCommon_.c_str(), 1);
        SetProcessArgs(savedArgs_);
    }
    // Uses ExeSuffix as it is at the time of the call, so a test that sets a suffix must do so
    // before asking for the folder.
    std::string DefaultLogDir() const { return Native(tmp_ / ("ZRV/test_infra" + ExeSuffix + "/Log/")); }
    // A path written with "/" in the system's own separators.
    static std::string Native(std::string path) {
        std::replace(path.begin(), path.end(), '/', kPathDelim);
        return path;
    }
    // Text written with "\n" in the log's line ends.
    static std::string LogLines(const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\n' ? std::string(kLineEnd) : std::string(1, c);
        return out;
    }
    std::vector<std::string> LogFiles(const std::string& dir) const {
        std::vector<std::string> names;
        // Directory order is not defined, hence the sort below. The iterator throws if the folder
        // does not exist, so call this only after something has been logged or written there.
        for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir tmp_;
    // The single-digit month, hour, minute and second show the zero padding: 17.05.2024 09:05:03
    // in lines, 2024_05 in file names.
    LocalTimeParts now_{2024, 5, 17, 9, 5, 3};
    std::string savedCommon_;
    std::vector<std::string> savedArgs_;
};

TEST_F(LoggerTest, WritesStartAndFinishBlocksIntoTheMonthlyFile) {
    // The suffix goes into the folder name, test_infra2, but not into the file name, which stays
    // test_infra_2024_05.log.
    ExeSuffix = "2";
    TLogger::Init(3, false);
    TLogger::LogAppStart(true);
    TLogger::LogStrTime("Шаг 1");
    TLogger::LogAppFinish(true);
    TLogger::LogAppFinish(false);  // only once
    std::string file = DefaultLogDir() + "test_infra_2024_05.log";
    EXPECT_EQ(TLogger::GetLogFile(), file);
    std::string pid = std::to_string(ProcessId());
    // The whole file is compared, so the second LogAppFinish must leave no trace: one "finished
    // successful" line and one closing double line.
    std::string expected = TLogger::DoubleLine() + "\n" + "17.05.2024 09:05:03 process " + pid + " started\n" +
                           "Command line: " + ProcessCommandLine() + "\n" + "File version: " LGX_VERSION_STRING "\n" +
                           TLogger::SingleLine() + "\n" + "17.05.2024 09:05:03 Шаг 1\n" + TLogger::SingleLine() +
                           "\n" + "17.05.2024 09:05:03 process " + pid + " finished successful\n" +
                           TLogger::DoubleLine() + "\n\n\n";
    EXPECT_EQ(test::ReadFileText(file), LogLines(expected));
}

TEST_F(LoggerTest, NothingIsWrittenBeforeInit) {
    TLogger::LogStrTime("x");
    TLogger::LogAppStart(true);
    // Not even the folder may be created before Init.
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "ZRV"));
}

TEST_F(LoggerTest, KeepsTheNewestFilesMatchingTheMask) {
    std::string dir = DefaultLogDir();
    for (const char* n : {"test_infra_2024_01.log", "test_infra_2024_02.log", "test_infra_2024_03.log",
                          "test_infra_2024_04.log", "test_infra_2024_05.log", "other_2023_01.log",
                          "test_infra_old.log"})
        tmp_.Write("ZRV/test_infra/Log/" + std::string(n), "old\n");
    // With a limit of 3, five file names match the dated mask, so January and February go.
    // "test_infra_old.log" and the other program's log do not match and are neither counted nor
    // deleted.
    TLogger::Init(3, false);
    TLogger::LogStr("line");
    EXPECT_EQ(LogFiles(dir), (std::vector<std::string>{"other_2023_01.log", "test_infra_2024_03.log",
                                                       "test_infra_2024_04.log", "test_infra_2024_05.log",
                                                       "test_infra_old.log"}));
    // The current month's file already existed and is appended to; its old bare "\n" is kept while
    // the new line gets the system's line end.
    EXPECT_EQ(test::ReadFileText(dir + "test_infra_2024_05.log"), "old\nline" + LogLines("\n"));
}

TEST_F(LoggerTest, DayModeStartsANewFileEachDay) {
    // The second argument puts the day into the file name. With a limit of 1 two files are still
    // expected at the end: the 17th is gone, the 18th stays beside the new 19th, so the limit does
    // not cap the total right after a change of day.
    TLogger::Init(1, true);
    TLogger::LogStr("a");
    now_ = {2024, 5, 18, 0, 0, 1};
    TLogger::LogStr("b");
    now_ = {2024, 5, 19, 0, 0, 1};
    TLogger::LogStr("c");
    EXPECT_EQ(LogFiles(DefaultLogDir()),
              (std::vector<std::string>{"test_infra_2024_05_18.log", "test_infra_2024_05_19.log"}));
}

TEST_F(LoggerTest, UsableLogRootTakesTheLog) {
    // The test does not create this folder, so a root that does not exist yet also counts as
    // usable.
    LogRootDir = tmp_ / "root";
    ExeSuffix = "2";
    TLogger::Init(3, false);
    TLogger::LogStr("x");
    EXPECT_EQ(TLogger::GetLogFile(), Native(tmp_ / "root/ZRV/test_infra2/Log/test_infra_2024_05.log"));
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "root/test"));  // the write test cleans up
}

TEST_F(LoggerTest, UnusableLogRootFallsBackSilently) {
    std::string blocker = tmp_.Write("file", "");
    // One root is a relative path, the other lies beneath a regular file, where no folder can be
    // made.
    for (std::string root : {std::string("Logs"), blocker + "/sub"}) {
        TLogger::Reset();
        // Set again in each pass, since the logger empties LogRootDir when it rejects the root, as
        // checked below.
        LogRootDir = root;
        TLogger::Init(3, false);
        TLogger::LogStr("x");
        EXPECT_EQ(TLogger::GetLogFile(), DefaultLogDir() + "test_infra_2024_05.log") << root;
        EXPECT_EQ(LogRootDir, "") << root;
    }
    // A "test" file that cannot be deleted makes the root unusable too.
    tmp_.Write("ro/test", "");
    SetReadOnlyFile(tmp_ / "ro/test", true);
    TLogger::Reset();
    LogRootDir = tmp_ / "ro";
    // Asked without calling Init, so choosing the folder, including the write test on the root,
    // does not depend on it.
    EXPECT_EQ(TLogger::GetLogDir(), DefaultLogDir());
}

TEST_F(LoggerTest, UnwritableLogFolderLosesLinesWithoutRaising) {
    // A regular file takes the name ZRV, so the log folder cannot be made beneath it. Start, line
    // and finish must each swallow that failure by themselves.
    std::string blocker = tmp_.Write("ZRV", "a file where the folder should be");
    TLogger::Init(3, false);
    EXPECT_NO_THROW(TLogger::LogAppStart(true));
    EXPECT_NO_THROW(TLogger::LogStrTime("x"));
    EXPECT_NO_THROW(TLogger::LogAppFinish(true));
}

TEST_F(LoggerTest, SwitchesForConsoleAndVerboseLines) {
    struct Case { const char* arg; bool console; bool verbose; };
    // A switch needs "/" or "-" in front, ignores letter case and must match as a whole:
    // "/log_console1" and a bare "log_console" do nothing.
    const Case cases[] = {{"/LOG_CONSOLE", true, false}, {"-log_console", true, false},
                          {"/log_console1", false, false}, {"log_console", false, false},
                          {"-Log_Verbose", false, true}};
    for (const auto& c : cases) {
        TLogger::Reset();
        // Set between Reset and Init so that each pass is judged by its own switches. "/X" comes
        // first to show that the position does not matter.
        SetProcessArgs({ExeFileName(), "/X", c.arg});
        TLogger::Init(3, false);
        EXPECT_EQ(TLogger::LogConsole(), c.console) << c.arg;
        EXPECT_EQ(TLogger::Verbose(), c.verbose) << c.arg;
        testing::internal::CaptureStdout();
        TLogger::LogStrTime("echo");
        // Reaches the file only in the "-Log_Verbose" pass. The console switch is off there, so
        // nothing is expected on standard output.
        TLogger::VerbLogStrTimeFmt("verbose %d", 7);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.console ? "17.05.2024 09:05:03 echo\n" : "") << c.arg;
    }
    // Reset does not start a new file: the five passes add to the same one.
    std::string text = test::ReadFileText(DefaultLogDir() + "test_infra_2024_05.log");
    EXPECT_NE(text.find("17.05.2024 09:05:03 verbose 7"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);  // 5 echo lines and one verbose line
}

TEST(LoggerHideCmdPass, LeavesOutTheSwitchAndEverythingAfterIt) {
    struct Case { std::vector<std::string> args; const char* expected; };
    // With the switch present the line is rebuilt from the quoted program path and the arguments
    // before the switch, so in the first case "/T:1" is lost along with the password. Without it
    // the given text "CMD" comes back unchanged.
    const Case cases[] = {
        {{"Ledgrix", "/DEPS:1", "/PASS", "secret", "/T:1"}, "\"/opt/Ledgrix\" /DEPS:1"},
        {{"Ledgrix", "-pass", "secret"}, "\"/opt/Ledgrix\""},
        {{"Ledgrix", "/T:1", "/PASS:secret"}, "\"/opt/Ledgrix\" /T:1"},  // the value attached
        {{"Ledgrix", "-pass=secret", "/T:1"}, "\"/opt/Ledgrix\""},
        {{"Ledgrix", "/password", "x"}, "CMD"},  // not the switch
        {{"Ledgrix", "/passx"}, "CMD"},
        {{"Ledgrix", "pass", "x"}, "CMD"},
        {{"Ledgrix"}, "CMD"},
    };
    for (const auto& c : cases) EXPECT_EQ(TLogger::HideCmdPass("CMD", c.args, "/opt/Ledgrix"), c.expected);
}

// Carries a server error number, which adds the "IB Error number" line to the exception block.
// Being in the unnamed namespace, it also shows how such a class name is printed.
class ServerError : public ELgxError {
public:
    ServerError() : ELgxError("lock conflict") {}
    std::optional<int64_t> ServerErrorNumber() const override { return 335544345; }
};

// Kept out of line so that the throw happens in a stack frame of its own.
[[gnu::noinline]] void RaiseDeep() { throw ELgxError("Ошибка подготовки запроса : нет таблицы"); }

TEST_F(LoggerTest, ExceptionBlockShowsClassMessageAddressAndStack) {
    TLogger::Init(3, false);
    try {
        RaiseDeep();
    } catch (const std::exception& e) {
        TLogger::LogExcept(e, "", true);
    }
    try {
        throw ServerError();
    } catch (const std::exception& e) {
        // The second argument appears as the "Context:" line.
        TLogger::LogExcept(e, "контекст", false);
    }
    try {
        // An exception from the standard library, to show that the block does not need the
        // program's own class.
        std::vector<int> v;
        (void)v.at(3);
    } catch (const std::exception& e) {
        TLogger::LogExcept(e, "", true);
    }
    std::string text;  // with "\n" line ends on every system
    for (char c : test::ReadFileText(DefaultLogDir() + "test_infra_2024_05.log"))
        if (c != '\r') text += c;
    // Only fragments are compared, since addresses and frames differ between builds. The expected
    // names also fix how a class is shown: "lgx::" is left out, while "std::" is kept.
    for (const char* expected :
         {"\n17.05.2024 09:05:03\nException class: ELgxError\n"
          "Exception message: Ошибка подготовки запроса : нет таблицы\nException address: ",
          "\nException stack:\n[", "\nAll visible forms:\n" "------",
          "Exception class: (anonymous namespace)::ServerError\nException message: lock conflict\n"
          "IB Error number: 335544345\nException address: ",
          "\nContext: контекст\n", "Exception class: std::out_of_range"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n---\n" << text;
    EXPECT_TRUE(text.find("test_infra+0x") != std::string::npos || text.find("test_infra.exe+0x") != std::string::npos)
        << "frames name their module and offset";
}

TEST_F(LoggerTest, SilentExceptionsAreNotLogged) {
    TLogger::Init(3, false);
    // Three kinds are silent: EAbort, EUserError and an ELgxError with an empty message.
    EXPECT_FALSE(TLogger::IsLogExcept(EAbort()));
    EXPECT_FALSE(TLogger::IsLogExcept(EUserError("показать")));
    EXPECT_FALSE(TLogger::IsLogExcept(ELgxError("")));
    EXPECT_TRUE(TLogger::IsLogExcept(std::runtime_error("x")));
    TLogger::LogExcept(EAbort(), "", true);
    TLogger::LogExcept(ELgxError(""), "", true);
    // No file at all, which also shows that Init alone does not create one.
    EXPECT_FALSE(std::filesystem::exists(DefaultLogDir() + "test_infra_2024_05.log"));
}

TEST_F(LoggerTest, SystemBlock) {
    std::vector<std::string> lines;
    TLogger::GetSysInfo(lines, true);
    // Stops the test here if the block is too short, because the lines below are read by fixed
    // index.
    ASSERT_GE(lines.size(), 9u);
    const std::string system = kPathDelim == '\\' ? "Windows " : "Linux ";
    EXPECT_EQ(lines[1].rfind("System   : " + system, 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Processor: ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Memory: ", 0), 0u);
    // No display on a server: 0x0 pixels, 0 bpp.
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("Display  : [0-9]+x[0-9]+ pixels, [0-9]+ bpp"))) << lines[4];
    EXPECT_EQ(lines[6], "List of loaded modules:");
    // The module list starts right after its heading at index 6; its order is not relied on.
    EXPECT_TRUE(std::any_of(lines.begin() + 7, lines.end(),
                            [](const std::string& l) { return l.find("test_infra") != std::string::npos; }))
        << "the test program is among the loaded modules";
}

}  // namespace
}  // namespace lgx
