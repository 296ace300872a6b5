// Records, the header kept current, cancelling, lookup, exclusive use.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "infra/format.h"

#include "writers/dbf/dbf_table.h"
#include "writers/dbf/dbf_test_reader.h"
#include "writers/dbf/dbf_test_util.h"

namespace lgx {
namespace {

using test::Hex;

// Drives TDbfTable through its whole life, from definition over Create, Append, the setters and
// Post to Close or Commit, and checks the file on disk at each stage that matters. The fixture
// supplies a folder, a path, a standard three-field definition and a helper that posts one record.
// Tables are mostly read back with ReadDbf, which is told when the file is still open and so has
// no end marker after its records. Later tests cover buffered writing, replacement at commit and
// dry runs, which change when or whether the file is touched.
class DbfTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestDir();
        path_ = (dir_ / "T.DBF").string();
    }

    // NAME C(20), SUM N(12,2), DT D: header 130, record 41.
    void Define(TDbfTable& t, const std::string& path) {
        t.SetFileName(path);
        t.SetVersion(TDbfVersion::DBase3);
        // Fixes the date bytes of the header, so that two tables with the same records are equal
        // byte for byte.
        t.SetCreationDate(2024, 3, 7);
        t.AddField("NAME", 'C', 20);
        t.AddField("SUM", 'N', 12, 2);
        t.AddField("DT", 'D');
    }

    // Goes through one complete record. An empty text leaves its field blank, and a value that is
    // refused throws before Post is reached.
    void AddRecord(TDbfTable& t, const std::string& name, const std::string& sum, const std::string& date) {
        t.Append();
        t.SetText("NAME", name);
        t.SetText("SUM", sum);
        t.SetText("DT", date);
        t.Post();
    }

    std::filesystem::path dir_;
    std::string path_;
};

// The end marker of the empty table counts as part of the 130 header bytes, so records start at
// byte 130. The open file grows to 171, 212 and 253 bytes, and Close adds one final marker, which
// gives 254. The count in the header has to be rewritten with each Post, or another reader would
// miss the newest record.
TEST_F(DbfTableTest, HeaderMatchesTheRecordsOnDiskAfterEveryPost) {
    TDbfTable t;
    Define(t, path_);
    t.Create();
    EXPECT_EQ(test::ReadWholeFile(path_).size(), 130u);
    const char* rows[][3] = {{"Аспирин", "5", "07.03.2024"}, {"Бинт", "-1234,5", "01.01.2000"}, {"", "", ""}};
    for (int i = 0; i < 3; ++i) {
        AddRecord(t, rows[i][0], rows[i][1], rows[i][2]);
        auto f = test::ReadDbf(path_, /*closed=*/false);  // read by another reader while open
        EXPECT_EQ(f.recordCount, static_cast<uint32_t>(i + 1));
        EXPECT_EQ(f.bytes.size(), 130u + 41u * (i + 1));
    }
    t.Close();
    auto f = test::ReadDbf(path_);
    ASSERT_EQ(f.records.size(), 3u);
    // A record starts with the deletion flag, a space while the record is live. Text is
    // Windows-1251 padded on the right to 20, and numbers are padded on the left to 12.
    EXPECT_EQ(f.records[0], " \xC0\xF1\xEF\xE8\xF0\xE8\xED             " "        5.00" "20240307");
    EXPECT_EQ(f.records[1], " \xC1\xE8\xED\xF2                " "    -1234.50" "20000101");
    // A blank record is 41 spaces, so blank numbers and dates are spaces too, not zeros.
    EXPECT_EQ(f.records[2], std::string(41, ' '));
    EXPECT_TRUE(f.endsWithEof);
    EXPECT_EQ(f.bytes.size(), 130u + 3 * 41 + 1);
}

TEST_F(DbfTableTest, EmptyTableGetsNoSecondEofByte) {
    {
        TDbfTable t;
        Define(t, path_);
        t.Create();
    }  // the destructor closes
    std::string b = test::ReadWholeFile(path_);
    ASSERT_EQ(b.size(), 130u);
    EXPECT_EQ(Hex(b.substr(128)), "0D 1A");
}

