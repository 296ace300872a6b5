/*
 * Runs CopyDirToFtp, CopyFileToFtp and MoveDir on real folders, the uploads going to a live
 * loopback server, and compares what is left on both sides with the log lines and exception texts.
 * The fixture's SetUp makes the local folder, and StartServer then launches the server and fills
 * params_ from it. Remote() reads the server's root straight from disk, so it works only after
 * StartServer. Tests of a refused connection or an empty folder skip StartServer and set host and
 * port themselves. The callbacks append to log_, which is not cleared within a test.
 */
#include "delivery/ftp_upload.h"

#include <gtest/gtest.h>

#include <random>

#include "delivery/ftp_test_server.h"

namespace lgx {
namespace {

using test::FtpServer;
using test::Names;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// The first number is the attempts per file: with it the missing-folder test counts six logins and
// the refused-connection test expects six head lines for each file.
const TFtpUploadOptions kNoWait{6, 0};

// The standard fixes the output of mt19937 for a given seed, so a failing transfer can be repeated
// with identical bytes. Each byte is the low eight bits of one draw.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// The run's temporary and trash folders and a remote folder per test.
class FtpUploadTest : public ::testing::Test {
protected:
    // Naming the remote folder after the running test gives each test its own. trash_ is
    // deliberately not created here: the empty-folder test checks that MoveDir makes it.
    void SetUp() override {
        remoteDir_ = std::string("/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(tmp_);
    }

    // The FtpServer constructor returns only once the port accepts connections, so a test can
    // upload right after this call. The extra arguments reach the server only together with a
    // script.
    void StartServer(const std::string& script = {}, std::vector<std::string> extra = {}) {
        server_ = std::make_unique<FtpServer>(script, std::move(extra));
        // Made on disk and not over FTP, because the upload changes into a folder that must exist
        // already; a missing one is an error, as the tests with /missing show.
        fs::create_directories(Remote(""));
        params_.FtpHost = "127.0.0.1";
        params_.FtpPort = static_cast<int32_t>(server_->port());
        params_.FtpUser = FtpServer::kUser;
        params_.FtpPassword = FtpServer::kPass;
        params_.FtpDir = remoteDir_.substr(1) + "\\";  // normalised to /<name>
    }

    // The leading slash has to go: joining a path with an absolute one such as
    // "/WrongPasswordFails" would discard root() and point at the top of the file system.
    fs::path Remote(const std::string& name) const { return server_->root() / remoteDir_.substr(1) / name; }
    std::string Tmp(const std::string& name) const { return (tmp_ / name).string(); }
    TUpdateLogEvent Collect() {
        return [this](const std::string& s) { log_.push_back(s); };
    }
    // Matches a whole line, not a part of one.
    bool Logged(const std::string& text) const { return std::find(log_.begin(), log_.end(), text) != log_.end(); }

    // Runs the upload expecting a failure and returns its text.
    std::string FailingUpload(const TFtpUploadOptions& options = kNoWait) {
        try {
            CopyDirToFtp(tmp_.string(), params_, Collect(), options);
        } catch (const std::exception& e) {
            return e.what();
        }
        // ADD_FAILURE records the failure and goes on, whereas FAIL() returns void and would not
        // compile in a function that returns a string.
        ADD_FAILURE() << "the upload did not fail";
        return {};
    }

    std::unique_ptr<FtpServer> server_;
    ScratchDir work_;
    // Must stay below work_: members are initialised in the order of declaration, and both paths
    // are built from work_.path().
    fs::path tmp_ = work_.path() / "Tmp";
    fs::path trash_ = work_.path() / "Trash";
    std::string remoteDir_;
    TParamsFTP params_;
    std::vector<std::string> log_;
};

TEST_F(FtpUploadTest, UploadsEveryFileOverOneLoginThenMovesThemToTheTrash) {
    StartServer();
    // 3 MiB plus 17 bytes, so the length is no multiple of a power-of-two block and a lost or
    // padded tail would show in the comparison.
    const std::string big = RandomBytes(3 * 1024 * 1024 + 17, 1);
    WriteBytes(Tmp("a.bin"), big);
    WriteBytes(Tmp("итог_мая.txt"), "Итог\r\n");
    WriteBytes(Tmp("z.txt"), "");
    fs::create_directories(tmp_ / "sub");  // folders are not uploaded
    // Taken before the upload, so that only the difference is counted.
    const int logins = server_->Logins();

    CopyDirToFtp(tmp_.string(), params_, Collect(), kNoWait);

    // The small я of the name arrives as a capital Я on the server, while the log and the trash
    // keep the local spelling. Names() sorts by bytes, which puts z.txt ahead of the Cyrillic
    // name.
    EXPECT_EQ(Names(Remote("")), (std::vector<std::string>{"a.bin", "z.txt", "итог_маЯ.txt"}));
    EXPECT_EQ(ReadBytes(Remote("a.bin").string()), big);
    EXPECT_EQ(ReadBytes(Remote("итог_маЯ.txt").string()), "Итог\r\n");
    EXPECT_EQ(ReadBytes(Remote("z.txt").string()), "");
    EXPECT_EQ(server_->Logins() - logins, 1);
    const std::string head = " *Выгрузка данных на FTP сервер 127.0.0.1 каталог " + remoteDir_ + " ...";
    // The head line comes before each file although all three share one login. Its folder has a
    // leading slash and no trailing one, whatever form FtpDir was given in.
    EXPECT_EQ(log_, (std::vector<std::string>{"Исходящих файлов 3", head, "Выгружен a.bin", head, "Выгружен z.txt", head,
                                              "Выгружен итог_мая.txt", "Выгружено файлов 3"}));

    // The trash already holds a z.txt with text in it; it must end up empty like the uploaded one,
    // which proves that the move replaces a file of the same name.
    WriteBytes((trash_ / "z.txt").string(), "older run");
    MoveDir(tmp_.string(), trash_.string());
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{"sub"});
    EXPECT_EQ(Names(trash_), (std::vector<std::string>{"a.bin", "z.txt", "итог_мая.txt"}));
    EXPECT_EQ(ReadBytes((trash_ / "z.txt").string()), "");
}

TEST_F(FtpUploadTest, EmptyTemporaryFolderLogsZeroAndMovesNothing) {
    params_.FtpHost = "127.0.0.1";
    params_.FtpPort = static_cast<int32_t>(test::FreePort());  // never contacted
    CopyDirToFtp(tmp_.string(), params_, Collect(), kNoWait);
    // No head line follows the count, so no connection was begun; server_ is still null here.
    EXPECT_EQ(log_, std::vector<std::string>{"Исходящих файлов 0"});
    MoveDir(tmp_.string(), trash_.string());
    EXPECT_TRUE(fs::is_directory(trash_));
    EXPECT_TRUE(Names(trash_).empty());
}

TEST_F(FtpUploadTest, ThePortOfTheParametersWinsOverTheOneInTheHost) {
    StartServer();
    WriteBytes(Tmp("a.txt"), "a");
    const int closed = test::FreePort();
    params_.FtpHost = "127.0.0.1:" + std::to_string(closed);
    CopyDirToFtp(tmp_.string(), params_, Collect(), kNoWait);
    EXPECT_EQ(ReadBytes(Remote("a.txt").string()), "a");

    // The two ports change places: now the host carries the live one and FtpPort the closed one,
    // and the upload must fail. a.txt is still in tmp_, since the copy does not move it, hence the
    // total of 1.
    params_.FtpHost = "127.0.0.1:" + std::to_string(server_->port());
    params_.FtpPort = static_cast<int32_t>(closed);
    EXPECT_EQ(FailingUpload(), "Ошибка выгрузки файлов : Всего 1, выгружено 0, ошибок 1");
}

TEST_F(FtpUploadTest, RefusedConnectionKeepsTheFilesAndNamesTheReason) {
    WriteBytes(Tmp("a.txt"), "a");
    WriteBytes(Tmp("b.txt"), "b");
    params_.FtpHost = "127.0.0.1";
    params_.FtpPort = static_cast<int32_t>(test::FreePort());
    params_.FtpPassword = "Pa55-word";
    EXPECT_EQ(FailingUpload(), "Ошибка выгрузки файлов : Всего 2, выгружено 0, ошибок 2");
    EXPECT_EQ(Names(tmp_), (std::vector<std::string>{"a.txt", "b.txt"}));
    // That makes 1 + 12 + 2 = 15 lines: a head is logged for each attempt, but the reason only
    // once, after the last attempt at the file.
    ASSERT_EQ(log_.size(), 1u + 6 * 2 + 2);  // count, six heads per file, one reason per file
    // rfind with position 0 matches only at the start of the line, so the system's own wording
    // after "Text : " stays open.
    EXPECT_EQ(log_.back().rfind("Ошибка выгрузки файла " + Tmp("b.txt") + " Error in InternetConnect Code : 7 Text : ", 0),
              0u)
        << log_.back();
    for (const auto& line : log_) EXPECT_EQ(line.find("Pa55-word"), std::string::npos) << line;
}

TEST_F(FtpUploadTest, WrongPasswordFails) {
    StartServer();
    WriteBytes(Tmp("a.txt"), "a");
    params_.FtpPassword = "Wr0ng-pw";
    // A single attempt is enough here, and the server's 530 reply must reach the log.
    EXPECT_EQ(FailingUpload({1, 0}), "Ошибка выгрузки файлов : Всего 1, выгружено 0, ошибок 1");
    EXPECT_TRUE(Logged("Ошибка выгрузки файла " + Tmp("a.txt") +
                       " Error in InternetConnect Code : 67 Text : 530 Authentication failed"))
        << ::testing::PrintToString(log_);
    for (const auto& line : log_) EXPECT_EQ(line.find("Wr0ng-pw"), std::string::npos) << line;
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{"a.txt"});
}

TEST_F(FtpUploadTest, MissingRemoteFolderIsTriedSixTimesPerFile) {
    StartServer();
    WriteBytes(Tmp("a.txt"), "a");
    params_.FtpDir = remoteDir_ + "/missing";
    const int logins = server_->Logins();
    EXPECT_EQ(FailingUpload(), "Ошибка выгрузки файлов : Всего 1, выгружено 0, ошибок 1");
    // Each attempt logs in afresh. The logins succeed, so the failure comes from changing the
    // folder.
    EXPECT_EQ(server_->Logins() - logins, 6);
    EXPECT_NE(log_.back().find("Error in FtpSetCurrentDirectory"), std::string::npos) << log_.back();
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{"a.txt"});
}

