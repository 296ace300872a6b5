// Tables read back by Debian's DBF readers (python3-dbfread, python3-dbf):
// dBase III with 866 text and dBase IV with Windows-1251 text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/command_output.h"
#include "writers/dbf/dbf_table.h"
#include "writers/dbf/dbf_test_util.h"

namespace lgx {
namespace {

// Writes tables through TDbfTable and checks that two independent Python libraries read the same
// values from them. WriteTable fills a file from rows of texts, RunReaders saves the script beside
// it and returns the lines it prints, and ExpectReadersSee compares these with the expected text
// of the rows. The encoding name given to the readers has to match the OEM flag used for writing,
// as the tables carry no language driver byte.
const char* kPython = "/usr/bin/python3";

// Prints every record once per reader as "reader|v1|v2|...".
const char* kReaderScript = R"(
import sys, datetime
path, enc = sys.argv[1], sys.argv[2]
def fmt(v):
    if v is None: return 'None'
    if isinstance(v, bool): return str(v)
    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()
    if isinstance(v, float): return str(int(v)) if v.is_integer() else repr(v)
    if isinstance(v, str): return v.rstrip()
    return str(v)
import dbfread
for r in dbfread.DBF(path, encoding=enc, char_decode_errors='strict'):
    print('|'.join(['dbfread'] + [fmt(v) for v in r.values()]))
import dbf
t = dbf.Table(path, codepage=enc)
t.open(dbf.READ_ONLY)
for r in t:
    print('|'.join(['dbf'] + [fmt(r[f]) for f in t.field_names]))
t.close()
)";

// Error output is merged into the result, so a Python traceback shows up in the failed comparison
// instead of being lost.
std::vector<std::string> RunReaders(const std::filesystem::path& dir, const std::string& table, const char* enc) {
    auto script = dir / "read.py";
    // The unnamed stream is destroyed at the end of the statement, which closes the script before
    // Python opens it.
    std::ofstream(script) << kReaderScript;
    std::string cmd = std::string(kPython) + " '" + script.string() + "' '" + table + "' " + enc + " 2>&1";
    return ::lgx::test::CommandOutputLines(cmd);
}

struct Row {
    std::vector<std::string> texts;  // set with SetText, in field order
    std::string expected;            // as the readers print it
};

void WriteTable(const std::string& path, TDbfVersion v, bool oem, const std::vector<TDbfFieldDef>& fields,
                const std::vector<Row>& rows) {
    TDbfTable t;
    t.SetFileName(path);
    t.SetVersion(v);
    t.SetOem(oem);
    for (const auto& f : fields) t.AddField(f);
    t.Create();
    for (const auto& r : rows) {
        t.Append();
        // Fields are set by position, so the first text goes to the first field; a row with fewer
        // texts would leave the rest blank.
        for (size_t i = 0; i < r.texts.size(); ++i) t.SetText(static_cast<int>(i), r.texts[i]);
        t.Post();
    }
    t.Close();
}

// The script prints the whole table with dbfread and then again with dbf, hence readers in the
// outer loop and rows in the inner one: four rows give eight lines. An extra line, such as a
// warning, fails the comparison.
void ExpectReadersSee(const std::filesystem::path& dir, const std::string& table, const char* enc,
                      const std::vector<Row>& rows) {
    std::vector<std::string> expected;
    for (const char* reader : {"dbfread", "dbf"})
        for (const auto& r : rows) expected.push_back(std::string(reader) + "|" + r.expected);
    EXPECT_EQ(RunReaders(dir, table, enc), expected);
}

class DbfPythonReaders : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so dir_ is not used when Python is
    // absent.
    void SetUp() override {
        if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
        dir_ = test::FreshTestDir();
    }
    std::filesystem::path dir_;
};

TEST_F(DbfPythonReaders, DBase3WithOemText) {
    std::vector<TDbfFieldDef> fields = {
        {"NAME", 'C', 20, 0}, {"SUM", 'N', 12, 2}, {"CNT", 'N', 9, 0}, {"DT", 'D', 0, 0}, {"OK", 'L', 0, 0}};
    // The rows reach the edges of the fields. 999999999,99 and -99999999 fill their 12 and 9
    // characters exactly, 0,005 is rounded up to 0.01, and the long name is cut to 20 characters.
    // Blank numbers, dates and logicals read as None, but a blank C field reads as an empty
    // string.
    std::vector<Row> rows = {
        {{"Аптека №1 Ёлка", "-1234,5", "42", "07.03.2024", "t"}, "Аптека №1 Ёлка|-1234.5|42|2024-03-07|True"},
        {{"ЮЯюя ЪЬъь", "999999999,99", "-99999999", "29.02.2000", "F"},
         "ЮЯюя ЪЬъь|999999999.99|-99999999|2000-02-29|False"},
        {{"Очень длинное название товара", "0,005", "0", "31.12.9999", ""},
         "Очень длинное назван|0.01|0|9999-12-31|None"},
        {{"", "", "", "", ""}, "|None|None|None|None"},
    };
    auto path = (dir_ / "OEM3.DBF").string();
    WriteTable(path, TDbfVersion::DBase3, true, fields, rows);
    ExpectReadersSee(dir_, path, "cp866", rows);
}

TEST_F(DbfPythonReaders, DBase4WithAnsiText) {
    // The Cyrillic field name has to survive as well, because the script fetches values from dbf
    // by field name.
    std::vector<TDbfFieldDef> fields = {
        {"NAME", 'C', 30, 0}, {"SUM", 'N', 20, 5}, {"QTY", 'F', 10, 0}, {"DT", 'D', 0, 0}, {"ИМЯ", 'C', 5, 0}};
    // The quotation marks, the dash and the letter Ґ exist in Windows-1251 but not in 866, so
    // these texts suit the ANSI table alone.
    std::vector<Row> rows = {
        {{"ООО «Ромашка» — склад", "-0,12345", "15", "01.01.1900", "Да"},
         "ООО «Ромашка» — склад|-0.12345|15|1900-01-01|Да"},
        {{"Ґ є ї", "12345678901,5", "-3", "07.03.2024", ""}, "Ґ є ї|12345678901.5|-3|2024-03-07|"},
    };
    auto path = (dir_ / "ANSI4.DBF").string();
    WriteTable(path, TDbfVersion::DBase4, false, fields, rows);
    ExpectReadersSee(dir_, path, "cp1251", rows);
}

}  // namespace
}  // namespace lgx