// Whether a marker is needed must depend on there being records, not on the last byte. The record
// here is 20 1A; a check of the last byte would take the text for a marker and leave the file one
// byte short.
TEST_F(DbfTableTest, EofMarkerFollowsRecordsEvenWhenTheLastByteIs1A) {
    TDbfTable t;
    t.SetFileName(path_);
    t.AddField("TAIL", 'C', 1);
    t.Create();
    t.Append();
    t.SetText("TAIL", "\x1A");
    t.Post();
    t.Close();
    std::string b = test::ReadWholeFile(path_);
    EXPECT_EQ(Hex(b.substr(b.size() - 3)), "20 1A 1A");  // deletion flag, the text, the marker
    EXPECT_EQ(test::ReadDbf(path_).records.size(), 1u);
}

// Values can be read back while the record is still open. An entered zero is a value with two
// decimals, not a blank, whereas the untouched NAME is blank and the untouched DT reads as null.
TEST_F(DbfTableTest, CancelledRecordIsNotWrittenAndFieldsReadBack) {
    TDbfTable t;
    Define(t, path_);
    t.Create();
    // The pattern writer's key check: read the amount back, drop a zero one.
    t.Append();
    t.SetText("SUM", "0,00");
    EXPECT_FALSE(t.IsBlank("SUM"));
    EXPECT_EQ(t.GetValue("SUM"), Value(Decimal{0, 2}));
    EXPECT_TRUE(t.IsBlank("NAME"));
    EXPECT_TRUE(t.GetValue("DT").isNull());
    t.Cancel();
    EXPECT_FALSE(t.Editing());
    AddRecord(t, "X", "1", "");
    // The cancelled record counts neither here nor in the file; the next one takes its place.
    EXPECT_EQ(t.RecordCount(), 1u);
    t.Close();
    auto f = test::ReadDbf(path_);
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.Field(0, "SUM"), "        1.00");
}

TEST_F(DbfTableTest, FieldsReadBackAsNumbers) {
    TDbfTable t;
    t.SetFileName(path_);
    t.AddField("SUM", 'N', 12, 2);
    t.AddField("CODE", 'C', 10);
    t.AddField("DT", 'D');
    t.AddField("OK", 'L');
    t.Create();
    t.Append();
    EXPECT_EQ(t.AsFloat("SUM"), 0.0);  // blank
    t.SetText("SUM", "-12,5");
    // Text fields are converted too, with spaces around the number and a decimal comma accepted.
    t.SetText("CODE", " 0,0 ");
    t.SetText("DT", "01.01.1900");
    t.SetText("OK", "T");
    EXPECT_EQ(t.AsFloat("SUM"), -12.5);
    EXPECT_EQ(t.AsFloat("CODE"), 0.0);
    // Dates become a count of days in which 30.12.1899 is 0, so 01.01.1900 is 2.
    EXPECT_EQ(t.AsFloat("DT"), 2.0);
    EXPECT_THROW(t.AsFloat("OK"), EDbfError);
    // The refused read of OK has left the record open, so setting fields still works; a refused
    // set would have dropped it.
    t.SetText("CODE", "A-1");
    try {
        t.AsFloat("CODE");
        ADD_FAILURE();
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()), "Поле CODE C(10): значение \"A-1\" не является числом");
    }
}

