/*
 * Edits INI text in memory or in temporary files and compares the whole result, byte for byte
 * where encoding matters, so a stray change to an untouched line fails as surely as a wrong value.
 * Tests without a disk go from FromText through a write or delete to Text; the others go from Load
 * through WriteString to Save and then read the file's bytes back. Some load the result again, or
 * read it through TIniReader, to show that what was written can be found. The tests share kSample
 * as a constant and otherwise build their own input, so they can run in any order.
 */
#include "infra/ini_file.h"

#include <gtest/gtest.h>

#include "infra/errors.h"
#include "infra/ini_reader.h"
#include "infra/text_encoder.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

// Packs the awkward input into one text: a byte-order mark, spaces round a key and its value, a
// section that returns in another letter case, and a key repeated there as "t". Several tests
// derive their expected text from it, so a change here alters their results too.
const char kSample[] =
    "\xEF\xBB\xBF; comment line\r\n"
    "[PARAMS]\r\n"
    "  Pattern =  Схема 1  \r\n"
    "T=2\r\n"
    "\r\n"
    "[Результат]\r\n"
    "Дата=01.02.2024\r\n"
    "\r\n"
    "[params]\r\n"
    "Extra=x\r\n"
    "t=ignored\r\n";

TEST(IniFile, LooksUpCaseInsensitivelyAndTrims) {
    IniFile ini = IniFile::FromText(kSample);
    struct Case { const char* section; const char* key; std::optional<std::string> value; };
    // The padded line "  Pattern =  Схема 1  " must read as "Схема 1": outer spaces go, the inner
    // one stays. "РЕЗУЛЬТАТ" and "дата" need case folding for Cyrillic letters as well, which an
    // ASCII-only comparison would miss.
    const Case cases[] = {
        {"PARAMS", "pattern", "Схема 1"},
        {"params", "PATTERN", "Схема 1"},
        {"РЕЗУЛЬТАТ", "дата", "01.02.2024"},
        {"Params", "Extra", "x"},        // second block of the same section
        {"PARAMS", "T", "2"},            // first occurrence wins
        {"PARAMS", "missing", std::nullopt},
        {"nosuch", "T", std::nullopt},
    };
    // Get returns an optional, and a missing key and a missing section both give nullopt.
    for (const auto& c : cases) EXPECT_EQ(ini.Get(c.section, c.key), c.value) << c.section << "/" << c.key;
}

TEST(IniFile, ListsSectionsAndKeysInFileOrder) {
    IniFile ini = IniFile::FromText(kSample);
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"PARAMS", "Результат"}));
    // Keys come from both PARAMS blocks, but "t" is left out as a repeat of "T". ReadSectionValues
    // below works on lines instead, so it still lists "t=ignored".
    EXPECT_EQ(ini.ReadSection("params"), (std::vector<std::string>{"Pattern", "T", "Extra"}));
    EXPECT_EQ(ini.ReadSectionValues("PARAMS"),
              (std::vector<std::string>{"Pattern=Схема 1", "T=2", "Extra=x", "t=ignored"}));
}

TEST(IniFile, WritingChangesOnlyTheKeysLine) {
    IniFile ini = IniFile::FromText(kSample);
    // The names are given in another letter case on purpose: the existing line must be found and
    // keep its own spelling "Дата", with no second key added.
    ini.WriteString("результат", "ДАТА", "05.03.2024");
    std::string expected = kSample;
    expected.replace(expected.find("Дата=01.02.2024"), std::string("Дата=01.02.2024").size(), "Дата=05.03.2024");
    EXPECT_EQ(ini.Text(), expected);
}

TEST(IniFile, NewKeyGoesToTheEndOfItsSectionBeforeBlankLines) {
    IniFile ini = IniFile::FromText(kSample);
    ini.WriteString("Результат", "Итог", "Успешно");
    std::string expected = kSample;
    // The insertion point is just after the section's last filled line, so the blank line that
    // separates it from the next block stays below the new key.
    expected.insert(expected.find("Дата=01.02.2024\r\n") + std::string("Дата=01.02.2024\r\n").size(),
                    "Итог=Успешно\r\n");
    EXPECT_EQ(ini.Text(), expected);
}

