// Runs the built executable as a process, the way the scheduler starts it.
#include "app/entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "infra/logger.h"
#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;

// Starts the program as a child process from a temporary folder and checks what shows from
// outside: exit code, console text, logs and the instance lock. SetUp copies the program under
// app/, a test may write settings beside it, Run starts it through the shell and leaves its output
// in out_, and the log helpers read what it left below data/. A run that fails still returns 0, so
// failure is told from the log text.
class EntryProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string built = std::string(LGX_BINARY_DIR) + "/Ledgrix";
        if (!fs::exists(built))
            GTEST_SKIP() << "no " << built << " to start: build the Ledgrix target first (the Windows build runs "
                            "these process tests on Linux only)";
        fs::create_directories(tmp_ / "app");
        fs::create_directories(tmp_ / "tmp");
        exe_ = tmp_ / "app/Ledgrix";
        fs::copy_file(built, exe_);
    }

    // Runs the executable with the given arguments and standard input; returns
    // the exit code and fills out_ with standard output and error.
    int Run(const std::string& args, const std::string& input = "") {
        // The input goes through a file: with empty text the program meets the end of input at
        // once instead of waiting for a key on the console.
        std::string in = tmp_.Write("stdin.txt", input);
        // args goes into the shell line as it is, so callers quote what the shell would expand,
        // such as '/?'. Both folders in the environment point into the temporary directory, which
        // keeps the machine's own data out of the run.
        std::string cmd = "cd '" + tmp_.dir() + "' && LEDGRIX_COMMON_DATA='" + (tmp_ / "data") + "' TMPDIR='" +
                          (tmp_ / "tmp") + "' '" + exe_ + "' " + args + " < '" + in + "' > out.txt 2>&1";
        int status = std::system(cmd.c_str());
        out_ = test::ReadFileText(tmp_ / "out.txt");
        // system() returns a wait status and not the exit code; -1 stands for a shell that did not
        // end by a normal exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string LogDir(const std::string& suffix = "") const {
        // The suffix follows the program name: "7" gives data/ZRV/Ledgrix7/Log/. The closing slash
        // lets callers append a file name directly.
        return tmp_ / ("data/ZRV/Ledgrix" + suffix + "/Log/");
    }
    std::vector<std::string> LogFiles(const std::string& dir) const {
        std::vector<std::string> names;
        // With the error code a missing folder yields an empty list instead of an exception.
        std::error_code ec;
        // The run report beside the logs is no log.
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".log") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string OnlyLogText(const std::string& dir) const {
        auto files = LogFiles(dir);
        return files.size() == 1 ? test::ReadFileText(dir + files[0]) : std::string();
    }

    test::TempDir tmp_;
    std::string exe_;
    std::string out_;
};

TEST_F(EntryProcessTest, HelpPrintsThe32LinesAndReturnsAtEndOfInput) {
    for (const char* args : {"'/?'", "'/?' /DEPS:1 extra"}) {
        EXPECT_EQ(Run(args), 0) << args;
        std::istringstream lines(out_);
        std::vector<std::string> got;
        for (std::string l; std::getline(lines, l);) got.push_back(l);
        ASSERT_EQ(got.size(), 32u) << out_;
        EXPECT_EQ(got[0], "*Модуль выгрузки данных из ПО \"Велтарика\" в бухгалтерское ПО на основе схем * 2017 г.*");
        EXPECT_EQ(got[3], "  Результаты работы протоколируются в файле " + exe_ + ".log");
        EXPECT_EQ(got[6], "  " + exe_ + ".ini, так и параметры из коммандной строки.");
        EXPECT_EQ(got[28], "  </FNAME:OUT_FILENAME> имя файла для выгрузки данных, если пусто, то берется из схемы");
        EXPECT_EQ(got[31], "Для выхода нажмите клавишу <Enter>");
        EXPECT_FALSE(fs::exists(LogDir())) << "help starts no log";
    }
    EXPECT_EQ(Run("'/?'", "\n"), 0);  // Enter ends the wait as well
}

TEST(Entry, HelpLinesAreTheFixedText) {
    auto lines = HelpLines();
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[9], "  Ledgrix -L  <Имя файла схемы>");
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[30], "");
}