TEST_F(DbfTableTest, DBase7TableWithEveryTypeReadsBack) {
    TDbfTable t;
    t.SetFileName(path_);
    t.SetVersion(TDbfVersion::DBase7);
    t.SetCreationDate(2024, 3, 7);
    t.AddField("Наименование_товара", 'C', 12);
    t.AddField("SUM", 'N', 10, 2);
    t.AddField("QTY", 'F', 6);
    t.AddField("DT", 'D');
    t.AddField("OK", 'L');
    t.AddField("ID", 'I');
    t.AddField("TS", '@');
    t.Create();
    t.Append();  // left blank: spaces, and zero bytes for I and @
    t.Post();
    t.Append();
    t.SetValue(0, Value("Аспирин"));
    t.SetText("SUM", "1,5");
    t.SetText("QTY", "-3");
    t.SetValue("DT", EncodeDate(2024, 3, 7));
    t.SetValue("OK", true);
    t.SetText("ID", "-2");
    t.SetText("TS", "07.03.2024 10:30:15");
    t.Post();
    // The fields of the last record stay readable after Post, until the table is closed here.
    EXPECT_EQ(t.GetValue("TS"), Value(EncodeDateTime(2024, 3, 7, 10, 30, 15, 0)));
    t.Close();

    auto f = test::ReadDbf(path_);
    EXPECT_EQ(f.version, 4);
    // The header is 70 + 336 = 406 bytes long and the record 50.
    EXPECT_EQ(f.headerLength, 70 + 7 * 48);
    EXPECT_EQ(f.recordLength, 1 + 12 + 10 + 6 + 8 + 1 + 4 + 8);
    ASSERT_EQ(f.fields.size(), 7u);
    EXPECT_EQ(f.fields[0].name, "\xCD\xE0\xE8\xEC\xE5\xED\xEE\xE2\xE0\xED\xE8\xE5_\xF2\xEE\xE2\xE0\xF0\xE0");
    EXPECT_EQ(f.fields[5].flags, 4);
    EXPECT_EQ(f.fields[6].flags, 4);
    EXPECT_EQ(f.fields[1].flags, 0);
    ASSERT_EQ(f.records.size(), 2u);
    // The flag and the five text-like fields make 38 spaces; the 4 bytes of ID and the 8 of TS are
    // zeros.
    EXPECT_EQ(Hex(f.records[0]), Hex(std::string(1 + 12 + 10 + 6 + 8 + 1, ' ') + std::string(12, '\0')));
    EXPECT_EQ(f.Field(1, "SUM"), "      1.50");
    EXPECT_EQ(f.Field(1, "QTY"), "    -3");
    EXPECT_EQ(f.Field(1, "DT"), "20240307");
    EXPECT_EQ(f.Field(1, "OK"), "T");
    // The integer is stored high byte first with its sign bit inverted: -2 is FF FF FF FE and
    // becomes 7F FF FF FE. This makes the byte order follow the numeric order.
    EXPECT_EQ(Hex(f.Field(1, "ID")), "7F FF FF FE");
    EXPECT_EQ(Hex(f.Field(1, "TS")), "42 CD 08 97 E4 F1 6C 00");
}

// Without the implied Post the first record would be overwritten by the second and the file would
// hold one record.
TEST_F(DbfTableTest, AppendPostsAPendingRecord) {
    TDbfTable t;
    Define(t, path_);
    t.Create();
    t.Append();
    t.SetText("NAME", "first");
    t.Append();  // posts "first"
    t.SetText("NAME", "second");
    t.Post();
    t.Close();
    auto f = test::ReadDbf(path_);
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.Field(0, "NAME").substr(0, 5), "first");
}

// A value that cannot be stored discards the open record as a whole, so a half-filled one cannot
// reach the file. Post then finds nothing to write and says so, and the records posted earlier
// stay intact.
TEST_F(DbfTableTest, FailedSetDropsTheRecordAndLeavesAValidTable) {
    TDbfTable t;
    Define(t, path_);
    t.Create();
    AddRecord(t, "kept", "1", "");
    t.Append();
    t.SetText("NAME", "dropped");
    EXPECT_THROW(t.SetText("SUM", "abc"), EDbfError);
    try {
        t.Post();
        ADD_FAILURE() << "posted";
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()), "Таблица " + path_ + " : нет добавленной записи");
    }
    t.Close();
    auto f = test::ReadDbf(path_);
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.Field(0, "NAME").substr(0, 4), "kept");
}