TEST_F(FtpUploadTest, FileDeletedAfterTheListingCountsAsAnError) {
    StartServer();
    WriteBytes(Tmp("a.txt"), "a");
    WriteBytes(Tmp("b.txt"), "b");
    WriteBytes(Remote("b.txt").string(), "the server's copy stays");
    auto log = [this](const std::string& s) {
        log_.push_back(s);
        // The count is logged after the folder has been listed and before the first transfer, so
        // b.txt is still in the total of 2 but gone when its turn comes.
        if (s.starts_with("Исходящих файлов")) fs::remove(tmp_ / "b.txt");
    };
    try {
        CopyDirToFtp(tmp_.string(), params_, log, kNoWait);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Ошибка выгрузки файлов : Всего 2, выгружено 1, ошибок 1");
    }
    EXPECT_EQ(Names(Remote("")), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadBytes(Remote("b.txt").string()), "the server's copy stays");
    EXPECT_NE(log_.back().find("Error in FtpPutFile Code : 2 "), std::string::npos) << log_.back();
}

TEST_F(FtpUploadTest, ConnectionDroppedMidTransferIsRetried) {
    StartServer(LGX_SOURCE_DIR "/tests/delivery/ftp_drop_server.py", {"2"});
    const std::string big = RandomBytes(2 * 1024 * 1024, 2);
    WriteBytes(Tmp("big.bin"), big);
    WriteBytes(Remote("big.bin").string(), "previous version");
    CopyDirToFtp(tmp_.string(), params_, Collect(), kNoWait);
    EXPECT_EQ(Names(Remote("")), std::vector<std::string>{"big.bin"});  // no temporary file left
    EXPECT_EQ(ReadBytes(Remote("big.bin").string()), big);
    EXPECT_EQ(log_.back(), "Выгружено файлов 1");
    // The log is read from the server's start, so no earlier count needs subtracting.
    EXPECT_EQ(server_->Logins(), 3);  // two dropped attempts, then the good one
}

