// The single-table skeleton with probe members on an embedded database: the
// copy rules, the result texts, what a failure leaves in the temporary and
// the output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "customer_run.h"
#include "customers/dbf_copy_exporter.h"
#include "infra/db/embedded_db.h"
#include "platform/paths.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;

// Runs a single-table DBF export against an embedded database, through a small member whose query,
// layout, copy rule and hidden columns come from each case. The fixture points TMPDIR at its own
// folder, so the temporary table and the finished copy land in two places that can be checked
// apart. Outcome hands a prepared query to the member and watches progress and closing; Export
// reduces its result to the message and the file name.
class TProbeMember final : public TDbfCopyExporter {
public:
    TProbeMember(std::string sql, std::string_view layout, TColumnCopy rule, std::set<std::string> hidden = {})
        : TDbfCopyExporter(rule, std::move(hidden)), sql_(std::move(sql)),
          def_(DbfTableDef(TDbfVersion::DBase3, false, layout)) {}
    // The temporary table and the copy in the output folder both carry this name, which is how the
    // tests build either path.
    std::string OutFileName() const override { return "probe.dbf"; }

protected:
    // Returns a view into sql_, so the text stays valid only while the member lives and sql_ is
    // unchanged.
    std::string_view SqlText() const override { return sql_; }
    const TDbfTableDef& TableDef() const override { return def_; }

private:
    std::string sql_;
    TDbfTableDef def_;
};