TEST_F(DbfTableTest, FieldsAreFoundByNameInAnyLetterCase) {
    TDbfTable t;
    t.SetFileName(path_);
    t.AddField("SUM", 'N', 12, 2);
    t.AddField("Сумма", 'N', 12, 2);
    t.AddField("VERYLONGNAME", 'C', 5);
    t.Create();
    EXPECT_EQ(t.FindField("SUM"), 0);
    EXPECT_EQ(t.FindField("sum"), 0);
    // Letter case is ignored for Cyrillic as well as for Latin names.
    EXPECT_EQ(t.FindField("СУММА"), 1);
    EXPECT_EQ(t.FindField("сумма"), 1);
    EXPECT_EQ(t.FindField("VeryLongName"), 2);
    EXPECT_EQ(t.FindField("VERYLONGNA"), 2);  // the name as stored
    // An unknown name gives -1 here, while the setters turn it into an error.
    EXPECT_EQ(t.FindField("SUMMA"), -1);
    EXPECT_FALSE(t.HasField(""));
    // A record has to be open first, or SetText would fail for lack of one and not for the unknown
    // name.
    t.Append();
    try {
        t.SetText("NOPE", "1");
        ADD_FAILURE();
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()), "В таблице " + path_ + " нет поля NOPE");
    }
}

// The refused Create must not cut or overwrite the file that the first table holds open, which is
// why the first goes on and ends with both records. The second table keeps its definition after
// the failure and can be created once the file is free.
TEST_F(DbfTableTest, FileInUseIsAClearErrorAndTheOtherWriterGoesOn) {
    TDbfTable first;
    Define(first, path_);
    first.Create();
    AddRecord(first, "A", "1", "");

    TDbfTable second;
    Define(second, path_);
    try {
        second.Create();
        ADD_FAILURE() << "opened twice";
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()), "Не удалось создать файл " + path_ + " : файл занят другим процессом");
    }
    EXPECT_FALSE(second.Active());
    AddRecord(first, "B", "2", "");
    first.Close();
    EXPECT_EQ(test::ReadDbf(path_).records.size(), 2u);

    second.Create();  // free again
    second.Close();
    EXPECT_EQ(test::ReadWholeFile(path_).size(), 130u);
}

TEST_F(DbfTableTest, MissingFolderFailsCreation) {
    TDbfTable t;
    std::string path = (dir_ / "no" / "such" / "T.DBF").string();
    Define(t, path);
    try {
        t.Create();
        ADD_FAILURE();
    } catch (const EDbfError& e) {
        std::string m = e.what();
        // rfind with position 0 tests whether the message starts with the text; what follows the
        // bracket is left open.
        EXPECT_EQ(m.rfind("Не удалось создать файл " + path + " : папка не найдена (", 0), 0u) << m;
    }
    EXPECT_FALSE(t.Active());
    // Closing a table that was never created does nothing, so cleanup code may call it without
    // checking.
    EXPECT_NO_THROW(t.Close());
}

// The 5000 old bytes must be cut off, not just overwritten from the start, or the file would stay
// longer than 130.
TEST_F(DbfTableTest, ExistingFileIsReplaced) {
    {
        std::ofstream old(path_, std::ios::binary);
        old << std::string(5000, 'x');
    }
    TDbfTable t;
    Define(t, path_);
    t.Create();
    t.Close();
    EXPECT_EQ(test::ReadWholeFile(path_).size(), 130u);
}

TEST_F(DbfTableTest, MisuseIsReportedNotIgnored) {
    TDbfTable t;
    Define(t, path_);
    EXPECT_THROW(t.Append(), EDbfError);  // not created
    t.Create();
    EXPECT_THROW(t.SetText("NAME", "x"), EDbfError);  // no record appended
    // The definition is fixed while the table is open, because the header and the record length
    // already follow from it.
    EXPECT_THROW(t.AddField("MORE", 'C', 1), EDbfError);
    EXPECT_THROW(t.SetVersion(TDbfVersion::DBase7), EDbfError);
    t.Close();
    // A second Close is allowed and has no effect.
    t.Close();
}

