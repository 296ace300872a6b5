// An embedded database for writer tests, made once per test suite: the
// organisation table the export module reads at creation, and OPS, a result
// set with the operation columns the test patterns use (the names of the shared
// operations layout). The export module is created on it and installed as
// dmExportTypes. Every test starts with OPS empty.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "pattern/export_types.h"
#include "pattern/pattern_document.h"

namespace lgx::testing {

struct WriterDbFiles {
    std::filesystem::path dir;
    TDbConnection db;
    TDbTransaction trRead{&db, TIsolation::ReadCommittedReadOnly};
    TDbTransaction trWrite{&db, TIsolation::Snapshot};
    std::unique_ptr<TdmExportTypes> types;

    WriterDbFiles() {
        dir = std::filesystem::temp_directory_path() / ("lgx_writer_db_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase((dir / "test.fdb").string());
        db.SetUsername("SYSDBA");
        db.CreateDatabase();
        db.SetDefaultTransaction(&trRead);
        Exec("create table ORGANIZATION (PRED_ID integer, NODE_ID integer, PRED_NAME varchar(100), "
             "NODE_NAME varchar(60), FULL_NAME varchar(250), INN varchar(20), KPP varchar(20), OKPO varchar(20), "
             "OKONH varchar(20), OKUD varchar(20), UADDR varchar(250), FADDR varchar(250), TOV_INTERVAL integer, "
             "TOV_MONTH_ALIGN smallint, TOV_CLOSE_DELAY integer, TOV_CLOSE_DELAY_CO integer, "
             "TOV_RETURN_SEPARATE smallint, ISOFFICE smallint)");
        Exec("insert into ORGANIZATION (PRED_ID, PRED_NAME, INN) values (1, 'Аптека', '7701000001')");
        Exec("create table OPS (ID integer, OBJ_ID integer, DOCTYPE integer, DOC_ID integer, DOCNO varchar(20), "
             "DOCDATE date, PARTNER_CODE varchar(20), MED_NAME varchar(60), SSUM numeric(15,2), "
             "SSUM0 numeric(15,2), SSUM10 numeric(15,2), SSUM20 numeric(15,2), DOC_TOTAL smallint, "
             "SSUM18 numeric(15,2))");
        types = std::make_unique<TdmExportTypes>(&db);
    }
    ~WriterDbFiles() {
        types.reset();
        try {
            if (!db.Connected()) db.Open();
            db.DropDatabase();
        } catch (...) {
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Exec(const std::string& sql) {
        TIBCQueryEx q(&db);
        q.SetTransaction(&trWrite);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
    }
};

class WriterDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() { files_ = new WriterDbFiles(); }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    void SetUp() override {
        types = files_->types.get();
        dmExportTypes = types;
        Exec("delete from OPS");
    }
    void TearDown() override {
        types->SetQrData(nullptr);
        qrData.reset();
        dmExportTypes = nullptr;
    }

    void Exec(const std::string& sql) { files_->Exec(sql); }

    // One row of OPS; the sums by rate default to 0.
    void AddRow(int objId, int docId, const std::string& docNo, const std::string& partner, const std::string& ssum,
                const std::string& medName = "", const std::string& s0 = "0", const std::string& s10 = "0",
                const std::string& s20 = "0", const std::string& s18 = "0") {
        ++rows_;
        Exec("insert into OPS values (" + std::to_string(rows_) + ", " + std::to_string(objId) + ", 1, " +
             std::to_string(docId) + ", '" + docNo + "', '2024-03-0" + std::to_string(1 + docId % 9) + "', '" +
             partner + "', '" + medName + "', " + ssum + ", " + s0 + ", " + s10 + ", " + s20 + ", 1, " + s18 + ")");
    }

    // The result set over OPS, on its first record (or the given query's).
    TIBCQueryEx& OpenData(const std::string& sql = "select * from OPS order by ID") {
        qrData = std::make_unique<TIBCQueryEx>(&files_->db, "qrData");
        qrData->SetSQL(sql);
        qrData->Open();
        types->SetQrData(qrData.get());
        return *qrData;
    }

    // OPS with MED_NAME ("[Товар]") holding the bytes D0 41: a lead byte
    // without its continuation, then "A", as a column of raw bytes gives them.
    TIBCQueryEx& OpenDataWithBrokenMedName() {
        return OpenData(
            "select ID, OBJ_ID, DOCTYPE, DOC_ID, DOCNO, DOCDATE, PARTNER_CODE, "
            "cast(x'D041' as varchar(8) character set octets) as MED_NAME, SSUM, SSUM0, SSUM10, SSUM20, DOC_TOTAL, "
            "SSUM18 from OPS order by ID");
    }

    TPatternDocument& Pattern(const std::string& xml) {
        pattern.LoadFromUnicodeText(xml);
        return pattern;
    }

    static inline WriterDbFiles* files_ = nullptr;
    TdmExportTypes* types = nullptr;
    std::unique_ptr<TIBCQueryEx> qrData;
    TPatternDocument pattern;
    int rows_ = 0;
};

}  // namespace lgx::testing