class DbfCopyExporterTest : public testing::EmbeddedDb {
protected:
    // The base set-up runs first because both folders are made under its dir_. TMPDIR belongs to
    // the whole process, so its old value is kept for TearDown before it is replaced.
    void SetUp() override {
        EmbeddedDb::SetUp();
        tmp_ = dir_ / "tmp";
        out_ = dir_ / "out";
        fs::create_directories(tmp_);
        fs::create_directories(out_);
        oldTmp_ = GetEnvVar("TMPDIR");
        setenv("TMPDIR", tmp_.c_str(), 1);
        db.Open();
    }
    void TearDown() override {
        // An empty saved value removes the variable instead of setting it to an empty string.
        if (oldTmp_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", oldTmp_.c_str(), 1);
        EmbeddedDb::TearDown();
    }

    // Runs the member as the dispatch does; returns the result text.
    std::string Export(TProbeMember& m, const std::string& outPath, std::string& file) {
        // file is overwritten on every call, so a name from an earlier run cannot pass for the
        // result of a failed one.
        ExportOutcome outcome = Outcome(m, outPath);
        file = outcome.OutputName;
        return outcome.Message;
    }
    ExportOutcome Outcome(TProbeMember& m, const std::string& outPath) {
        TIBCQueryEx q(&db, "qrData");
        // The query is prepared but not opened here; DoExport receives it in that state and must
        // leave it inactive, whether it succeeds or fails.
        for (const std::string& line : m.GetSQL()) q.AddSQL(line);
        q.Prepare();
        TExpParams p;
        p.OutPath = outPath;
        TCustomerExportCall call{p};
        call.qrData = &q;
        int calls = 0;
        // Positions must come as 1, 2, 3 without gaps or repeats and never pass the total. How
        // many calls arrive is not checked, so a run without rows may make none.
        call.OnProgress = [&](int total, int position, const std::string& step) {
            EXPECT_EQ(step, "100");
            EXPECT_EQ(position, ++calls);
            EXPECT_GE(total, position);
        };
        ExportOutcome outcome = m.DoExport(call);
        EXPECT_FALSE(q.Active()) << "the query is closed on every way out";
        return outcome;
    }

    fs::path tmp_, out_;
    std::string oldTmp_;
};

// RDB$DATABASE holds exactly one row in Firebird, so a select of constants from it gives one
// record. The leading space lets it be appended directly to the select list.
const char* kOne = " from RDB$DATABASE";

TEST_F(DbfCopyExporterTest, ResultTextsAndTheCopyRules) {
    struct Case {
        const char* what;
        std::string sql;
        const char* layout;
        TColumnCopy rule;
        std::set<std::string> hidden;
        std::string result;  // "<tmp>" stands for the temporary file
        // Left empty, it also marks a case that must write no file.
        std::vector<std::string> record;  // the written record as read back, "NAME=value"
    } cases[] = {
        {"long text cut to its field", std::string("select cast('abcdefghij' as varchar(10)) as NAME") + kOne,
         "NAME C(5)", TColumnCopy::All, {}, "  Выгружено 1 записей", {"NAME=abcde"}},
        {"typed values", std::string("select cast(-12.5 as numeric(15,2)) as S, date '2024-03-07' as D, 7 as I") + kOne,
         "S N(15,2), D D, I N(3)", TColumnCopy::All, {}, "  Выгружено 1 записей", {"S=-12.5", "D=2024-03-07", "I=7"}},
        {"values from their text form", std::string("select cast(-12.5 as numeric(15,2)) as S, date '2024-03-07' as D") + kOne,
         "S N(15,2), D D", TColumnCopy::AllAsText, {}, "  Выгружено 1 записей", {"S=-12.5", "D=2024-03-07"}},
        {"a column without a field stops all-column members",
         std::string("select 1 as NAME, 2 as EXTRA") + kOne, "NAME N(3)", TColumnCopy::All, {},
         "Ошибка :В таблице <tmp> нет поля EXTRA", {}},
        {"only the columns that have a field", std::string("select 1 as NAME, 2 as EXTRA") + kOne, "NAME N(3)",
         TColumnCopy::WithField, {}, "  Выгружено 1 записей", {"NAME=1"}},
        {"hidden and null columns are not copied",
         std::string("select 1 as DOC_ID, cast(null as integer) as N, 'x' as T") + kOne, "N N(3), T C(1)",
         TColumnCopy::VisibleNonNull, {"DOC_ID"}, "  Выгружено 1 записей", {"N=None", "T=x"}},
        {"the first column is left out", std::string("select 1 as DOC_ID, 5 as N") + kOne, "N N(3)",
         TColumnCopy::AllButFirst, {}, "  Выгружено 1 записей", {"N=5"}},
        {"a number wider than its field", std::string("select cast(123456.78 as numeric(15,2)) as S") + kOne,
         "S N(8,2)", TColumnCopy::All, {}, "Ошибка :Поле S N(8,2): число 123456.78 не помещается в 8 знаков", {}},
        {"no rows", std::string("select 1 as NAME") + kOne + " where 1 = 0", "NAME N(3)", TColumnCopy::All, {},
         "  Нет данных для выгрузки", {}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a probe.dbf from the case before cannot satisfy or spoil
        // the checks.
        fs::remove_all(out_);
        fs::create_directories(out_);
        TProbeMember m(c.sql, c.layout, c.rule, c.hidden);
        std::string file;
        const std::string temp = (tmp_ / "probe.dbf").string();
        std::string expected = c.result;
        // The path is known only at run time, so the five characters of the placeholder are
        // swapped for it here.
        if (auto p = expected.find("<tmp>"); p != std::string::npos) expected.replace(p, 5, temp);
        EXPECT_EQ(Export(m, out_.string(), file), expected) << c.what;
        if (c.record.empty()) {
            // Failures and empty results copy nothing and name no file.
            EXPECT_TRUE(fs::is_empty(out_)) << c.what;
            EXPECT_EQ(file, "") << c.what;
            continue;
        }
        EXPECT_EQ(file, (out_ / "probe.dbf").string()) << c.what;
        const test::DbfRead t = test::ReadDbf(file, "cp1251");
        ASSERT_TRUE(t.error.empty()) << c.what << t.error;
        // Stops the test before rows[0] is read from an empty table.
        ASSERT_EQ(t.rows.size(), 1u) << c.what;
        std::vector<std::string> got;
        for (const auto& [k, v] : t.rows[0]) got.push_back(k + "=" + v);
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.record;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST_F(DbfCopyExporterTest, OutcomeClassesOfAMember) {
    // The output folder's name holds the word, which never makes a failure.
    const fs::path out = out_ / "Ошибка";
    fs::create_directories(out);
    // Three rows, so that the record count reported with the written file is more than a trivial
    // 1.
    const std::string three = "select 1 as N from RDB$DATABASE union all select 2 from RDB$DATABASE "
                              "union all select 3 from RDB$DATABASE";
    struct Case {
        const char* what;
        std::string sql;
        TOutcomeClass cls;
        std::string step;
        std::vector<TWrittenFile> files;
    } cases[] = {
        {"written", three, TOutcomeClass::Ok, "", {{(out / "probe.dbf").string(), 3}}},
        {"no rows", "select N from (" + three + ") where 1 = 0", TOutcomeClass::NoData, "", {}},
        {"a row that fails", std::string("select 1000 as N") + kOne, TOutcomeClass::Error, "write", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values 1 to 3 fit N(3), while 1000 needs four characters and makes the last case
        // fail in its "write" step.
        TProbeMember m(c.sql, "N N(3)", TColumnCopy::All);
        const ExportOutcome o = Outcome(m, out.string());
        EXPECT_EQ(o.Class, c.cls) << o.Message;
        // A run without data has an empty step too, so it must not count as failed.
        EXPECT_EQ(o.Failed(), !c.step.empty());
        EXPECT_EQ(o.FailedStep, c.step);
        EXPECT_EQ(o.Files, c.files);
        EXPECT_EQ(o.OutputName, c.files.empty() ? "" : c.files[0].Path);
    }
}

TEST_F(DbfCopyExporterTest, OutputFolderThatCannotBeWrittenLeavesTheOldFile) {
    // A missing output folder, and one whose old file is read-only.
    TProbeMember m(std::string("select 1 as NAME") + kOne, "NAME N(3)", TColumnCopy::All);
    std::string file;
    const std::string missing = (dir_ / "none").string();
    // rfind with position 0 tests only the beginning of the message; what follows the line break
    // is left open.
    const std::string result = Export(m, missing, file);
    EXPECT_EQ(result.rfind("Ошибка :Ошибка копирования файла " + (tmp_ / "probe.dbf").string() + " в " + missing +
                               "/probe.dbf.\r\n",
                           0),
              0u)
        << result;
    // The export must not create the missing folder by itself.
    EXPECT_FALSE(fs::exists(missing));

    const std::string old = (out_ / "probe.dbf").string();
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // file is made read-only.
    std::ofstream(old) << "old";
    fs::permissions(old, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Export(m, out_.string(), file).rfind("Ошибка :Ошибка копирования файла ", 0), 0u);
    EXPECT_EQ(test::ReadFileText(old), "old");
    // One entry means that only the old file is there; the folder itself is still writable, so a
    // leftover would show up.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1) << "no temporary left behind";
}

}  // namespace
}  // namespace lgx
