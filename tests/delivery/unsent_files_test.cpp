/*
 * Checks what happens to files a previous run left in the temporary folder, and how the address of
 * an uploaded file is spelled. KeepUnsentFiles moves the leftovers, subfolders included, to a
 * second folder and returns one line for each; a name already taken there gets a number.
 * FtpRemoteName builds the address from host, port and folder.
 */
#include "delivery/unsent_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;

// With the error code a missing folder gives an empty list instead of an exception. The sort is
// needed because directory order is unspecified.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UnsentFiles, LeftoversAreMovedAsideUnderFreeNames) {
    test::TempDir d;
    const std::string tmp = d.dir() + "Tmp" + kPathDelim;
    const std::string unsent = d.dir() + "Unsent" + kPathDelim;
    d.Write("Tmp/a.txt", "new a");
    d.Write("Tmp/b.dbf", "b");
    d.Write("Tmp/noext", "n");
    d.Write("Tmp/sub/inner.xml", "i");
    // Names an earlier run already kept.
    d.Write("Unsent/a.txt", "old a");
    // With both a.txt and "a (2).txt" taken, the new a.txt must become "a (3).txt": the number
    // goes before the extension and counts up to the first free one.
    d.Write("Unsent/a (2).txt", "older a");
    d.Write("Unsent/noext", "old n");

    const std::vector<std::string> lines = KeepUnsentFiles(tmp, unsent);
    const std::string moved = "Неотправленный файл прошлой выгрузки перенесён в " + unsent;
    // The lines come in name order and give the new name, not the old one.
    EXPECT_EQ(lines, (std::vector<std::string>{moved + "a (3).txt", moved + "b.dbf", moved + "noext (2)",
                                               moved + "sub"}));
    EXPECT_TRUE(Names(tmp).empty());
    EXPECT_EQ(Names(unsent), (std::vector<std::string>{"a (2).txt", "a (3).txt", "a.txt", "b.dbf", "noext",
                                                       "noext (2)", "sub"}));
    // The kept file must not be overwritten.
    EXPECT_EQ(test::ReadFileText(unsent + "a.txt"), "old a");
    EXPECT_EQ(test::ReadFileText(unsent + "a (3).txt"), "new a");
    EXPECT_EQ(test::ReadFileText(unsent + "sub/inner.xml"), "i");

    // An empty folder gives nothing to report and makes no folder.
    EXPECT_TRUE(KeepUnsentFiles(tmp, d / "Other/").empty());
    EXPECT_FALSE(fs::exists(d / "Other"));
}

TEST(UnsentFiles, RemoteName) {
    struct Case {
        const char* host;
        int port;
        const char* dir;
        const char* name;
    } cases[] = {
        {"ftp.example", 21, "/in", "ftp://ftp.example/in/a.txt"},
        {"ftp.example", 2121, "in/", "ftp://ftp.example:2121/in/a.txt"},
        {"ftp.example:2121", 2121, "", "ftp://ftp.example:2121/a.txt"},
        {"10.0.0.1", 21, "/a/b/", "ftp://10.0.0.1/a/b/a.txt"},
        {"10.0.0.1", 21, "\\", "ftp://10.0.0.1/a.txt"},
    };
    // Port 21 is left out, and a port already in the host is not written twice. Slashes are evened
    // out: "in/" with port 2121 gives ":2121/in/a.txt", while "" and a lone backslash both give
    // "/a.txt".
    for (const auto& c : cases) {
        TParamsFTP p;
        p.FtpHost = c.host;
        p.FtpPort = c.port;
        p.FtpDir = c.dir;
        EXPECT_EQ(FtpRemoteName(p, "a.txt"), c.name) << c.host << " " << c.dir;
    }
}

}  // namespace
}  // namespace lgx