TEST_F(DbfTableTest, BufferedWritingKeepsTheFileConsistent) {
    TDbfTable t;
    Define(t, path_);
    // Room for exactly eight records of 41 bytes, 328 in all.
    t.SetWriteBuffer(41 * 8);
    t.Create();
    for (int i = 0; i < 20; ++i) {
        AddRecord(t, "R" + std::to_string(i), std::to_string(i), "");
        auto f = test::ReadDbf(path_, /*closed=*/false);
        // The header counts just the records already on disk, and they go out eight at a time.
        // After 7 posts it says 0, after 8 it says 8 and after 20 it says 16; the last four are
        // written by Close.
        EXPECT_EQ(f.recordCount, static_cast<uint32_t>((i + 1) / 8 * 8));
    }
    // Counts posted records, including those still in the buffer.
    EXPECT_EQ(t.RecordCount(), 20u);
    t.Close();
    auto f = test::ReadDbf(path_);
    ASSERT_EQ(f.records.size(), 20u);
    EXPECT_EQ(f.Field(19, "SUM"), "       19.00");
}

// The fields outlive Close, so the second table needs just a new name and version, while the
// record count starts again from 0.
TEST_F(DbfTableTest, TableCanBeCreatedAgainAfterClose) {
    TDbfTable t;
    Define(t, path_);
    t.Create();
    AddRecord(t, "A", "1", "");
    t.Close();
    t.SetFileName((dir_ / "U.DBF").string());
    t.SetVersion(TDbfVersion::DBase4);
    t.Create();
    EXPECT_EQ(t.RecordCount(), 0u);
    AddRecord(t, "B", "2", "");
    t.Close();
    EXPECT_EQ(test::ReadDbf(path_).records.size(), 1u);
    EXPECT_EQ(test::ReadDbf((dir_ / "U.DBF").string()).records.size(), 1u);
}

// The names in the test folder, for checking that no temporary stays behind.
std::vector<std::string> DirNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The order in which a directory is listed is unspecified, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// The new table is built in a temporary beside the old file and takes its place at Commit. The
// other three ways to end have to leave the 777 old bytes alone, even though two records were
// already posted. In no case may the temporary remain.
TEST_F(DbfTableTest, ReplacingTableTouchesTheFileOnlyAtCommit) {
    // The same table written in place, for the bytes a committed one must have.
    const std::string direct = (dir_ / "DIRECT.DBF").string();
    {
        TDbfTable t;
        Define(t, direct);
        t.Create();
        AddRecord(t, "A", "1", "07.03.2024");
        AddRecord(t, "B", "2", "");
        t.Close();
    }
    const std::string expected = test::ReadWholeFile(direct);
    // Removed so that the later listings of the folder show just the table and its temporary.
    std::filesystem::remove(direct);
    const std::string old(777, 'x');

    enum class End { Commit, Close, Destroy, FailedSet };
    struct Case {
        const char* what;
        End end;
        bool replaced;
    } cases[] = {
        {"commit", End::Commit, true},
        {"close without commit", End::Close, false},
        {"destroyed without commit", End::Destroy, false},
        {"record that cannot be set, then close", End::FailedSet, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the old content back for each case, since the commit case has replaced it.
        std::ofstream(path_, std::ios::binary) << old;
        {
            TDbfTable t;
            Define(t, path_);
            t.SetReplaceOnCommit(true);
            t.Create();
            AddRecord(t, "A", "1", "07.03.2024");
            AddRecord(t, "B", "2", "");
            // Until the end the file keeps its old bytes; the table is a hidden file beside it.
            EXPECT_EQ(test::ReadWholeFile(path_), old);
            std::vector<std::string> names = DirNames(dir_);
            ASSERT_EQ(names.size(), 2u);
            // The dot sorts before letters, so the temporary comes first in the list.
            EXPECT_EQ(names[0].rfind(".T.DBF.", 0), 0u) << names[0];
            switch (c.end) {
                case End::Commit: t.Commit(); break;
                case End::Close: t.Close(); break;
                // Nothing is called here; the table goes out of scope at the end of the block and
                // its destructor has to clean up.
                case End::Destroy: break;
                case End::FailedSet:
                    t.Append();
                    // The value needs 13 digits, a point and two decimals, 16 characters in a
                    // field of 12.
                    EXPECT_THROW(t.SetText("SUM", "1234567890123,5"), EDbfError);
                    t.Close();
                    break;
            }
        }
        EXPECT_EQ(test::ReadWholeFile(path_), c.replaced ? expected : old);
        EXPECT_EQ(DirNames(dir_), std::vector<std::string>{"T.DBF"});
    }
}

TEST_F(DbfTableTest, ReplacingTableFailures) {
    // A missing folder fails at Create as in place.
    {
        TDbfTable t;
        const std::string path = (dir_ / "no" / "T.DBF").string();
        Define(t, path);
        t.SetReplaceOnCommit(true);
        try {
            t.Create();
            ADD_FAILURE();
        } catch (const EDbfError& e) {
            std::string m = e.what();
            EXPECT_EQ(m.rfind("Не удалось создать файл " + path + " : папка не найдена (", 0), 0u) << m;
        }
        // After a failed Create the table is not active, and Commit reports that, where Close
        // would be silent.
        EXPECT_THROW(t.Commit(), EDbfError);  // nothing to commit
    }
    // A read-only file is never replaced, and no temporary is made for it.
    std::ofstream(path_, std::ios::binary) << "old";
    // Swapping in a new file could succeed even though the old one is read-only, so the refusal
    // has to come from a check made in Create.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    TDbfTable t;
    Define(t, path_);
    t.SetReplaceOnCommit(true);
    try {
        t.Create();
        ADD_FAILURE();
    } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()), "Не удалось создать файл " + path_ + " : файл только для чтения");
    }
    EXPECT_EQ(test::ReadWholeFile(path_), "old");
    EXPECT_EQ(DirNames(dir_), std::vector<std::string>{"T.DBF"});
    // Gives the write permission back, so that the file can be changed again.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