TEST_F(FtpUploadTest, DroppedConnectionNeverLeavesAPartialFileUnderItsFinalName) {
    // Every attempt for a.bin is dropped, b.txt goes through afterwards.
    StartServer(LGX_SOURCE_DIR "/tests/delivery/ftp_drop_server.py", {"6"});
    WriteBytes(Tmp("a.bin"), RandomBytes(2 * 1024 * 1024, 3));
    WriteBytes(Tmp("b.txt"), "b");
    // Six drops use up exactly the six attempts of kNoWait on a.bin, which goes first, so b.txt
    // meets a server that no longer drops.
    EXPECT_EQ(FailingUpload(), "Ошибка выгрузки файлов : Всего 2, выгружено 1, ошибок 1");
    EXPECT_FALSE(fs::exists(Remote("a.bin"))) << ::testing::PrintToString(log_) << server_->Log();
    EXPECT_EQ(ReadBytes(Remote("b.txt").string()), "b");
    EXPECT_EQ(Names(tmp_), (std::vector<std::string>{"a.bin", "b.txt"}));  // the run moves nothing
}

TEST_F(FtpUploadTest, CopyFileToFtpReportsOnlyWithACallback) {
    StartServer();
    const std::string file = Tmp("report.txt");
    WriteBytes(file, "r");
    CopyFileToFtp(file, params_);
    EXPECT_EQ(ReadBytes(Remote("report.txt").string()), "r");
    EXPECT_TRUE(log_.empty());

    params_.FtpDir = remoteDir_ + "/missing";
    try {
        CopyFileToFtp(file, params_, Collect());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка выгрузки файла " + file +
                                                  " Error in FtpSetCurrentDirectory Code : 9 Text : 550 ",
                                              0),
                  0u)
            << e.what();
    }
    // One head line means one attempt, and the reason travels only in the exception: unlike the
    // folder upload, this call does not log it.
    EXPECT_EQ(log_, std::vector<std::string>{" *Выгрузка данных на FTP сервер 127.0.0.1 каталог " + remoteDir_ +
                                             "/missing ..."});
}

}  // namespace
}  // namespace lgx
