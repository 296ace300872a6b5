// The self-update as the scheduler sees it: whole processes of a copy of the
// built program against a host database whose UPD_EXE holds other builds.
#include <sodium.h>

#include <array>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/self_update.h"
#include "app/update_signature.h"
#include "app_process.h"
#include "infra/errors.h"
#include "platform/version_stamp.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;

// A runnable copy of the built program that carries `version`: the build's
// own stamps are spoiled and the new one appended (the first stamp in the
// file counts, and bytes after an ELF image do not matter).
std::string ProgramWithVersion(const std::string& built, const std::string& version) {
    std::string bytes = test::ReadFileText(built);
    // Rebuilds the exact bytes of the stamp from the version read out of the file, so that they
    // can be searched for. Changing one byte within the marker keeps the length of the image, and
    // the reader no longer takes the place for a stamp.
    const std::string stamp = MakeVersionStamp(ReadFileVersionStamp(built));
    size_t pos = bytes.find(stamp);
    if (pos == std::string::npos) throw std::runtime_error("no version stamp in " + built);
    // The stamp may be there twice (data and debug information).
    for (; pos != std::string::npos; pos = bytes.find(stamp, pos + 1)) bytes[pos + kVersionStampMarker.size() - 2] = 'X';
    // With the built-in stamps spoiled, the appended one is the first that still matches, so the
    // copy reports `version`.
    return bytes + MakeVersionStamp(version);
}

// A new signing key pair for each object, so two objects stand for two different signers and no
// private key has to be stored with the tests.
struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
    KeyPair() {
        // sodium_init returns 1 when the library is already initialised, which happens with the
        // second pair in a process; a negative result alone is a failure.
        if (sodium_init() < 0) throw std::runtime_error("sodium_init");
        crypto_sign_keypair(pk.data(), sk.data());
    }
    std::string Sign(const std::string& data) const {
        // A detached signature has a fixed size, so the buffer is made to fit beforehand and the
        // length is not asked for (nullptr).
        std::string sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk.data());
        return sig;
    }
    std::string Hex() const {
        // sodium_bin2hex writes two digits for each byte and a closing zero byte: 32 bytes need 65
        // characters, and pop_back leaves the 64 digits.
        std::string h(pk.size() * 2 + 1, '\0');
        sodium_bin2hex(h.data(), h.size(), pk.data(), pk.size());
        h.pop_back();
        return h;
    }
};

// Gives each test a host database, a private copy of the program and a trusted key of its own.
// InstallVersion comes before Run and ExpectUntouched, because it writes the copy and remembers
// its bytes.
class SelfUpdateTest : public test::AppProcessTest {
public:
    void SetUp() override {
        AppProcessTest::SetUp();
        // A skip in the base SetUp just returns from that function, so it has to be asked for here
        // before the settings are written.
        if (IsSkipped()) return;
        // The program is told to trust key_, so a build signed with it passes, and one signed with
        // another pair does not.
        WriteZrvIni("[Update]\nPublicKey=" + key_.Hex() + "\n");
    }
    // The running copy gets this version.
    void InstallVersion(const std::string& version) {
        tmp_.Write("app/Ledgrix", ProgramWithVersion(built_, version));
        // The file was written as plain data; without the execute permission it could not be
        // started.
        fs::permissions(exe_, fs::perms::owner_all);
        original_ = test::ReadFileText(exe_);
    }
    // Builds and their signatures are rows of the same table. The signature's row has the build's
    // name with ".sig" added.
    void AddBuild(const std::string& name, const std::string& bytes, const std::string& version) {
        Exec("insert into UPD_EXE (EXE_NAME, EXE_FILE, EXE_VERSION) values (:n, :f, :v)",
             {Value(name), Value(bytes), Value(version)});
    }
    // A newer build with its signature row.
    std::string AddSignedBuild(const std::string& version) {
        // The signature covers the whole file with its appended stamp, so the bytes must not
        // change between signing and storing.
        std::string bytes = ProgramWithVersion(built_, version);
        AddBuild("Ledgrix", bytes, version);
        AddBuild("Ledgrix.sig", key_.Sign(bytes), version);
        return bytes;
    }
    // Nothing in the folder changed and the run went on past the check.
    void ExpectUntouched(const std::string& what) {
        // original_ is what InstallVersion wrote last. The log checks read the log of the run just
        // made, so callers that loop remove the data folder after each case.
        EXPECT_EQ(test::ReadFileText(exe_), original_) << what;
        EXPECT_FALSE(fs::exists(exe_ + ".new")) << what;
        EXPECT_FALSE(fs::exists(exe_ + ".old")) << what;
        std::string log = LogText();
        EXPECT_EQ(log.find("Программа обновлена"), std::string::npos) << what;
        EXPECT_NE(log.find("Версия БД: "), std::string::npos) << what << log;
        EXPECT_NE(log.find(" finished "), std::string::npos) << what << log;
    }

