// A read-only connection (the check of a pattern) starts no transaction that
// could write: the refusal comes before the server is asked, reads go on.
#include <gtest/gtest.h>

#include "infra/db/connection.h"
#include "infra/db/embedded_db.h"

namespace lgx {
namespace {

class ReadOnlyConnectionTest : public testing::EmbeddedDb {};

TEST_F(ReadOnlyConnectionTest, RefusesEveryTransactionThatCouldWrite) {
    Exec("create table T (ID integer)");
    trWrite.Commit();
    db.SetReadOnly(true);

    TIBCQueryEx read(&db, "qrRead");
    read.SetSQL("select count(*) from T");
    read.Open();
    EXPECT_EQ(read.Fields(0).AsInteger(), 0);
    read.Close();

    TIBCQueryEx write(&db, "qrWrite");
    write.SetTransaction(&trWrite);
    write.SetSQL("insert into T (ID) values (1)");
    EXPECT_THROW(write.ExecSQL(), ELgxError);
    EXPECT_FALSE(trWrite.Active());
    EXPECT_THROW(db.ExecSQL("insert into T (ID) values (2)"), ELgxError);
    TDbTransaction other(&db, TIsolation::ReadCommitted);
    EXPECT_THROW(other.StartTransaction(), ELgxError);

    db.SetReadOnly(false);
    read.Open();
    EXPECT_EQ(read.Fields(0).AsInteger(), 0);  // nothing reached the table
}

}  // namespace
}  // namespace lgx