TEST(IniFile, MissingSectionIsCreatedAtTheEnd) {
    // The text uses bare "\n", and the added lines must follow it. A blank line is put between the
    // old content and the new section.
    IniFile ini = IniFile::FromText("[A]\nx=1\n");
    ini.WriteString("Результат", "Итог", "ok");
    EXPECT_EQ(ini.Text(), "[A]\nx=1\n\n[Результат]\nИтог=ok\n");

    // Empty text has no line end to copy and nothing to separate from, so the section starts at
    // once and "\r\n" is used.
    IniFile empty = IniFile::FromText("");
    empty.WriteString("S", "k", "v");
    EXPECT_EQ(empty.Text(), "[S]\r\nk=v\r\n");
}

TEST(IniFile, KeepsAFileWithoutFinalLineEnd) {
    IniFile ini = IniFile::FromText("[A]\nx=1");
    EXPECT_EQ(ini.Text(), "[A]\nx=1");
    // The line break goes between x=1 and the new line, not after it, so the text still ends
    // without one.
    ini.WriteString("A", "y", "2");
    EXPECT_EQ(ini.Text(), "[A]\nx=1\ny=2");
}

TEST(IniFile, DeleteKeyRemovesOnlyThatLine) {
    IniFile ini = IniFile::FromText("[A]\nx=1\ny=2\n");
    ini.DeleteKey("a", "X");
    EXPECT_EQ(ini.Text(), "[A]\ny=2\n");
}

TEST(IniFile, Windows1251FileIsReadAndSavedInItsCodePage) {
    test::TempDir tmp;
    // These bytes are not valid UTF-8, which is what lets Load tell the code page without a mark.
    // The added "да" must be saved as the two bytes E4 E0; in UTF-8 it would take four.
    std::string path = tmp.Write("a.ini", "[\xD0\xE5\xE7]\r\nk=\xEF\xF0\xE8\xE2\xE5\xF2\r\n");  // [Рез] k=привет
    IniFile ini = IniFile::Load(path);
    EXPECT_EQ(ini.ReadString("Рез", "k"), "привет");
    ini.WriteString("Рез", "m", "да");
    ini.Save();
    EXPECT_EQ(test::ReadFileText(path), "[\xD0\xE5\xE7]\r\nk=\xEF\xF0\xE8\xE2\xE5\xF2\r\nm=\xE4\xE0\r\n");
}

// The Windows-1251 bytes of a UTF-8 text.
std::string In1251(const std::string& text) { return TTextEncoder(CodePage::Ansi1251).Encode(text); }

