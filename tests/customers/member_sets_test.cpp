// The members that write several files (codes 22 and 20: a table per kind of
// document, 14: a table per document), run by the program: a fault part-way
// replaces no file of the output folder (the whole set of a run or none), and
// the status and the log name exactly the files the run wrote, warning about
// tables of an earlier run beside them. Every table is read back by dbfread
// and dbf (read_dbf.py).
#include <gtest/gtest.h>

#include "app/fault_run.h"
#include "delivery/ftp_test_server.h"
#include "customers/per_type_run.h"
#include "platform/files.h"

namespace lgx::test {
namespace {

class MemberSetTest : public PerTypeRunTest {
protected:
    // Every table of the folder read back by both readers.
    void ExpectTablesReadable(const std::string& dir, const std::string& encoding) {
        for (const std::string& name : Files(dir)) {
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".dbf") != 0) continue;
            const DbfRead t = ReadDbf(dir + name, encoding);
            EXPECT_TRUE(t.error.empty()) << name << ": " << t.error;
            EXPECT_FALSE(t.rows.empty()) << name;
        }
    }
    // Removes the files of the output folder (a mount point stays).
    void ClearOut() {
        for (auto& e : fs::directory_iterator(out())) {
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
            fs::remove_all(e.path());
        }
    }
    // The log lines a run added after `before` (the log's text before it).
    std::string LogSince(const std::string& before) const { return LogText().substr(before.size()); }
};

struct SetFaultCase {
    const char* what;
    int code;
    const char* deps;
    const char* from;
    const char* to;
    const char* encoding;
    bool fullDisk;  // else the last table of the set is a read-only file
};

TEST_F(MemberSetTest, AFaultPartWayReplacesNoFileOfTheSet) {
    const SetFaultCase cases[] = {
        {"code 22, the last table read-only", 22, "904", "01.03.2024", "31.03.2024", "cp1251", false},
        {"code 20, the disk full before the last table", 20, "904", "01.03.2024", "31.03.2024", "cp866", true},
        {"code 14, the disk full before the last table", 14, "900", "01.03.2024", "10.03.2024", "cp1251", true},
    };
    SmallDisk disk(out(), "8m");
    std::string skipped;
    for (const SetFaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fullDisk && !disk.Mounted()) {
            skipped += std::string(c.what) + "; ";
            continue;
        }
        ClearOut();
        // A good run: the set and the room it takes.
        ASSERT_EQ(Export(c.code, c.deps, "", c.from, c.to).rfind("Выполнено (", 0), 0u) << LogText();
        const std::vector<std::string> set = Files(out());
        ASSERT_GT(set.size(), 2u);
        ExpectTablesReadable(out(), c.encoding);

        std::vector<std::string> before;
        if (c.fullDisk) {
            // Room for every table but the last: its copy is the one that fails.
            uint64_t pages = 0;
            for (const std::string& name : set) pages += (fs::file_size(out() + name) + 4095) / 4096;
            ClearOut();
            disk.FillLeaving("filler", (pages - 1) * 4096);
            before = {"filler"};
        } else {
            // The previous set, its last table (in the order written) read-only.
            for (const std::string& name : set) tmp_.Write("out/" + name, "previous " + name);
            ASSERT_TRUE(SetReadOnlyFile(out() + "SALESRETURN.dbf", true));
            before = set;
        }
        const std::string log = LogText();
        const std::string status = Export(c.code, c.deps, "", c.from, c.to);
        EXPECT_EQ(status.rfind("Выполнено", 0), std::string::npos) << status;
        EXPECT_NE(status.find("Ошибка"), std::string::npos) << status;
        EXPECT_NE(status.find("Файлы папки выгрузки не заменены, прежние оставлены как были"), std::string::npos)
            << status;
        EXPECT_EQ(LogSince(log).find("Записан файл"), std::string::npos) << LogSince(log);
        // Nothing of the failed run in the output folder, every previous file as it was.
        EXPECT_EQ(Files(out()), before);
        EXPECT_TRUE(HiddenFiles(out()).empty()) << HiddenFiles(out()).front();
        if (!c.fullDisk) {
            for (const std::string& name : set) EXPECT_TRUE(ReadFileText(out() + name) == "previous " + name) << name;
        }
    }
    ClearOut();
    if (!skipped.empty()) GTEST_SKIP() << "no tmpfs could be mounted (" << disk.Error() << "), not tried: " << skipped;
}

// Killed while the set is staged (its fifth temporary being written): every
// previous table as it was, the first four too; the next run removes what
// the killed one left and puts its whole set in place.
TEST_F(MemberSetTest, KilledWhileTheSetIsStagedKeepsThePreviousSet) {
    ASSERT_EQ(Export(22, "904").rfind("Выполнено (", 0), 0u) << LogText();
    const std::vector<std::string> set = Files(out());
    ASSERT_EQ(set.size(), 9u);
    std::map<std::string, std::string> good;
    for (const std::string& name : set) good[name] = ReadFileText(out() + name);

    KillOutcome kill;
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const std::string& name : set) tmp_.Write("out/" + name, "previous " + name);
        ProgramProcess p(tmp_.dir(), exe_, {}, tmp_ / "data", tmp_ / "tmp");
        // The first table of the set: renamed only when all nine are staged.
        kill = KillWhenTempIsWritten(p, out(), "INVOUCES.dbf", 60, 5);
        if (kill.killed && !kill.targetReplaced) break;  // else the kill came during the renames
    }
    ASSERT_TRUE(kill.killed) << LogText();
    ASSERT_FALSE(kill.targetReplaced) << "every kill came after the renames had begun";
    for (const std::string& name : set) EXPECT_TRUE(ReadFileText(out() + name) == "previous " + name) << name;

    ASSERT_EQ(Export(22, "904").rfind("Выполнено (", 0), 0u) << LogText();
    EXPECT_EQ(Files(out()), set);
    EXPECT_TRUE(HiddenFiles(out()).empty()) << "left: " << kill.temp;
    for (const std::string& name : set) EXPECT_TRUE(ReadFileText(out() + name) == good[name]) << name;
    ExpectTablesReadable(out(), "cp1251");
}