    KeyPair key_;
    // The bytes of the running copy as installed, to tell afterwards whether the file was replaced
    // or kept as ".old".
    std::string original_;
};

TEST_F(SelfUpdateTest, NoUpdateWithoutANewerBuild) {
    struct Case {
        const char* name;     // EXE_NAME of the row
        const char* table;    // EXE_VERSION
        const char* current;  // version of the running program
    } cases[] = {
        {"Other", "9.0.0.0", "1.0.0.9"},      // no row for this program
        {"Ledgrix", "1.0.0.9", "1.0.0.9"},    // equal version
        {"Ledgrix", "1.0.0.8", "1.0.0.9"},    // older build
        {"Ledgrix", "1.0.10", "1.0.0.9"},     // three parts count as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.table);
        InstallVersion(c.current);
        std::string bytes = ProgramWithVersion(built_, c.table);
        AddBuild(c.name, bytes, c.table);
        // The signature is valid in every case, so the name or the version must be what holds the
        // update back.
        AddBuild(std::string(c.name) + ".sig", key_.Sign(bytes), c.table);
        EXPECT_EQ(Run("/DEPS:900"), 0);
        ExpectUntouched(c.table);
        EXPECT_EQ(LogText().find("Обнаружена новая версия"), std::string::npos);
        // The next case must not find this one's log lines, nor its rows in the table.
        fs::remove_all(tmp_.path() / "data");
        Exec("delete from UPD_EXE");
    }
}

TEST_F(SelfUpdateTest, ReplacesItselfAndRestartsWithTheSameCommandLine) {
    InstallVersion("1.0.0.9");
    std::string fresh = AddSignedBuild("1.0.0.10");  // numeric per part, not textual
    EXPECT_EQ(Run("/DEPS:900 '/FNAME:a b.txt'"), 0);
    // Run returns when the first process ends, while the restarted one may still be working. The
    // log and the files are read after its finish block is there.
    ASSERT_TRUE(WaitForFinishes(1)) << LogText();

    EXPECT_EQ(test::ReadFileText(exe_), fresh);
    // The build that was running is kept under ".old", byte for byte.
    EXPECT_EQ(test::ReadFileText(exe_ + ".old"), original_);
    EXPECT_FALSE(fs::exists(exe_ + ".new"));
    EXPECT_EQ(fs::status(exe_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    std::string log = LogText();
    size_t found = log.find("Обнаружена новая версия программы Ledgrix 1.0.0.10\n");
    size_t updated = log.find("Программа обновлена и будет перезапущена\n");
    size_t secondStart = log.find("File version: 1.0.0.10");
    ASSERT_NE(found, std::string::npos) << log;
    ASSERT_NE(updated, std::string::npos) << log;
    ASSERT_NE(secondStart, std::string::npos) << log;
    // The order in the log is the order of the steps: the newer version is found, the files are
    // exchanged, and the new build starts.
    EXPECT_LT(found, updated);
    EXPECT_LT(updated, secondStart);
    EXPECT_NE(log.find("File version: 1.0.0.9"), std::string::npos);
    // The old process writes no finish block; the one there is the new process's.
    EXPECT_GT(log.find(" finished "), secondStart);
    // One "Command line: " entry for each process, cut at the end of its line so that the two can
    // be compared as text.
    std::vector<std::string> cmds;
    for (size_t p = log.find("Command line: "); p != std::string::npos; p = log.find("Command line: ", p + 1))
        cmds.push_back(log.substr(p, log.find('\n', p) - p));
    ASSERT_EQ(cmds.size(), 2u) << log;
    EXPECT_EQ(cmds[0], cmds[1]) << "the new process has the same command line";
    // The argument with a blank is logged in quotes as one argument, so it was not split on the
    // way to the new process.
    EXPECT_NE(cmds[0].find("/DEPS:900 \"/FNAME:a b.txt\""), std::string::npos) << cmds[0];
    // The new process found its own version in the table and did not update again.
    EXPECT_EQ(log.find("Обнаружена новая версия", found + 1), std::string::npos);
    // Each process reports its run: the update, then the run of the new build.
    std::istringstream report(test::ReadFileText(WorkDir() + "Log/runs.jsonl"));
    std::vector<nlohmann::json> runs;
    for (std::string line; std::getline(report, line);) runs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]["kind"], "update");
    EXPECT_EQ(runs[0]["outcome"], "ok");
    EXPECT_EQ(runs[1]["kind"], "export");
    // Different process numbers show that the new build runs in a process of its own.
    EXPECT_NE(runs[0]["pid"], runs[1]["pid"]);
}

