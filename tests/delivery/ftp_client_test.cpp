/*
 * Checks TFtpWinInet in two halves: settings, name and folder rules on clients that reach no
 * server, then transfers, listings and failures against a local FtpServer. FtpClientTest shares
 * one server among its tests and gives each its own folder there, a local ScratchDir and a new
 * client. A test puts files on one side, sets the temporary name before a transfer, runs the
 * operation and then looks at the disk on both sides through RemotePath and Local. Failures are
 * expected as EFtpError, whose text names the step that failed. The last test starts a server of
 * its own that has no MLSD.
 */
#include "delivery/ftp_client.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include <utime.h>

#include "delivery/ftp_test_server.h"
#include "platform/file_time.h"

namespace lgx {
namespace {

using test::AllBytes;
using test::FtpServer;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- without a server

struct HostCase {
    const char* text;
    const char* host;
    int port;  // the port was 99 before
};

TEST(FtpClientSettings, SetHostTakesAPortOnlyAfterAHostName) {
    const HostCase cases[] = {
        {"srv:2121", "srv", 2121},
        {":21", ":21", 99},           // colon first: all of it is the host
        {"srv:abc", "srv:abc", 99},   // not a number
        {"srv", "srv", 99},
        {"srv:", "srv:", 99},
        {"10.0.0.1:0", "10.0.0.1", 0},
    };
    for (const auto& c : cases) {
        TFtpWinInet ftp;
        ftp.SetPort(99);
        ftp.SetHost(c.text);
        EXPECT_EQ(ftp.Host(), c.host) << c.text;
        EXPECT_EQ(ftp.Port(), c.port) << c.text;
    }
}

// A port in the host text follows the pattern's port rule: anything else is no
// address, refused before any connection is tried.
TEST(FtpClientSettings, HostWithAPortThatIsNoPortIsRefused) {
    // 65536 is one above the largest port, and "21x" and "2 1" begin with digits, so a parser that
    // stops at the first non-digit would let them through. SetHost itself does not complain: it
    // keeps the whole text, and the error comes from Connect.
    for (const char* text : {"host:999999999", "host:65536", "host:-1", "host:", "host:abc", "host:21x", "host:2 1"}) {
        TFtpWinInet ftp;
        ftp.SetHost(text);
        EXPECT_EQ(ftp.Host(), text);
        try {
            ftp.Connect();
            // Not fatal, so the remaining texts are still tried.
            ADD_FAILURE() << "connected to " << text;
        } catch (const EFtpError& e) {
            const std::string message = e.what();
            // rfind from position 0 compares only the start of the message; the code number that
            // follows is left open.
            EXPECT_EQ(message.rfind("Error in InternetConnect Code : ", 0), 0u) << message;
            EXPECT_NE(message.find(std::string("Text : Недопустимое имя сервера \"") + text + "\""), std::string::npos)
                << message;
        }
        EXPECT_FALSE(ftp.Connected()) << text;
    }
    // The upper edge of the range: 65535 is still split off as a port.
    TFtpWinInet ftp;
    ftp.SetHost("host:65535");
    EXPECT_EQ(ftp.Host(), "host");
    EXPECT_EQ(ftp.Port(), 65535);
}

// GetPort gives the port to use, not the stored one. 40000 held in 16 signed bits becomes 40000 -
// 65536 = -25536, which is negative and so falls back to 21.
TEST(FtpClientSettings, PortZeroNegativeOrOverflownMeans21) {
    const struct {
        int port;
        int expected;
    } cases[] = {{0, 21}, {-1, 21}, {static_cast<int16_t>(40000), 21}, {2121, 2121}, {21, 21}};
    for (const auto& c : cases) {
        TFtpWinInet ftp;
        ftp.SetPort(c.port);
        EXPECT_EQ(ftp.GetPort(), c.expected) << c.port;
    }
}

// Backslashes turn into slashes, outer blanks go, a leading slash is added and a trailing one
// dropped. The root must survive the last step as "/", and an empty text stays empty instead of
// turning into the root.
TEST(FtpClientSettings, NormalFtpDir) {
    const std::pair<const char*, const char*> cases[] = {
        {"data\\out\\", "/data/out"}, {"/data/out", "/data/out"}, {"  data/out/  ", "/data/out"},
        {"", ""},                     {"/", "/"},                 {"\\", "/"},
        {"out", "/out"},              {"/каталог/", "/каталог"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalFtpDir(in), out) << in;
}

// The ending is added only where it is missing, and never to an empty text: otherwise an unset
// local folder would become "/", the root of the disk. SetLocalDir shows the same three results.
TEST(FtpClientSettings, AddStrEndAndLocalDir) {
    EXPECT_EQ(AddStrEnd("", "/"), "");
    EXPECT_EQ(AddStrEnd("a", "/"), "a/");
    EXPECT_EQ(AddStrEnd("a/", "/"), "a/");
    TFtpWinInet ftp;
    ftp.SetLocalDir("/tmp/x");
    EXPECT_EQ(ftp.LocalDir(), "/tmp/x/");
    ftp.SetLocalDir("/tmp/x/");
    EXPECT_EQ(ftp.LocalDir(), "/tmp/x/");
    ftp.SetLocalDir("");
    EXPECT_EQ(ftp.LocalDir(), "");
}

TEST(FtpClientSettings, SmallYaBecomesCapital) {
    EXPECT_EQ(FtpRemoteName("1_мая.txt"), "1_маЯ.txt");
    EXPECT_EQ(FtpRemoteName("май.txt"), "май.txt");  // only я, not й
    EXPECT_EQ(FtpRemoteName("яя.я"), "ЯЯ.Я");
    EXPECT_EQ(FtpRemoteName("Январь ъ ё.txt"), "Январь ъ ё.txt");
    EXPECT_EQ(FtpRemoteName("plain.txt"), "plain.txt");
}

// The order of DirList decides: "REPORT.txt" fits both "rep" and "report", and the earlier entry
// wins. A name without a matching prefix goes to FtpDir, and each result has the form NormalFtpDir
// gives.
TEST(FtpClientSettings, GetFileDirTakesTheFirstMatchingPrefixIgnoringCase) {
    TFtpWinInet ftp;
    ftp.SetFtpDir("default\\");
    ftp.DirList() = {{"ПРИХ", "in\\прих\\"}, {"rep", "/reports"}, {"report", "/never"}};
    EXPECT_EQ(ftp.GetFileDir("прих_01.dbf"), "/in/прих");
    EXPECT_EQ(ftp.GetFileDir("REPORT.txt"), "/reports");
    EXPECT_EQ(ftp.GetFileDir("other.txt"), "/default");
}

// Find returns whether the name is there and puts its index into i. Ignoring case also lets a name
// stored with the capital Я of FtpRemoteName be found by its usual spelling.
TEST(FtpClientSettings, FileListFindIgnoresCaseOfCyrillicToo) {
    TFtpFileList list;
    list.Add({"a.txt", {}, 1});
    list.Add({"маЯ.txt", {}, 2});
    int i = -1;
    EXPECT_TRUE(list.Find("МАЯ.TXT", i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(list.Find("A.TXT", i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(list.Find("b.txt", i));
}

// ---------------------------------------------------------------- against a server

class FtpClientTest : public ::testing::Test {
protected:
    // Started once for the whole suite, so its login count runs on from test to test and can only
    // be compared as a difference.
    static void SetUpTestSuite() { server_ = new FtpServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // The remote folder carries the name of the running test, which keeps the tests on the shared
    // server from seeing each other's files. It must exist on the server's disk before an
    // operation changes into FtpDir.
    void SetUp() override {
        remoteDir_ = std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(RemotePath(""));
        ftp_.SetHost("127.0.0.1");
        ftp_.SetPort(server_->port());
        ftp_.SetUser(FtpServer::kUser);
        ftp_.SetPass(FtpServer::kPass);
        ftp_.SetFtpDir(remoteDir_);
        ftp_.SetLocalDir(local_.path().string());
    }

    // The leading slash has to be cut off: std::filesystem drops the left side when the right one
    // is absolute, so root() / "/Name" would be "/Name" and point outside the server's root.
    fs::path RemotePath(const std::string& name) const { return server_->root() / remoteDir_.substr(1) / name; }
    std::string Local(const std::string& name) const { return local_ / name; }

    static FtpServer* server_;
    std::string remoteDir_;
    ScratchDir local_;
    // gtest builds a new fixture for each test, so settings, batch mode and the current folder do
    // not carry over.
    TFtpWinInet ftp_;
};

FtpServer* FtpClientTest::server_ = nullptr;

TEST_F(FtpClientTest, PutFileArrivesByteForByteAndLeavesNoTemporaryFile) {
    const std::string bytes = AllBytes();
    WriteBytes(Local("data.bin"), bytes);
    ftp_.SetTmpFile("$$$data.tmp");
    ftp_.PutFile("data.bin", "data.bin");  // local name taken from LocalDir
    EXPECT_EQ(ReadBytes(RemotePath("data.bin")), bytes);
    EXPECT_EQ(test::Names(RemotePath("")), std::vector<std::string>{"data.bin"});
    // Without batch mode the connection is closed once the operation is done.
    EXPECT_FALSE(ftp_.Connected());
}

TEST_F(FtpClientTest, SmallYaArrivesAsCapital) {
    // The content holds a small я too and must arrive unchanged: only names are converted. The
    // temporary name has one as well, so the rename has to work with converted names.
    WriteBytes(Local("отчет_мая.txt"), "мая");
    ftp_.SetTmpFile("$$$отчет_мая.tmp");
    ftp_.PutFile(Local("отчет_мая.txt"), "отчет_мая.txt");
    EXPECT_EQ(test::Names(RemotePath("")), std::vector<std::string>{"отчет_маЯ.txt"});
    EXPECT_EQ(ReadBytes(RemotePath("отчет_маЯ.txt")), "мая");
}

TEST_F(FtpClientTest, PutFileReplacesTheOldFileAndRemovesAStaleTemporaryFile) {
    // The old report is longer than the new one, so a tail left by writing over it would show. The
    // leftover temporary file has the very name this upload uses and must not block it.
    WriteBytes(RemotePath("report.txt").string(), "old contents, longer than the new");
    WriteBytes(RemotePath("$$$report.tmp").string(), "interrupted");
    WriteBytes(Local("report.txt"), "new");
    ftp_.SetTmpFile("$$$report.tmp");
    ftp_.PutFile("report.txt", "report.txt");
    EXPECT_EQ(test::Names(RemotePath("")), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(ReadBytes(RemotePath("report.txt")), "new");
}

TEST_F(FtpClientTest, RemoteNamesThatLeaveTheFolderAreRejected) {
    WriteBytes(Local("a.txt"), "a");
    // Parent steps, subfolders and backslashes would place the file elsewhere, and a line break
    // ends an FTP command, so "DELE x" would be read as the next one.
    for (const char* bad : {"../a.txt", "sub/a.txt", "..", "a\r\nDELE x", "a\\b.txt"}) {
        try {
            ftp_.PutFile("a.txt", bad);
            ADD_FAILURE() << bad;
        } catch (const EFtpError& e) {
            EXPECT_NE(std::string(e.what()).find("Error in FtpPutFile"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(test::Names(RemotePath("")).empty());
    // The root holds at least this test's folder, which shows that the path looked at is the real
    // one before a.txt is found absent from it.
    EXPECT_TRUE(test::Names(server_->root() / "").size() > 0);
    EXPECT_FALSE(fs::exists(server_->root() / "a.txt"));
}

TEST_F(FtpClientTest, ListingOfAnEmptyFolderIsEmpty) {
    ftp_.UpdateFileList("");
    EXPECT_EQ(ftp_.FileList().Count(), 0);
    EXPECT_FALSE(ftp_.FileExists("x.txt"));
}

TEST_F(FtpClientTest, ListingGivesNamesSizesTimesAndHonoursTheMask) {
    WriteBytes(RemotePath("a.txt").string(), "12345");
    WriteBytes(RemotePath("б с пробелом.TXT").string(), "1");
    WriteBytes(RemotePath("c.dbf").string(), "");
    fs::create_directories(RemotePath("sub"));
    // 15.03.2021 10:20:31 UTC; the listing shows it in local time, 2-second steps.
    const int64_t t = UtcPartsToUnixTime(2021, 3, 15, 10, 20, 31);
    // The second, 31, is odd on purpose: in 2-second steps it becomes 30, hence t - 1 below.
    utimbuf times{static_cast<time_t>(t), static_cast<time_t>(t)};
    ASSERT_EQ(::utime(RemotePath("a.txt").c_str(), &times), 0);

    ftp_.UpdateFileList("", "*.txt");
    std::vector<std::string> names;
    for (const auto& f : ftp_.FileList()) names.push_back(f.FileName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "б с пробелом.TXT"}));
    int i = -1;
    ASSERT_TRUE(ftp_.FileList().Find("A.TXT", i));
    EXPECT_EQ(ftp_.FileList()[i].FileSize, 5u);
    LocalTimeParts lt;
    ASSERT_TRUE(UnixTimeToLocal(t - 1, lt));
    // Days since 30.12.1899: the division gives whole days since 1970, 25569 moves them to that
    // start, and the time of day is the fraction. If local time is UTC, 10:20:30 gives 37230 /
    // 86400, about 0.431.
    const double expected = UtcPartsToUnixTime(lt.year, lt.month, lt.day, 0, 0, 0) / 86400 + 25569 +
                            (lt.hour * 3600 + lt.minute * 60 + lt.second) / 86400.0;
    EXPECT_DOUBLE_EQ(ftp_.FileList()[i].FileTime.days, expected);
    // The listing has made its folder the current one.
    EXPECT_DOUBLE_EQ(ftp_.GetFileDate("a.txt").days, expected);
    EXPECT_DOUBLE_EQ(ftp_.GetFileDate("missing.txt").days, 0.0);

    // GetFileDate goes by the current folder, so after the move a.txt has no date. FileExists
    // still finds c.dbf, which lies in FtpDir, and it counts folders and ignores case, as "SUB"
    // shows.
    ftp_.SetCurDir("/");
    EXPECT_DOUBLE_EQ(ftp_.GetFileDate("a.txt").days, 0.0);
    // The masked listing is not taken for the whole folder.
    EXPECT_TRUE(ftp_.FileExists("c.dbf"));
    EXPECT_TRUE(ftp_.FileExists("SUB"));
    EXPECT_FALSE(ftp_.FileExists("missing.txt"));
    // FindFile looks in the current folder, so it is set back first.
    ftp_.SetCurDir(remoteDir_);
    EXPECT_TRUE(ftp_.FindFile("c.dbf"));
    EXPECT_FALSE(ftp_.FindFile("missing.txt"));
}

TEST_F(FtpClientTest, GetFileDownloadsSetsTheDateAndDeletes) {
    const std::string bytes = AllBytes();
    WriteBytes(RemotePath("in.bin").string(), bytes);
    const int64_t t = UtcPartsToUnixTime(2020, 1, 2, 3, 4, 7);
    utimbuf times{static_cast<time_t>(t), static_cast<time_t>(t)};
    ASSERT_EQ(::utime(RemotePath("in.bin").c_str(), &times), 0);
    // An existing local file must be replaced by the download, not stop it.
    WriteBytes(Local("in.bin"), "older local copy");
    ftp_.SetTmpFile("$$$get.tmp");
    ftp_.GetFile("in.bin", "in.bin", goSetDate | goDelete);
    EXPECT_EQ(ReadBytes(Local("in.bin")), bytes);
    EXPECT_FALSE(fs::exists(Local("$$$get.tmp")));
    EXPECT_FALSE(fs::exists(RemotePath("in.bin")));
    const auto mtime = fs::last_write_time(Local("in.bin"));
    // The file clock may count from another start than 1970, so the time is converted to the
    // system clock before it is compared with Unix seconds.
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(mtime).time_since_epoch()).count();
    EXPECT_EQ(secs, t - 1);  // 2-second steps
}

TEST_F(FtpClientTest, GetFileOfAMissingFileFailsAndLeavesNothing) {
    ftp_.SetTmpFile("$$$get.tmp");
    try {
        ftp_.GetFile("missing.bin", "missing.bin");
        FAIL();
    } catch (const EFtpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in FtpGetFile Code : ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("550"), std::string::npos) << e.what();
    }
    // Neither the temporary file nor an empty missing.bin may stay behind.
    EXPECT_TRUE(test::Names(local_.path()).empty());
}

TEST_F(FtpClientTest, CreateDirMakesAFolderInFtpDir) {
    ftp_.CreateDir("новый");
    EXPECT_TRUE(fs::is_directory(RemotePath("новый")));
    ftp_.SetBatchMode(true);
    // Inside the new folder there is no "новый" yet, so the error below shows that CreateDir works
    // from FtpDir and not from the current folder.
    ftp_.SetCurDir(remoteDir_ + "/новый");
    EXPECT_THROW(ftp_.CreateDir("новый"), EFtpError);  // exists already
    EXPECT_FALSE(ftp_.Connected());                      // closed in every mode
}

TEST_F(FtpClientTest, BatchModeKeepsOneLoginForManyOperations) {
    ftp_.SetBatchMode(true);
    // Taken before the first operation; five uploads and a listing may then add just one login.
    const int before = server_->Logins();
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        WriteBytes(Local(name), name);
        ftp_.SetTmpFile("$$$f.tmp");
        ftp_.PutFile(name, name);
    }
    ftp_.UpdateFileList("");
    EXPECT_TRUE(ftp_.Connected());
    // Ends the batch and also empties the file list.
    ftp_.Destroy();
    EXPECT_EQ(ftp_.FileList().Count(), 0);
    EXPECT_EQ(test::Names(RemotePath("")).size(), 5u);
    EXPECT_EQ(server_->Logins() - before, 1);
}

TEST_F(FtpClientTest, MissingRemoteFolderIsReportedAsSetCurrentDirectory) {
    WriteBytes(Local("a.txt"), "a");
    // The parent exists and only the last folder is missing. The upload fails on entering it, so
    // the error names that step and not FtpPutFile.
    ftp_.SetFtpDir(remoteDir_ + "/missing");
    try {
        ftp_.PutFile("a.txt", "a.txt");
        FAIL();
    } catch (const EFtpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in FtpSetCurrentDirectory Code : 9 Text : 550 ", 0), 0u)
            << e.what();
    }
    EXPECT_FALSE(ftp_.Connected());
}

TEST_F(FtpClientTest, WrongPasswordFailsTheConnectWithoutShowingThePassword) {
    ftp_.SetPass("Wr0ngPa$$");
    try {
        ftp_.Connect();
        FAIL();
    } catch (const EFtpError& e) {
        const std::string text = e.what();
        // 530 is the server's own reply to a refused login, passed on in the text; the password
        // must not come along with it.
        EXPECT_EQ(text.rfind("Error in InternetConnect Code : 67 Text : 530 ", 0), 0u) << text;
        EXPECT_EQ(text.find("Wr0ngPa$$"), std::string::npos);
    }
    EXPECT_FALSE(ftp_.Connected());
}

TEST_F(FtpClientTest, RefusedConnection) {
    ftp_.SetPort(test::FreePort());
    try {
        ftp_.Connect();
        FAIL();
    } catch (const EFtpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error in InternetConnect Code : 7 Text : ", 0), 0u) << e.what();
    }
}

TEST_F(FtpClientTest, HostThatWouldChangeTheUrlIsRefused) {
    // A slash would start a path and an @ would end a user name. The second host is otherwise the
    // test server's own address, so its refusal cannot come from an unreachable host.
    for (const char* host : {"evil.com/x", "user@127.0.0.1", "", "a b"}) {
        ftp_.SetHost(host);
        EXPECT_THROW(ftp_.Connect(), EFtpError) << host;
    }
}

TEST(FtpClientListing, ServerWithoutMlsdIsListedWithList) {
    FtpServer server(LGX_SOURCE_DIR "/tests/delivery/ftp_drop_server.py", {"0", "nomlsd"});
    WriteBytes((server.root() / "a b.txt").string(), "12345");
    WriteBytes((server.root() / "отчет.dbf").string(), "1");
    fs::create_directories(server.root() / "sub");
    TFtpWinInet ftp;
    ftp.SetHost("127.0.0.1:" + std::to_string(server.port()));
    ftp.SetUser(FtpServer::kUser);
    ftp.SetPass(FtpServer::kPass);
    ftp.UpdateFileList("/");
    std::vector<std::string> names;
    // One text per entry: a folder gets "/", a file its size, and "?" if it has no date. No "?" is
    // expected, so the LIST lines must yield dates too.
    for (const auto& f : ftp.FileList())
        names.push_back(f.IsDir ? f.FileName + "/"
                                : f.FileName + ":" + std::to_string(f.FileSize) + (f.FileTime.days > 0 ? "" : "?"));
    // The order of a listing is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a b.txt:5", "sub/",
                                               "отчет.dbf:1"}));
}

}  // namespace
}  // namespace lgx