// A file with lines of both encodings (another editor added one) is decided
// line by line: every value reads right, the lines not written keep their
// bytes, a written line takes the encoding of the line it replaces, a new key
// that of its section's header, a new section that of most lines.
TEST(IniFile, MixedFileIsDecidedLineByLine) {
    // Each case gives the file before and after the same three writes. In the last one the
    // byte-order mark does not decide: of the lines with Cyrillic letters one is UTF-8 and two are
    // 1251, so the new section is written in 1251.
    const struct Case {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"UTF-8 with one 1251 comment",
         "[PARAMS]\r\nPATTERN=Бухгалтерия\r\n" + In1251("; правка другим редактором") +
             "\r\n[Результат]\r\nСтатус=Выполнено (вчера)\r\n",
         "[PARAMS]\r\nPATTERN=Бухгалтерия\r\n" + In1251("; правка другим редактором") +
             "\r\n[Результат]\r\nСтатус=Ошибка : сегодня\r\nСхема=Тест\r\n\r\n[Новая]\r\nключ=значение\r\n"},
        {"1251 with one UTF-8 comment",
         In1251("[PARAMS]\r\nPATTERN=Бухгалтерия\r\n") + "; правка в UTF-8\r\n" +
             In1251("[Результат]\r\nСтатус=Выполнено (вчера)\r\n"),
         In1251("[PARAMS]\r\nPATTERN=Бухгалтерия\r\n") + "; правка в UTF-8\r\n" +
             In1251("[Результат]\r\nСтатус=Ошибка : сегодня\r\nСхема=Тест\r\n\r\n[Новая]\r\nключ=значение\r\n")},
        {"a UTF-8 section and a 1251 one, LF and a byte-order mark",
         "\xEF\xBB\xBF[PARAMS]\nPATTERN=Бухгалтерия\n" + In1251("[Результат]\nСтатус=Выполнено (вчера)\n"),
         "\xEF\xBB\xBF[PARAMS]\nPATTERN=Бухгалтерия\n" +
             In1251("[Результат]\nСтатус=Ошибка : сегодня\nСхема=Тест\n\n[Новая]\nключ=значение\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir tmp;
        const std::string path = tmp.Write("a.ini", c.before);
        IniFile ini = IniFile::Load(path);
        EXPECT_EQ(ini.ReadString("PARAMS", "PATTERN"), "Бухгалтерия");
        EXPECT_EQ(ini.ReadString("Результат", "Статус"), "Выполнено (вчера)");
        EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"PARAMS", "Результат"}));
        // Saved before any write, to show that loading and saving alone do not bring the lines to
        // one encoding.
        ini.Save();
        EXPECT_EQ(test::ReadFileText(path), c.before) << "saved unchanged, byte for byte";
        // The three writes take the three paths in turn: a replaced line, a new key in an existing
        // section, and a new section.
        ini.WriteString("Результат", "Статус", "Ошибка : сегодня");
        ini.WriteString("Результат", "Схема", "Тест");
        ini.WriteString("Новая", "ключ", "значение");
        ini.Save();
        EXPECT_EQ(test::ReadFileText(path), c.after);
        EXPECT_EQ(IniFile::Load(path).ReadString("Результат", "Статус"), "Ошибка : сегодня");
    }
}

TEST(IniFile, LinesNotWrittenKeepTheirBytesInA1251File) {
    // 0x98 has no character in 1251: encoded again it would become "?".
    test::TempDir tmp;
    const std::string path = tmp.Write("a.ini", In1251("; отметка ") + "\x98\r\n" + In1251("[Рез]\r\nk=1\r\n"));
    IniFile ini = IniFile::Load(path);
    // The old line k=1 is plain ASCII and fits both encodings, so it cannot settle the matter
    // itself; the new value must still come out in 1251 like the header above it.
    ini.WriteString("Рез", "k", "два");
    ini.Save();
    EXPECT_EQ(test::ReadFileText(path), In1251("; отметка ") + "\x98\r\n" + In1251("[Рез]\r\nk=два\r\n"));
}

TEST(IniFile, MergeSectionLeavesOneBlockThatReadsTheSame) {
    // A UTF-8 status and a second one in 1251, as a faulty writer left them.
    const std::string before = "[Результат]\r\nСтатус=Выполнено\r\n\r\n[PARAMS]\r\nT=1\r\n" +
                               In1251("[Результат]\r\nСтатус=Ошибка\r\n; его комментарий\r\nЛишний=1\r\n");
    IniFile ini = IniFile::FromText(before);
    EXPECT_EQ(ini.ReadString("Результат", "Статус"), "Выполнено");
    EXPECT_EQ(ini.ReadString("Результат", "Лишний"), "1");
    // The second "Статус" is dropped, since reads already took the first. The comment and "Лишний"
    // move up to the end of the first block, before its blank line. Text returns them in UTF-8
    // although they came in as 1251.
    ini.MergeSection("результат");
    EXPECT_EQ(ini.Text(),
              "[Результат]\r\nСтатус=Выполнено\r\n; его комментарий\r\nЛишний=1\r\n\r\n[PARAMS]\r\nT=1\r\n");
    EXPECT_EQ(ini.ReadString("Результат", "Лишний"), "1");
    // A section with a single block must come through unchanged.
    IniFile once = IniFile::FromText("[A]\nx=1\n[B]\ny=2\n");
    once.MergeSection("A");
    EXPECT_EQ(once.Text(), "[A]\nx=1\n[B]\ny=2\n");
}

