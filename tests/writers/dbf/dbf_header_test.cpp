// The header bytes of the four table versions.
#include <gtest/gtest.h>

#include "writers/dbf/dbf_table.h"
#include "writers/dbf/dbf_test_reader.h"
#include "writers/dbf/dbf_test_util.h"

namespace lgx {
namespace {

using test::Hex;
using test::Unhex;

// Creates tables without records and compares the bytes of the finished files with the headers
// they must have. CreateEmpty puts the definition into a TDbfTable, creates and closes it, and
// returns the file's bytes, which the tests then slice at fixed offsets. Descriptors start at byte
// 32 and take 32 bytes in the older layout; in dBase 7 they start at byte 68 and take 48. The
// tests for the local date and for bad definitions drive TDbfTable themselves, and the last one
// checks the level functions without a file.
std::string CreateEmpty(const std::string& path, TDbfVersion v, const std::vector<TDbfFieldDef>& fields,
                        bool oem = false) {
    TDbfTable t;
    t.SetFileName(path);
    t.SetVersion(v);
    t.SetOem(oem);
    // A fixed date makes header bytes 1 to 3 the same on each run; without it the local date would
    // be written.
    t.SetCreationDate(2024, 3, 7);
    for (const auto& f : fields) t.AddField(f);
    t.Create();
    // Closing before the read gives the tests the bytes of a finished table.
    t.Close();
    return test::ReadWholeFile(path);
}

// The fixed part takes 32 bytes, three descriptors 32 each and the closing 0D 1A two: 32 + 96 + 2
// = 130, stored at byte 8 as 82 00. The record length at byte 10 is 1 + 20 + 12 + 8 = 41, or 29
// 00, where the 1 is the deletion flag. DT is defined with length 0 and still gets 08.
TEST(DbfHeader, EmptyDBase3TableIsExactly130BytesEndingWith0D1A) {
    auto dir = test::FreshTestDir();
    std::string bytes = CreateEmpty((dir / "T.DBF").string(), TDbfVersion::DBase3,
                                    {{"NAME", 'C', 20, 0}, {"SUM", 'N', 12, 2}, {"DT", 'D', 0, 0}});
    std::string expected = Unhex(
        "03 7C 03 07 00 00 00 00 82 00 29 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "4E 41 4D 45 00 00 00 00 00 00 00 43 00 00 00 00 14 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00"
        "53 55 4D 00 00 00 00 00 00 00 00 4E 00 00 00 00 0C 02 00 01 00 00 00 01 00 00 00 00 00 00 00 00"
        "44 54 00 00 00 00 00 00 00 00 00 44 00 00 00 00 08 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00"
        "0D 1A");
    EXPECT_EQ(Hex(bytes), Hex(expected));
    EXPECT_EQ(bytes.size(), 130u);
}

TEST(DbfHeader, VersionByteAndHeaderSizesPerVersion) {
    auto dir = test::FreshTestDir();
    struct Case {
        TDbfVersion v;
        int versionByte;
        // Includes the closing 0D 1A, so the same number is also the size of an empty file: 32 +
        // 32 + 2 = 66 for the first three versions and 68 + 48 + 2 = 118 for dBase 7.
        size_t headerLength;  // one C field
    } cases[] = {
        {TDbfVersion::DBase3, 0x03, 34 + 32},
        {TDbfVersion::DBase4, 0x03, 34 + 32},
        {TDbfVersion::FoxPro, 0x03, 34 + 32},
        {TDbfVersion::DBase7, 0x04, 70 + 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DbfVersionName(c.v));
        std::string bytes = CreateEmpty((dir / "V.DBF").string(), c.v, {{"A", 'C', 5, 0}});
        ASSERT_EQ(bytes.size(), c.headerLength);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.versionByte);
        // The low byte comes first: 66 is stored as 42 00 and 118 as 76 00. The casts keep a byte
        // of 0x80 or more from turning negative where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8, c.headerLength);
        EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));  // flags and language driver stay 0
    }
}

// The year is stored as its distance from 1900, here 2024 - 1900 = 124, while March is stored as
// plain 3 and not counted from zero.
TEST(DbfHeader, YearByteOfA2024TableIs124) {
    auto dir = test::FreshTestDir();
    std::string bytes = CreateEmpty((dir / "Y.DBF").string(), TDbfVersion::DBase3, {{"A", 'C', 1, 0}});
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 124);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 7);
}

TEST(DbfHeader, WithoutAGivenDateTheLocalDateIsWritten) {
    auto dir = test::FreshTestDir();
    auto path = (dir / "D.DBF").string();
    std::time_t now = std::time(nullptr);
    // The result is copied because localtime returns a pointer to storage that a later call may
    // overwrite.
    std::tm tm = *std::localtime(&now);
    TDbfTable t;
    t.SetFileName(path);
    t.AddField("A", 'C', 1);
    t.Create();
    t.Close();
    auto f = test::ReadDbf(path);
    // tm counts years from 1900 and months from 0, while ReadDbf returns the full year and a month
    // starting at 1.
    EXPECT_EQ(f.year, tm.tm_year + 1900);
    EXPECT_EQ(f.month, tm.tm_mon + 1);
    EXPECT_EQ(f.day, tm.tm_mday);
}

