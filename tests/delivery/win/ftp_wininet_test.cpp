// The WinINet FTP client against a real FTP server: pyftpdlib on the Linux
// side of wine, started by scripts/test-win.sh on a loopback port, which it
// passes as LGX_FTP_PORT with the server's root folder as LGX_FTP_ROOT (a
// Windows path). Without them the tests are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "delivery/ftp_client.h"
#include "delivery/ftp_test_files.h"
#include "platform/fs_path.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;
using test::AllBytes;
using test::Names;
using test::ReadBytes;
using test::WriteBytes;

// The same pair as in FtpServer, repeated because ftp_test_server.h includes POSIX headers such as
// sys/wait.h. The server must have been started with this account.
constexpr const char* kUser = "lgxuser";
constexpr const char* kPass = "S3cr#t:pw";

// Prepares the server's side and checks it through the file system, so that only the client's own
// calls go over FTP.
class WinInetFtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* port = std::getenv("LGX_FTP_PORT");
        const char* root = std::getenv("LGX_FTP_ROOT");
        // The pointers are tested before they are read, and an empty value counts as unset. A skip
        // in SetUp also keeps the test body from running.
        if (!port || !root || !*port || !*root)
            GTEST_SKIP() << "no FTP server: scripts/test-win.sh starts one and sets LGX_FTP_PORT, LGX_FTP_ROOT";
        port_ = std::atoi(port);
        remoteDir_ = std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        remote_ = FsPath(root) / FsPath(remoteDir_.substr(1));
        // The server and its root outlive a single test, so whatever an earlier run left in this
        // folder has to go first.
        fs::remove_all(remote_);
        fs::create_directories(remote_);
        // Only settings are made here. Outside batch mode PutFile and the other calls open the
        // connection themselves and close it again.
        ftp_.SetHost("127.0.0.1");
        ftp_.SetPort(port_);
        ftp_.SetUser(kUser);
        ftp_.SetPass(kPass);
        ftp_.SetFtpDir(remoteDir_);
        ftp_.SetLocalDir(local_.dir());
    }

    fs::path Remote(const std::string& name) const { return remote_ / FsPath(name); }
    fs::path Local(const std::string& name) const { return FsPath(local_.dir() + name); }

    int port_ = 0;
    std::string remoteDir_;
    fs::path remote_;
    test::TempDir local_;
    // Declared after local_ and therefore destroyed before it, while the local folder still
    // exists.
    TFtpWinInet ftp_;
};

TEST_F(WinInetFtpTest, PutFileArrivesByteForByteUnderItsNameOnly) {
    const std::string bytes = AllBytes();
    WriteBytes(Local("data.bin"), bytes);
    // Has the same name as the temporary file set below. The upload must cope with it, and the
    // later listing proves that the temporary ended up renamed and not left beside data.bin.
    WriteBytes(Remote("$$$data.tmp"), "a temporary an earlier run left");
    ftp_.SetTmpFile("$$$data.tmp");
    ftp_.PutFile("data.bin", "data.bin");
    // The sample holds every byte value and mixed line ends, so a transfer in text mode would
    // change it.
    EXPECT_EQ(ReadBytes(Remote("data.bin")), bytes);
    EXPECT_EQ(Names(remote_), std::vector<std::string>{"data.bin"});
    EXPECT_FALSE(ftp_.Connected());

    WriteBytes(Local("data.bin"), "new");  // replaces the old file
    ftp_.PutFile("data.bin", "data.bin");
    EXPECT_EQ(ReadBytes(Remote("data.bin")), "new");
}

TEST_F(WinInetFtpTest, CyrillicNamesTravelInUtf8AndSmallYaBecomesCapital) {
    WriteBytes(Local("отчет_мая.txt"), "мая");
    ftp_.SetTmpFile("$$$отчет.tmp");
    ftp_.PutFile("отчет_мая.txt", "отчет_мая.txt");
    // Only the small я is changed, and only in the name; the file's content keeps it.
    EXPECT_EQ(Names(remote_), std::vector<std::string>{"отчет_маЯ.txt"});
    EXPECT_EQ(ReadBytes(Remote("отчет_маЯ.txt")), "мая");
}