TEST(IniFile, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
    test::TempDir tmp;
    std::string path = tmp.Write("p.ini", kSample);
    IniFile ini = IniFile::Load(path);
    ini.WriteString("PARAMS", "T", "3");
    ini.Save();
    EXPECT_EQ(IniFile::Load(path).ReadString("PARAMS", "T"), "3");
    int files = 0;
    // Counts whatever is in the folder, so a leftover temporary file under any name would make it
    // 2.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tmp.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniFile, MissingFileLoadsEmptyAndSaveCreatesIt) {
    test::TempDir tmp;
    // Loading a path that does not exist raises nothing and gives an object with no sections; the
    // file first appears on Save.
    IniFile ini = IniFile::Load(tmp / "new.ini");
    EXPECT_TRUE(ini.Sections().empty());
    ini.WriteString("S", "k", "v");
    ini.Save();
    EXPECT_EQ(test::ReadFileText(tmp / "new.ini"), "[S]\r\nk=v\r\n");
}

// Folder and file names in Cyrillic letters: the settings of an installation
// under "C:\\Аптека" are found, read and saved on every system.
TEST(IniFile, CyrillicFolderAndFileName) {
    test::TempDir tmp;
    const std::string dir = tmp.dir() + "Настройки";
    ASSERT_TRUE(OsForceDirectories(dir));
    const std::string path = dir + kPathDelim + "Выгрузка.ini";
    IniFile ini = IniFile::Load(path);
    ini.WriteString("PARAMS", "OUTDIR", "Выгрузка");
    ini.Save();
    ini.WriteString("PARAMS", "T", "2");
    ini.Save();  // replaces the file written a moment ago
    ASSERT_TRUE(TIniReader::IniFileExists(path));
    // Read back through the other INI class, so the Cyrillic path has to work there too, both for
    // an object and for the static call.
    EXPECT_EQ(TIniReader(path, "PARAMS").ReadStrEx("T", "PARAMS"), "2");
    EXPECT_EQ(TIniReader::ReadString(path, "PARAMS", "OUTDIR", ""), "Выгрузка");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir, entries));
    ASSERT_EQ(entries.size(), 1u) << "no temporary file is left";
    EXPECT_EQ(entries[0].name, "Выгрузка.ini");
}

// A save that cannot replace its target says why and leaves nothing beside it.
TEST(IniFile, SaveOverAFolderRaisesAndLeavesNoTemporaryFile) {
    test::TempDir tmp;
    const std::string path = tmp / "taken.ini";
    // A folder holding the target's name makes the write fail even though the parent folder is
    // writable.
    ASSERT_TRUE(OsForceDirectories(path));
    IniFile ini;
    ini.WriteString("S", "k", "v");
    try {
        ini.SaveAs(path);
        FAIL();
    } catch (const ELgxError& e) {
        // rfind with position 0 tests for a prefix. Only the fixed part with the path is compared,
        // because the reason after the colon depends on the system.
        EXPECT_EQ(std::string(e.what()).rfind("Не удалось записать файл " + path + " : ", 0), 0u) << e.what();
    }
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(tmp.dir(), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "taken.ini");
}

TEST(IniFile, SaveIntoMissingFolderRaises) {
    test::TempDir tmp;
    IniFile ini;
    // SaveAs does not create the folders on the way to the file.
    EXPECT_THROW(ini.SaveAs(tmp / "no/such/dir.ini"), std::runtime_error);
}

}  // namespace
}  // namespace lgx