TEST(DbfHeader, TwelveCharacterNameKeepsTenIn32ByteAndAllIn48ByteDescriptor) {
    auto dir = test::FreshTestDir();
    std::string d3 = CreateEmpty((dir / "N3.DBF").string(), TDbfVersion::DBase3, {{"ABCDEFGHIJKL", 'C', 5, 0}});
    // Ten characters and a zero byte fill the name slot, so the type letter sits at byte 11. The
    // explicit length 12 is needed because the literal contains a zero byte, which would otherwise
    // end the string.
    EXPECT_EQ(Hex(d3.substr(32, 12)), Hex(std::string("ABCDEFGHIJ\0C", 12)));
    std::string d7 = CreateEmpty((dir / "N7.DBF").string(), TDbfVersion::DBase7, {{"ABCDEFGHIJKL", 'C', 5, 0}});
    // The name slot is 32 bytes here: 12 characters, 20 zero bytes, then the type letter at byte
    // 32, which makes 33 bytes to compare.
    EXPECT_EQ(Hex(d7.substr(68, 33)), Hex(std::string("ABCDEFGHIJKL") + std::string(20, '\0') + "C"));
}

TEST(DbfHeader, DBase7DescriptorsAndBlock) {
    auto dir = test::FreshTestDir();
    std::string b = CreateEmpty((dir / "S7.DBF").string(), TDbfVersion::DBase7,
                                {{"ID", 'I', 0, 0}, {"TS", '@', 0, 0}, {"SUM", 'N', 15, 4}, {"NOTE", 'C', 300, 0}});
    ASSERT_EQ(b.size(), 70u + 4 * 48);
    EXPECT_EQ(b.substr(32, 36), std::string(36, '\0'));
    // record length 1 + 4 + 8 + 15 + 300 = 328
    EXPECT_EQ(Hex(b.substr(10, 2)), "48 01");
    // Descriptors are counted from 0, so desc(1) starts at byte 68 + 48 = 116.
    auto desc = [&](int i) { return b.substr(68 + 48 * i, 48); };
    std::string tail = "00 00 00 00 01 00 00 00 00 00";  // bytes 38..47
    EXPECT_EQ(Hex(desc(0).substr(32)), "49 04 00 00 00 04 " + tail);
    EXPECT_EQ(Hex(desc(1).substr(32)), "40 08 00 00 00 04 " + tail);
    EXPECT_EQ(Hex(desc(2).substr(32)), "4E 0F 04 00 00 00 " + tail);
    EXPECT_EQ(Hex(desc(3).substr(32)), "43 2C 01 00 00 00 " + tail);  // 300 = 0x012C over both bytes
    EXPECT_EQ(Hex(b.substr(b.size() - 2)), "0D 1A");
}

// A C field has no decimals, so that byte carries the high part of the length: 300 = 1 * 256 + 44,
// written as 2C 01.
TEST(DbfHeader, LongCharacterFieldSpreadsItsLengthOverTheDecimalsByte) {
    auto dir = test::FreshTestDir();
    std::string b = CreateEmpty((dir / "C.DBF").string(), TDbfVersion::DBase3, {{"NOTE", 'C', 300, 0}});
    EXPECT_EQ(Hex(b.substr(32 + 16, 2)), "2C 01");
    EXPECT_EQ(Hex(b.substr(10, 2)), "2D 01");  // record length 301
}

// D and L override what the definition says, so length 3 with one decimal becomes 08 00 and length
// 9 becomes 01 00. F keeps its given 10. The record length must add up the stored lengths, not the
// given ones.
TEST(DbfHeader, FixedLengthTypesStoreTheirOwnLength) {
    auto dir = test::FreshTestDir();
    std::string b = CreateEmpty((dir / "F.DBF").string(), TDbfVersion::DBase4,
                                {{"D", 'D', 3, 1}, {"L", 'L', 9, 0}, {"F", 'F', 10, 0}});
    EXPECT_EQ(Hex(b.substr(32 + 16, 2)), "08 00");
    EXPECT_EQ(Hex(b.substr(64 + 16, 2)), "01 00");
    EXPECT_EQ(Hex(b.substr(96 + 16, 2)), "0A 00");
    EXPECT_EQ(Hex(b.substr(10, 2)), "14 00");  // 1 + 8 + 1 + 10
}

// The same three letters are 80 81 82 in code page 866 and C0 C1 C2 in Windows-1251; the zero
// after them ends the name.
TEST(DbfHeader, OemFlagWritesCyrillicNamesIn866) {
    auto dir = test::FreshTestDir();
    std::string oem = CreateEmpty((dir / "O.DBF").string(), TDbfVersion::DBase3, {{"АБВ", 'C', 5, 0}}, true);
    EXPECT_EQ(Hex(oem.substr(32, 4)), "80 81 82 00");
    std::string ansi = CreateEmpty((dir / "A.DBF").string(), TDbfVersion::DBase3, {{"АБВ", 'C', 5, 0}}, false);
    EXPECT_EQ(Hex(ansi.substr(32, 4)), "C0 C1 C2 00");
    EXPECT_EQ(ansi[29], 0);  // no language driver byte either way
    EXPECT_EQ(oem[29], 0);
}