TEST_F(WinInetFtpTest, ListingGivesNamesAndSizesAndHonoursTheMask) {
    WriteBytes(Remote("a.txt"), "12345");
    // (No blank in the name: wine's WinINet, which lists through its own LIST
    // parser, cuts names at blanks; the shared parser's tests cover them.)
    WriteBytes(Remote("бланк.TXT"), "1");
    WriteBytes(Remote("c.dbf"), "");
    fs::create_directories(Remote("sub"));
    // The mask ignores letter case, so "бланк.TXT" matches, while c.dbf and the folder do not.
    ftp_.UpdateFileList("", "*.txt");
    std::vector<std::string> names;
    for (const auto& f : ftp_.FileList()) names.push_back(f.FileName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "бланк.TXT"}));
    int i = -1;
    // Find also ignores case and returns the position through i. ASSERT is needed because i would
    // stay -1 and the next lines would index with it.
    ASSERT_TRUE(ftp_.FileList().Find("A.TXT", i));
    EXPECT_EQ(ftp_.FileList()[i].FileSize, 5u);
    EXPECT_GT(ftp_.FileList()[i].FileTime.days, 40000.0);  // a real date, after 2009
    // Found although the masked listing above left it out, so FileExists does not answer from that
    // list. Folders count too, in any letter case.
    EXPECT_TRUE(ftp_.FileExists("c.dbf"));
    EXPECT_TRUE(ftp_.FileExists("SUB"));
    EXPECT_FALSE(ftp_.FileExists("missing.txt"));

    fs::remove_all(remote_);
    fs::create_directories(remote_);
    ftp_.UpdateFileList("");
    // An empty folder is a valid listing of zero entries, not an error, and the previous entries
    // are gone.
    EXPECT_EQ(ftp_.FileList().Count(), 0);
}

TEST_F(WinInetFtpTest, GetFileDownloadsAndDeletesAndAMissingFileLeavesNothing) {
    const std::string bytes = AllBytes();
    WriteBytes(Remote("in.bin"), bytes);
    WriteBytes(Local("in.bin"), "older local copy");
    ftp_.SetTmpFile("$$$get.tmp");
    // goDelete removes the file on the server after the download; the older local copy is
    // replaced.
    ftp_.GetFile("in.bin", "in.bin", goSetDate | goDelete);
    EXPECT_EQ(ReadBytes(Local("in.bin")), bytes);
    EXPECT_FALSE(fs::exists(Local("$$$get.tmp")));
    EXPECT_FALSE(fs::exists(Remote("in.bin")));

    try {
        ftp_.GetFile("missing.bin", "missing.bin");
        FAIL();
    } catch (const EFtpError& e) {
        // The number after "Code : " is left open; the server's 550 reply has to be in the text.
        EXPECT_EQ(std::string(e.what()).rfind("Error in FtpGetFile Code : ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("550"), std::string::npos) << e.what();
    }
    // Neither an empty missing.bin nor a temporary file may remain after the failed download.
    EXPECT_EQ(Names(FsPath(local_.dir())), std::vector<std::string>{"in.bin"});
}

TEST_F(WinInetFtpTest, CreateDirAndBatchModeKeepOneConnection) {
    ftp_.CreateDir("новый");
    EXPECT_TRUE(fs::is_directory(Remote("новый")));
    EXPECT_THROW(ftp_.CreateDir("новый"), EFtpError);  // exists already
    EXPECT_FALSE(ftp_.Connected());

    // From here on PutFile leaves the connection open until Destroy, which the check inside the
    // loop confirms after each file.
    ftp_.SetBatchMode(true);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        WriteBytes(Local(name), name);
        // The same temporary name serves all three files, since each upload renames it away before
        // the next begins.
        ftp_.SetTmpFile("$$$f.tmp");
        ftp_.PutFile(name, name);
        EXPECT_TRUE(ftp_.Connected());
    }
    ftp_.Destroy();
    EXPECT_EQ(Names(remote_), (std::vector<std::string>{"f0.txt", "f1.txt", "f2.txt", "новый"}));
}

// Each failure names the WinINet call that failed and never shows the password.
TEST_F(WinInetFtpTest, FailuresNameTheCallAndHideThePassword) {
    WriteBytes(Local("a.txt"), "a");
    ftp_.SetFtpDir(remoteDir_ + "/missing");
    try {
        ftp_.PutFile("a.txt", "a.txt");
        FAIL();
    } catch (const EFtpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in FtpSetCurrentDirectory Code : ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("550"), std::string::npos) << e.what();
    }
    // A failed call must close the connection as well.
    EXPECT_FALSE(ftp_.Connected());

    // The remote name has to be a plain file name. A slash would lead out of the chosen folder,
    // and a line break would end the FTP command and turn "DELE x" into a second one.
    for (const char* bad : {"../a.txt", "sub/a.txt", "a\r\nDELE x"}) {
        // Undoes the missing folder set above; otherwise the upload would fail for that reason and
        // the names would go untested.
        ftp_.SetFtpDir(remoteDir_);
        EXPECT_THROW(ftp_.PutFile("a.txt", bad), EFtpError) << bad;
    }
    EXPECT_TRUE(Names(remote_).empty());

    ftp_.SetPass("Wr0ngPa$$");
    try {
        // Connect is called directly, so the error can come only from logging in.
        ftp_.Connect();
        FAIL();
    } catch (const EFtpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in InternetConnect Code : ", 0), 0u) << e.what();
        EXPECT_EQ(std::string(e.what()).find("Wr0ngPa$$"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ftp_.Connected());

    // The right password is restored, so that this time the port alone is the cause.
    ftp_.SetPass(kPass);
    ftp_.SetPort(1);  // nothing listens there
    try {
        ftp_.Connect();
        FAIL();
    } catch (const EFtpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in InternetConnect Code : ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace lgx
