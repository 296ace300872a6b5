/*
 * Checks the general helpers: folder names, version numbers, command line switches, file
 * operations that raise, folder clearing, file lists and character sets. The pure functions are
 * run through tables of input and expected result. Those that touch the disk work in a temporary
 * folder that belongs to the one test, and their failures are compared as complete messages caught
 * by MessageOf. Where systems differ, the path style is passed in or the expected result is worked
 * out at run time.
 */
#include "infra/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "infra/errors.h"
#include "platform/files.h"
#include "platform/version_stamp.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

// Returns a marker when f raises nothing, so that a missing exception shows up as a text mismatch;
// types other than ELgxError pass through.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ELgxError& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(Utils, NormalDirInBothForms) {
    // In Windows style a single letter is taken for a drive and gains a colon, while "1" is an
    // ordinary folder name. An empty name stays empty in both styles, because adding a delimiter
    // would turn it into the root.
    struct Case { const char* dir; PathStyle style; const char* expected; };
    const Case cases[] = {
        {"D", PathStyle::Windows, "D:\\"},          {"d", PathStyle::Windows, "d:\\"},
        {"D:", PathStyle::Windows, "D:\\"},         {"C:\\out", PathStyle::Windows, "C:\\out\\"},
        {"C:\\out\\", PathStyle::Windows, "C:\\out\\"}, {"", PathStyle::Windows, ""},
        {"1", PathStyle::Windows, "1\\"},
        {"D", PathStyle::Posix, "D/"},              {"/out", PathStyle::Posix, "/out/"},
        {"/out/", PathStyle::Posix, "/out/"},       {"", PathStyle::Posix, ""},
        {"/", PathStyle::Posix, "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalDir(c.dir, c.style), c.expected) << c.dir;
}

TEST(Utils, FileVersion2Int) {
    struct Case { const char* text; int64_t value; };
    const Case cases[] = {
        {"1.2.3.4", 281483566841860LL}, {"1..2.3.4", 281483566841860LL}, {"1.2.3", 0},
        {"1.2.3.4.5", 0},               {"", 0},                         {"a.2.3.4", 0x0000000200030004LL},
        {"0.0.0.1", 1},                 {".1.0.0.1.", 0x0001000000000001LL},
        {"65535.0.0.0", static_cast<int64_t>(0xFFFF000000000000ULL)},
    };
    for (const auto& c : cases) EXPECT_EQ(FileVersion2Int(c.text), c.value) << c.text;
}

TEST(Utils, FindCmdLineSwitchN) {
    const std::vector<std::string> args = {"Ledgrix", "/DEPS:1", "-log_console", "/PASS", "x", "-L"};
    // The result is an index into args, and 0 means not found, which works because args[0] is the
    // program and is not searched. "DEPS" fails because the argument is "/DEPS:1" and the whole
    // text after the prefix must match.
    struct Case { const char* sw; int pos; };
    const Case cases[] = {{"LOG_CONSOLE", 2}, {"pass", 3}, {"l", 5}, {"DEPS", 0}, {"x", 0}, {"Ledgrix", 0}};
    for (const auto& c : cases) EXPECT_EQ(FindCmdLineSwitchN(c.sw, args), c.pos) << c.sw;
}

TEST(Utils, FileOperationMessages) {
    test::TempDir tmp;
    std::string none = tmp / "none.txt", dst = tmp / "d.txt";
    // The system's text is fetched at run time because its wording varies; the messages below
    // differ in what surrounds it, so each is spelled out.
    std::string enoent = OsErrorText(ENOENT) + " [" + std::to_string(ENOENT) + "]";
    EXPECT_EQ(MessageOf([&] { CopyFileExcept(none, dst); }),
              "Ошибка копирования файла " + none + " в " + dst + ".\r\n" + enoent);
    EXPECT_EQ(MessageOf([&] { MoveFileExcept(none, dst); }),
              "Ошибка переименования файла " + none + " в " + dst + ":\r\n" + enoent + ".");
    EXPECT_EQ(MessageOf([&] { DeleteFileExcept(none); }), "Ошибка удаления файла " + none + " : " + enoent + ".");
    std::string file = tmp.Write("f", "");
    // f is a plain file, so no folder can be created beneath it.
    EXPECT_EQ(MessageOf([&] { ForceDirEx(file + "/sub"); }), "Не удалось создать папку " + file + "/sub");

    std::string a = tmp.Write("a.txt", "A");
    // One file passes through all three calls, so a step that silently did nothing would make the
    // next one raise.
    CopyFileExcept(a, dst);
    MoveFileExcept(dst, tmp / "e.txt");
    DeleteFileExcept(tmp / "e.txt");
    ForceDirEx(tmp / "x/y");
    EXPECT_TRUE(DirectoryExists(tmp / "x/y"));
}

TEST(Utils, ClearDirLeavesReadOnlyFiles) {
    test::TempDir tmp;
    tmp.Write("w/a.txt", "a");
    tmp.Write("w/sub/b.txt", "b");
    tmp.Write("w/sub/deeper/c.txt", "c");
    std::string ro = tmp.Write("w/ro.txt", "r");
    SetReadOnlyFile(ro, true);
    // With false the folder itself is kept and its contents go, nested folders included.
    ClearDir(tmp / "w", false);
    std::vector<DirEntry> left;
    ListDirectory(tmp / "w", left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "ro.txt");

    ClearDir(tmp / "w", true);  // the read-only file keeps the folder
    EXPECT_TRUE(DirectoryExists(tmp / "w"));
    SetReadOnlyFile(ro, false);
    ClearDir(tmp / "w", true);
    // With the attribute lifted, the same call now removes the file and then the folder.
    EXPECT_FALSE(DirectoryExists(tmp / "w"));
    ClearDir(tmp / "missing", true);  // no failure
}

TEST(Utils, CreateFileListMatchesFilesOnlyAndSkipsKnownNames) {
    test::TempDir tmp;
    for (const char* n : {"b.dbf", "a.dbf", "c.txt", "A2.DBF"}) tmp.Write(n, "");
    // The name fits the mask, but it is a folder and so must not be listed.
    std::filesystem::create_directory(tmp / "dir.dbf");
    // The list is added to, not replaced. b.dbf is skipped because B.DBF is already there, a
    // comparison that ignores case on every system.
    std::vector<std::string> list = {"B.DBF"};
    CreateFileList(tmp.path().string(), "*.dbf", list);
    // Windows' file search ignores the case of letters, Linux' does not.
    const bool anyCase = MatchesMask("A2.DBF", "*.dbf");
    std::vector<std::string> expected{"B.DBF", "a.dbf"};
    // Upper-case letters sort before lower-case ones by byte value, so A2.DBF goes ahead of a.dbf.
    if (anyCase) expected.insert(expected.begin() + 1, "A2.DBF");
    // Folder order is not fixed, so the found names are sorted, while the entry that was there
    // first must keep its place.
    std::sort(list.begin() + 1, list.end());
    EXPECT_EQ(list, expected);
    // A missing folder adds nothing and raises nothing.
    CreateFileList(tmp / "missing", "*", list);
    EXPECT_EQ(list.size(), expected.size());
}

TEST(Utils, GetFileVersionReadsTheStamp) {
    test::TempDir tmp;
    WriteVersionStampedFile(tmp / "x", "3.1.4.1");
    EXPECT_EQ(GetFileVersion(tmp / "x"), "3.1.4.1");
    // A file without a stamp gives an empty version, not an error.
    EXPECT_EQ(GetFileVersion(tmp.Write("y", "plain")), "");
}

TEST(Utils, StringHelpers) {
    TCharSet digits = CharRange('0', '9');
    // Each matching character is replaced by itself: the run "22" becomes two underscores, not
    // one.
    EXPECT_EQ(ReplaceChars("a1b22", digits, U'_'), "a_b__");
    EXPECT_EQ(ReplaceChars("Счёт 12", digits, U'№'), "Счёт №№");  // Cyrillic never a member
    EXPECT_EQ(DeleteChars("ДокНом: 12/3", MakeCharSet("/: ")), "ДокНом123");
    TCharSet nbsp;
    nbsp.set(0xA0);
    EXPECT_EQ(DeleteChars("1\u00A0000", nbsp), "1000");  // code point 160 is a member
    struct VC { const char* s; const char* allowed; bool ok; };
    // Empty text passes even with an empty allowed set. The Cyrillic cases need comparison by
    // whole characters: д and в share their first UTF-8 byte.
    const VC vc[] = {{"", "", true}, {"123", "0123456789", true}, {"12a", "0123456789", false},
                     {"да", "адн", true}, {"дв", "адн", false}};
    for (const auto& c : vc) EXPECT_EQ(ValidChars(c.s, c.allowed), c.ok) << c.s;
    // The separator is added only to text that is not empty, so a list can be built up without a
    // leading comma.
    EXPECT_EQ(AddComma("", ","), "");
    EXPECT_EQ(AddComma("1", ",") + "2", "1,2");
    EXPECT_EQ(CoalesceStr({"", "", "x", "y"}), "x");
    EXPECT_EQ(CoalesceStr({"", ""}), "");
}

}  // namespace
}  // namespace lgx