// A dry table is laid out and takes values as a file does, but no file is
// made, not even in a folder that does not exist; a value that a file would
// refuse is refused with the same error.
TEST_F(DbfTableTest, DryTableFormatsRecordsAndWritesNothing) {
    TDbfTable file, dry;
    Define(file, path_);
    const std::string nowhere = (dir_ / "missing" / "T.DBF").string();
    Define(dry, nowhere);
    // Set before Create, which would otherwise fail on the missing folder.
    dry.SetDryRun(true);
    file.Create();
    dry.Create();
    EXPECT_TRUE(dry.Active());
    for (TDbfTable* t : {&file, &dry}) AddRecord(*t, "Аспирин", "-1234,5", "07.03.2024");
    EXPECT_EQ(dry.RecordCount(), 1u);
    // FieldText returns the stored form without its padding: the amount has two decimals and a
    // point but no leading spaces, and the date is in year, month, day order.
    EXPECT_EQ(dry.FieldText(0), "Аспирин");
    EXPECT_EQ(dry.FieldText(1), "-1234.50");
    EXPECT_EQ(dry.FieldText(2), "20240307");

    std::string refused[2];
    TDbfTable* tables[] = {&file, &dry};
    for (int i = 0; i < 2; ++i) {
        tables[i]->Append();
        try {
            // Twelve digits, a point and two decimals make 15 characters, three more than SUM
            // holds.
            tables[i]->SetText("SUM", "123456789012,5");
        } catch (const EDbfError& e) {
            refused[i] = e.what();
        }
        EXPECT_FALSE(tables[i]->Editing());
    }
    // If neither table refused the value, both strings would be empty and equal, so the comparison
    // alone would prove nothing.
    EXPECT_FALSE(refused[0].empty());
    EXPECT_EQ(refused[1], refused[0]);

    // Committing a dry table closes it without creating a file or the missing folder.
    dry.Commit();
    EXPECT_FALSE(dry.Active());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
    file.Close();
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace lgx