TEST_F(EntryProcessTest, RunWritesStartAndFinishBlocksAndKeepsTheNewestThree) {
    tmp_.Write("app/ZrvDB.ini", "[Exe]\r\nExeSuffix=7\r\n[Log]\r\nLogRootDir=relative\r\n");
    std::string dir = LogDir("7");
    for (const char* n : {"Ledgrix_2000_01.log", "Ledgrix_2000_02.log", "Ledgrix_2000_03.log",
                          "Ledgrix_2000_04.log"})
        tmp_.Write("data/ZRV/Ledgrix7/Log/" + std::string(n), "");
    // Help needs /? as the first argument: -? and a /? after /DEPS:1 start an ordinary run, which
    // prints nothing.
    for (const char* args : {"", "'-?'", "/DEPS:1 '/?'", "/DEPS:1 /PASS secret"}) {
        EXPECT_EQ(Run(args), 0) << args;
        EXPECT_EQ(out_, "") << args;
    }
    auto files = LogFiles(dir);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], "Ledgrix_2000_03.log");  // two oldest removed, then the current file made
    // The current log sorts after the names of 2000, so it is the third; the four runs share it,
    // hence the counts of 4 below.
    std::string text = test::ReadFileText(dir + files[2]);
    // Every run has its start and finish block; without a database path in
    // "ZrvDB.ini" the run itself ends by error.
    auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" started\n"), 4);
    EXPECT_EQ(count(" finished by error\n"), 4);
    EXPECT_EQ(count("не найден путь к базе данных."), 4);
    // This line can come from the fourth run alone: the third has /? after /DEPS:1, and the fourth
    // loses /PASS and its value before the command line is logged.
    EXPECT_NE(text.find("Command line: \"" + exe_ + "\" /DEPS:1\n"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find("File version: 1."), std::string::npos);
}

TEST_F(EntryProcessTest, LogConsoleEchoesTheBlocks) {
    EXPECT_EQ(Run("/LOG_CONSOLE"), 0);
    EXPECT_EQ(out_, OnlyLogText(LogDir()));
    // OnlyLogText may return an empty text, and two empty texts would compare equal; this line
    // proves that a block was really written.
    EXPECT_NE(out_.find(" process "), std::string::npos);
}

TEST_F(EntryProcessTest, SecondInstanceEndsSilently) {
    tmp_.Write("app/ZrvDB.ini", "[Exe]\nExeSuffix=B\n");
    // The holder has another temporary folder than the runs: the lock is the
    // installation's all the same.
    auto setEnv = [](const char* name, const std::string& value) {
        // Copied before setenv, which may invalidate the pointer getenv returned. An unset
        // variable and an empty one both come back as empty, and restore then unsets the variable.
        std::string saved = getenv(name) ? getenv(name) : "";
        setenv(name, value.c_str(), 1);
        return saved;
    };
    auto restore = [](const char* name, const std::string& saved) {
        if (saved.empty())
            unsetenv(name);
        else
            setenv(name, saved.c_str(), 1);
    };
    fs::create_directories(tmp_ / "holder-tmp");
    const std::string savedTmp = setEnv("TMPDIR", tmp_ / "holder-tmp");
    const std::string savedData = setEnv("LEDGRIX_COMMON_DATA", tmp_ / "data");
    InstanceLock first;
    ASSERT_TRUE(first.Acquire("LedgrixB"));
    restore("TMPDIR", savedTmp);
    restore("LEDGRIX_COMMON_DATA", savedData);
    EXPECT_EQ(Run("'/?'"), 0);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(Run("/DEPS:1"), 0);
    EXPECT_EQ(out_, "");
    // Nothing but the lock itself: no log, no work folder.
    std::vector<std::string> made;
    for (auto& e : fs::recursive_directory_iterator(tmp_ / "data")) made.push_back(e.path().string());
    EXPECT_EQ(made, (std::vector<std::string>{tmp_ / "data/ZRV", tmp_ / "data/ZRV/LedgrixB",
                                              tmp_ / "data/ZRV/LedgrixB/LedgrixB.lock"}));
    first.Release();
    EXPECT_EQ(Run("/DEPS:1"), 0);
    EXPECT_TRUE(fs::exists(LogDir("B")));
}

TEST_F(EntryProcessTest, UnwritableLogFolderAndBrokenSettingsStillEndWithZero) {
    tmp_.Write("data", "a file where the data folder should be");
    // The length is given because the text has zero bytes inside; 16 counts 2 + 4 + 2 + 7
    // characters and the literal's closing zero.
    tmp_.Write("app/ZrvDB.ini", std::string("\xFF\xFE[Exe\0\0garbage", 16));
    EXPECT_EQ(Run("/DEPS:1"), 0);
    EXPECT_EQ(out_, "");
}

}  // namespace
}  // namespace lgx
