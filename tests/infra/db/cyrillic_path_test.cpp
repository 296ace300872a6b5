// A database whose path holds Cyrillic letters opens through the embedded
// engine: the file name travels to Firebird as UTF-8 (run alone, this is the
// process's first connection, as in the program).
#include <gtest/gtest.h>

#include <filesystem>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

TEST(CyrillicPath, EmbeddedDatabaseWithCyrillicNameOpens) {
    test::TempDir dir;
    const std::string path = dir / "папка/база.fdb";
    std::filesystem::create_directories(dir / "папка");
    {
        TDbConnection db;
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(path);
        db.SetUsername("SYSDBA");
        ASSERT_NO_THROW(db.CreateDatabase());
        db.Close();
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    TDbConnection db;
    db.SetServer(TDbConnection::kEmbedded);
    db.SetDatabase(path);
    db.SetUsername("SYSDBA");
    TDbTransaction tr(&db, TIsolation::ReadCommittedReadOnly);
    db.SetDefaultTransaction(&tr);
    TIBCQueryEx q(&db, "qrCheck");
    q.SetSQL("select 'ёлка' from RDB$DATABASE");
    ASSERT_NO_THROW(q.Open());
    EXPECT_EQ(q.Fields(0).AsString(), "ёлка");
    q.Close();
    db.DropDatabase();
}

}  // namespace
}  // namespace lgx
