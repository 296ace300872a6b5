// Helpers of the tests of the members that write one DBF table per document
// type: the expected values of a record as a table of cases, the working
// folder of the run, and a member run in this process on a query of the
// test's own (for rows the host data cannot produce).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "customer_run.h"
#include "customers/exporter_registry.h"
#include "support/scoped_env.h"

namespace lgx::test {

// One record of a table, found by the value of one field, and what some of
// its fields must hold (as read_dbf.py prints them).
struct RecordCase {
    std::string file;
    std::string keyField, keyValue;
    std::map<std::string, std::string> expect;
};

// The layout of a table: field count and the fields at the given positions.
struct LayoutCase {
    std::string file;
    size_t count;
    std::map<size_t, std::string> fields;  // position, "NAME:T:len:dec"
};

class PerTypeRunTest : public CustomerRunTest {
protected:
    std::string WorkFolder() const { return TempFolder() + "Ledgrix/"; }

    // Checks the record cases against the tables of a folder (each table read once).
    void CheckRecords(const std::string& dir, const std::string& encoding, const std::vector<RecordCase>& cases) {
        std::map<std::string, DbfRead> tables;
        for (const RecordCase& c : cases) {
            SCOPED_TRACE(c.file + " " + c.keyField + "=" + c.keyValue);
            if (!tables.count(c.file)) tables[c.file] = ReadDbf(dir + c.file, encoding);
            const DbfRead& t = tables[c.file];
            ASSERT_TRUE(t.error.empty()) << t.error;
            const auto rows = t.Where(c.keyField, c.keyValue);
            ASSERT_EQ(rows.size(), 1u);
            for (const auto& [field, value] : c.expect) {
                ASSERT_TRUE(rows[0].count(field)) << field;
                EXPECT_EQ(rows[0].at(field), value) << field;
            }
        }
    }

    // Checks the version byte and the field lists of the tables of a folder.
    void CheckLayouts(const std::string& dir, const std::string& encoding, int version,
                      const std::vector<LayoutCase>& cases) {
        for (const LayoutCase& c : cases) {
            SCOPED_TRACE(c.file);
            const DbfRead t = ReadDbf(dir + c.file, encoding);
            ASSERT_TRUE(t.error.empty()) << t.error;
            EXPECT_EQ(t.version, version);
            ASSERT_EQ(t.fields.size(), c.count);
            for (const auto& [pos, field] : c.fields) EXPECT_EQ(t.fields.at(pos), field) << pos;
        }
    }

    // Runs the member of the code in this process on the rows of `sql`
    // (run on the test's database), with the temporary folder of the test and
    // its output folder; returns the result text, `fileName` the name returned.
    std::string RunOnRows(int code, const std::string& sql, std::string& fileName) {
        ExportOutcome outcome = OutcomeOnRows(code, sql);
        fileName = outcome.OutputName;
        return outcome.Message;
    }
    // The same run; returns the member's whole outcome.
    ExportOutcome OutcomeOnRows(int code, const std::string& sql) {
        ScopedEnv env("TMPDIR", tmp_ / "tmp");
        fs::create_directories(out());

        TDbConnection db;
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(db_);
        db.SetUsername("SYSDBA");
        TDbTransaction tr(&db, TIsolation::ReadCommittedReadOnly);
        db.SetDefaultTransaction(&tr);
        TIBCQueryEx q(&db, "qrData");
        q.SetSQL(sql);

        TExpParams params;
        params.OutPath = out();
        std::unique_ptr<TCustomerExporter> member = FindCustomerExporter(code)->Create();
        ExportOutcome outcome = member->DoExport(TCustomerExportCall{params, &q});
        db.Close();
        return outcome;
    }
};

}  // namespace lgx::test