TEST_F(SelfUpdateTest, UnsignedOrWronglySignedBuildIsRefused) {
    // A proper key pair, but not the one in the settings.
    KeyPair other;
    struct Case {
        const char* what;
        // Stores the signature row of the case, or none; the build itself is already in the table
        // by then.
        std::function<void(SelfUpdateTest&, const std::string&)> store;
        const char* line;
    } cases[] = {
        {"unsigned", [](SelfUpdateTest&, const std::string&) {}, "в UPD_EXE нет подписи Ledgrix.sig"},
        {"other key",
         [&](SelfUpdateTest& t, const std::string& b) { t.AddBuild("Ledgrix.sig", other.Sign(b), "1.0.0.10"); },
         "подпись не прошла проверку"},
        {"other bytes",
         [](SelfUpdateTest& t, const std::string& b) {
             // A real signature by the trusted key, but over a text one byte longer than the
             // stored build.
             t.AddBuild("Ledgrix.sig", t.key_.Sign(b + "x"), "1.0.0.10");
         },
         "подпись не прошла проверку"},
        {"truncated signature",
         [](SelfUpdateTest& t, const std::string& b) {
             // Half of the 64 bytes of a signature.
             t.AddBuild("Ledgrix.sig", t.key_.Sign(b).substr(0, 32), "1.0.0.10");
         },
         "подпись не прошла проверку"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallVersion("1.0.0.9");
        std::string bytes = ProgramWithVersion(built_, "1.0.0.10");
        AddBuild("Ledgrix", bytes, "1.0.0.10");
        c.store(*this, bytes);
        // A refused update does not stop the run: the old build goes on with its export and ends
        // with 0.
        EXPECT_EQ(Run("/DEPS:900"), 0);
        ExpectUntouched(c.what);
        std::string log = LogText();
        EXPECT_NE(log.find("Обнаружена новая версия программы Ledgrix 1.0.0.10\n"), std::string::npos);
        EXPECT_NE(log.find("Обновление программы Ledgrix 1.0.0.10 не установлено: " + std::string(c.line)),
                  std::string::npos)
            << log;
        fs::remove_all(tmp_.path() / "data");
        Exec("delete from UPD_EXE");
    }
}

TEST_F(SelfUpdateTest, BrokenTrustedKeySettingRefusesTheUpdate) {
    InstallVersion("1.0.0.9");
    AddSignedBuild("1.0.0.10");
    // Replaces the good key that SetUp wrote. The stored build is signed properly, so the broken
    // setting is the sole reason for the refusal.
    WriteZrvIni("[Update]\nPublicKey=not-a-key\n");
    EXPECT_EQ(Run(""), 0);
    ExpectUntouched("broken key");
    EXPECT_NE(LogText().find("не установлено: неверный открытый ключ проверки подписи"), std::string::npos);
}

TEST(UpdateSignature, KeyTextAndVerification) {
    KeyPair k;
    // Blanks around the digits are ignored, as they may stand around a value copied into an INI
    // file.
    EXPECT_EQ(ParseUpdatePublicKey(" " + k.Hex() + " ").value(), k.pk);
    EXPECT_TRUE(ParseUpdatePublicKey(kDefaultUpdatePublicKey).has_value());
    // Empty, too short, and not hexadecimal; the next check has one byte too many, 33 instead of
    // 32.
    for (const char* bad : {"", "00", "zz"}) EXPECT_FALSE(ParseUpdatePublicKey(bad).has_value()) << bad;
    EXPECT_FALSE(ParseUpdatePublicKey(k.Hex() + "00").has_value());
    std::string data = "build bytes";
    EXPECT_TRUE(VerifyUpdateSignature(data, k.Sign(data), k.pk));
    EXPECT_FALSE(VerifyUpdateSignature(data + ".", k.Sign(data), k.pk));
    // An empty signature is answered with false, not with an exception.
    EXPECT_FALSE(VerifyUpdateSignature(data, "", k.pk));
}

TEST(UpdateSignature, SigningScriptMakesSignaturesTheProgramAccepts) {
    if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
    test::TempDir d;
    const std::string script = std::string(LGX_SOURCE_DIR) + "/scripts/sign-build.sh";
    // The length is given because the text holds a zero byte: 11 letters and blanks plus two bytes
    // make 13. A plain literal would end before the zero byte.
    const std::string key = d / "key.pem", build = d.Write("Ledgrix", std::string("build bytes\0\1", 13));
    ASSERT_EQ(std::system(("bash '" + script + "' keygen '" + key + "' > '" + (d / "pub") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("bash '" + script + "' sign '" + key + "' '" + build + "'").c_str()), 0);
    // The script prints the public key on standard output; the first 64 characters are its 32
    // bytes in hexadecimal, without the line break behind them.
    auto pub = ParseUpdatePublicKey(test::ReadFileText(d / "pub").substr(0, 64));
    ASSERT_TRUE(pub.has_value());
    std::string sig = test::ReadFileText(build + ".sig");
    EXPECT_TRUE(VerifyUpdateSignature(test::ReadFileText(build), sig, *pub));
    EXPECT_FALSE(VerifyUpdateSignature("other bytes", sig, *pub));
}

TEST(SelfUpdateSwap, FailedMoveIntoPlaceRestoresTheRunningBuild) {
    test::TempDir d;
    std::string p = d.Write("Ledgrix", "running build");
    // A ".old" file of an earlier update is already there, and it must not keep the exchange from
    // working.
    std::string old = d.Write("Ledgrix.old", "older build");
    // The new build is missing, so it cannot take the executable's place.
    EXPECT_THROW(SwapInNewBuild(p, d / "Ledgrix.new", old), ELgxError);
    // After the failure the program is in its place again, so the scheduler's next start still
    // finds something to run.
    EXPECT_EQ(test::ReadFileText(p), "running build");
    EXPECT_FALSE(fs::exists(d / "Ledgrix.new"));

    d.Write("Ledgrix.new", "new build");
    SwapInNewBuild(p, d / "Ledgrix.new", old);
    EXPECT_EQ(test::ReadFileText(p), "new build");
    // The backup now holds the build that was running, not the older one that lay there before.
    EXPECT_EQ(test::ReadFileText(old), "running build");
    EXPECT_FALSE(fs::exists(d / "Ledgrix.new"));
}

}  // namespace
}  // namespace lgx