// The name is compared as stored and without regard to case, so LONGNAME_01 and LONGNAME_02
// collide: both are cut to LONGNAME_0. A nameless field is reported by its number, counted from 1.
// The record length is blamed on the field that passes the limit: 1 + 65000 still fits, and 1000
// more for B makes 66001.
TEST(DbfHeader, BadDefinitionsFailCreationNamingTheField) {
    auto dir = test::FreshTestDir();
    struct Case {
        TDbfVersion v;
        std::vector<TDbfFieldDef> fields;
        std::string message;
    } cases[] = {
        {TDbfVersion::DBase3, {}, "Не задано ни одного поля таблицы"},
        {TDbfVersion::DBase3, {{"F1", 'F', 10, 0}}, "Тип поля \"F\" недопустим для версии dBase III : F1"},
        {TDbfVersion::DBase4, {{"ID", 'I', 4, 0}}, "Тип поля \"I\" недопустим для версии dBase IV : ID"},
        {TDbfVersion::FoxPro, {{"TS", '@', 8, 0}}, "Тип поля \"@\" недопустим для версии FoxPro : TS"},
        {TDbfVersion::DBase7, {{"TM", 'T', 8, 0}}, "Тип поля \"T\" недопустим для версии dBase 7 : TM"},
        {TDbfVersion::DBase7, {{"MEMO", 'M', 10, 0}}, "Неизвестный тип поля \"M\" : MEMO"},
        {TDbfVersion::DBase3, {{"", 'C', 10, 0}}, "Не задано имя поля № 1"},
        {TDbfVersion::DBase3, {{"NAME", 'C', 0, 0}}, "Не задана длина поля NAME"},
        {TDbfVersion::DBase3, {{"SUM", 'N', 0, 2}}, "Не задана длина поля SUM"},
        {TDbfVersion::DBase3, {{"SUM", 'N', 300, 0}}, "Длина поля SUM больше 255"},
        {TDbfVersion::DBase3, {{"SUM", 'N', 5, 5}}, "Недопустимое число знаков после запятой 5 для поля SUM длины 5"},
        {TDbfVersion::DBase3, {{"A", 'C', 1, 0}, {"a", 'N', 3, 0}}, "Поле a задано дважды"},
        {TDbfVersion::DBase3, {{"LONGNAME_01", 'C', 1, 0}, {"LONGNAME_02", 'C', 1, 0}}, "Поле LONGNAME_02 задано дважды"},
        {TDbfVersion::DBase3, {{"A", 'C', 65000, 0}, {"B", 'C', 1000, 0}}, "Длина записи больше 65535 байт (поле B)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto path = dir / "BAD.DBF";
        TDbfTable t;
        t.SetFileName(path.string());
        t.SetVersion(c.v);
        for (const auto& f : c.fields) t.AddField(f);
        try {
            t.Create();
            // Reports the missing error without leaving the test, so the checks after the catch
            // still run for this case.
            ADD_FAILURE() << "created";
        } catch (const EDbfError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_FALSE(t.Active());
        EXPECT_FALSE(std::filesystem::exists(path));  // checked before the file is touched
    }
}

// Several levels share a version: 4, 5 and the unset level 0 give dBase IV.
TEST(DbfVersions, LevelsAndTypeChecks) {
    EXPECT_EQ(DbfVersionFromLevel(3), TDbfVersion::DBase3);
    EXPECT_EQ(DbfVersionFromLevel(4), TDbfVersion::DBase4);
    EXPECT_EQ(DbfVersionFromLevel(5), TDbfVersion::DBase4);
    EXPECT_EQ(DbfVersionFromLevel(7), TDbfVersion::DBase7);
    EXPECT_EQ(DbfVersionFromLevel(25), TDbfVersion::FoxPro);
    EXPECT_EQ(DbfVersionFromLevel(0), TDbfVersion::DBase4);
    // Level 5: a dBase IV table that allows F but not I or @.
    EXPECT_TRUE(DbfLevelAllowsType(5, 'F'));
    EXPECT_FALSE(DbfLevelAllowsType(5, 'I'));
    EXPECT_FALSE(DbfLevelAllowsType(5, '@'));
    EXPECT_FALSE(DbfLevelAllowsType(3, 'F'));
    EXPECT_TRUE(DbfLevelAllowsType(3, 'D'));
    EXPECT_FALSE(DbfLevelAllowsType(7, 'T'));
    // T is accepted at level 25 but refused at level 7, so a higher dBase level does not take in
    // the FoxPro types.
    EXPECT_TRUE(DbfLevelAllowsType(25, 'T'));
    EXPECT_FALSE(DbfLevelAllowsType(25, 'X'));
}

}  // namespace
}  // namespace lgx