struct StaleCase {
    const char* what;
    int code;
    // Files in the output folder before the run: "" an earlier run of the
    // month, a hidden name the temporary a killed run left.
    std::vector<std::string> planted;
    std::string status;                // the status after the run of 20.03, "" for the member's mask
    std::string stale;                 // the files the warning names
};

TEST_F(MemberSetTest, StatusAndLogNameExactlyTheFilesOfThisRun) {
    const StaleCase cases[] = {
        {"code 22 after a run of the month",
         22,
         {"", ".MOVES.dbf.k1ll3d"},
         "Выполнено (" + out() + "SALES.dbf)",
         "CORRECTS.dbf, INVENTS.dbf, INVOUCES.dbf, MOVES.dbf, OPTSALES.dbf, REPRICES.dbf, RETURNS.dbf, "
         "SALESRETURN.dbf"},
        {"code 20 beside a table of an earlier run",
         20,
         {"PRIHOD_BODIES_ALLINONE_01012020000000.dbf", "SALES.dbf", "PRIHOD_BODIES_ALLINONE_0101.dbf", "notes.txt",
          ".PRIHOD_BODIES_ALLINONE_01012020000000.dbf.k1ll3d"},
         "",
         "PRIHOD_BODIES_ALLINONE_01012020000000.dbf"},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out());
        fs::create_directories(out());
        for (const std::string& name : c.planted) {
            if (name.empty())
                ASSERT_EQ(Export(c.code, "904").rfind("Выполнено (", 0), 0u) << LogText();
            else
                tmp_.Write("out/" + name, "an earlier file");
        }
        const std::string log = LogText();
        const std::string status = Export(c.code, "904", "", "20.03.2024", "20.03.2024");
        const std::string runLog = LogSince(log);
        // The period has sale receipts only: one table, two records.
        std::string sales = "SALES.dbf";
        if (c.status.empty()) {
            // The member's mask of this run's tables, as before.
            const std::string head = "Выполнено (" + out() + "*_BODIES_ALLINONE_";
            ASSERT_EQ(status.rfind(head, 0), 0u) << status;
            ASSERT_EQ(status.size(), head.size() + 14 + 5) << status;
            sales = "SALES" + status.substr(head.size() - 17, 17 + 14 + 4);
        } else {
            EXPECT_EQ(status, c.status) << runLog;
        }
        const DbfRead t = ReadDbf(out() + sales, c.code == 20 ? "cp866" : "cp1251");
        ASSERT_TRUE(t.error.empty()) << t.error;
        EXPECT_EQ(t.rows.size(), 2u);
        EXPECT_NE(runLog.find("   Записан файл " + out() + sales + " (записей: 2)\n"), std::string::npos) << runLog;
        EXPECT_NE(runLog.find("Внимание! В папке выгрузки " + out() +
                              " есть файлы этого набора, не записанные этим прогоном (остались от прежней "
                              "выгрузки): " +
                              c.stale + "\n"),
                  std::string::npos)
            << runLog;
        EXPECT_EQ(runLog.find("Записан файл", runLog.find("Записан файл") + 1), std::string::npos) << runLog;
        // What a killed run left beside a table this run did not write is gone too.
        EXPECT_TRUE(HiddenFiles(out()).empty()) << HiddenFiles(out()).front();
    }
}

// Delivered by FTP: the status names every table of the run by its name on
// the server, as it names a single file.
TEST_F(MemberSetTest, DeliveredTablesAreNamedOnTheServer) {
    FtpServer server;
    fs::create_directories(server.root() / "in");
    const std::string ftp = "<Выгрузка>FTP</Выгрузка><FTP Host=\"127.0.0.1\" Port=\"" + std::to_string(server.port()) +
                            "\" User=\"" + FtpServer::kUser + "\" Password=\"" + FtpServer::kPass + "\" Dir=\"/in\"/>";
    const std::string status = Export(22, "904", ftp, "20.03.2024", "21.03.2024");
    const std::string remote = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/in/";
    EXPECT_EQ(status, "Выполнено (" + remote + "SALES.dbf, " + remote + "SALESRETURN.dbf)") << LogText();
    for (const char* name : {"SALES.dbf", "SALESRETURN.dbf"}) {
        const DbfRead t = ReadDbf((server.root() / "in" / name).string(), "cp1251");
        EXPECT_TRUE(t.error.empty()) << name << ": " << t.error;
        EXPECT_FALSE(t.rows.empty()) << name;
    }
}

}  // namespace
}  // namespace lgx::test
