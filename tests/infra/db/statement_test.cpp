// The RAII statement, the input message and the transaction guard on a real
// embedded database: every way out of a fetch closes the cursor, and every
// failure of the engine passes the connection's OnError.
#include "infra/db/db_statement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "embedded_db.h"
#include "infra/db/dm_connect.h"
#include "infra/db/input_message.h"
#include "infra/db/transaction_guard.h"
#include "infra/db/zrv_except.h"

namespace lgx {
namespace {

class StatementTest : public testing::EmbeddedDb {
protected:
    void SetUp() override {
        EmbeddedDb::SetUp();
        Exec("create table C (ID integer not null primary key, S varchar(10))");
        Exec("insert into C values (1, '10')");
        Exec("insert into C values (2, 'abc')");
        Exec("insert into C values (3, '30')");
    }

    // Points conn (the program's own connection module's) at the test database
    // in place of the fixture's connection.
    void UseDatabase(TDbConnection& conn) {
        db.Close();
        Target(conn);
    }
    void Target(TDbConnection& conn) {
        conn.SetServer(TDbConnection::kEmbedded);
        conn.SetDatabase(path_);
        conn.SetUsername("SYSDBA");
    }

    // Runs the statement's cursor in tr and returns the IDs of the rows.
    std::vector<int32_t> FetchIds(TDbStatement& st, TDbTransaction& tr) {
        TInputMessage in;
        in.Bind(db, tr, st.Inputs(), {}, "");
        std::vector<unsigned char> row;
        std::vector<int32_t> ids;
        const TColumnDef& id = st.Columns().at(0);
        st.Fetch(tr, in, row, [&](const unsigned char* msg) {
            int32_t v;
            std::memcpy(&v, msg + id.msgOffset, 4);
            ids.push_back(v);
        });
        return ids;
    }
};

// A throw out of the fetch loop, the program's own (a row callback) or the
// engine's (a row it cannot convert), leaves no cursor open: the same statement
// opens again in the same transaction, which then commits, and the attachment
// closes cleanly.
TEST_F(StatementTest, EveryWayOutOfTheFetchLoopClosesTheCursor) {
    struct Case {
        const char* sql;
        bool callbackThrows;
    };
    for (const Case& c : {Case{"select ID from C order by ID", true},
                          Case{"select ID, cast(S as integer) as N from C order by ID", false}}) {
        SCOPED_TRACE(c.sql);
        trRead.StartTransaction();
        TDbStatement st;
        st.Prepare(db, trRead, c.sql);
        ASSERT_TRUE(st.HasCursor());
        TInputMessage in;
        in.Bind(db, trRead, st.Inputs(), {}, "");
        std::vector<unsigned char> row;
        int seen = 0;
        EXPECT_ANY_THROW(st.Fetch(trRead, in, row, [&](const unsigned char*) {
            if (++seen == 2 && c.callbackThrows) throw std::runtime_error("row callback failed");
        }));
        EXPECT_TRUE(trRead.Active());
        if (c.callbackThrows) {
            EXPECT_EQ(FetchIds(st, trRead), (std::vector<int32_t>{1, 2, 3}));  // reopened: no "cursor open"
        } else {
            try {
                FetchIds(st, trRead);
                ADD_FAILURE() << "no error";
            } catch (const EDbError& e) {
                // The same conversion error again, not "Attempt to reopen an open cursor".
                EXPECT_EQ(e.ErrorNumber(), 335544334) << e.what();
            }
        }
        EXPECT_NO_THROW(trRead.Commit());
    }
    EXPECT_NO_THROW(db.Close());
}

// The program's own connection handler on the engine's refusals inside the
// write transaction: each passes OnError (display text in front), and the
// write transaction is rolled back, also where the caller had started it.
TEST_F(StatementTest, EngineRefusalsInTheWriteTransactionPassOnErrorAndRollBack) {
    TdmConnect dm;
    UseDatabase(dm.Connect);
    int handled = 0;
    auto handler = dm.Connect.OnError;
    dm.Connect.OnError = [&](EDbError& e) {
        ++handled;
        handler(e);
    };
    struct Case {
        const char* what;
        const char* sql;
        int64_t number;
        const char* display;  // the Russian text put in front, "" for none
    };
    const Case cases[] = {
        {"prepare", "insert into NO_SUCH_TABLE values (1)", 335544569, ""},
        {"execute", "insert into C values (1, 'dup')", 335544665,
         "Запись не уникальна. В таблице уже имеется запись с данным ключем."},
        {"fetch", "select cast(S as integer) from C order by ID", 335544334, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handled = 0;
        TDbTransaction& tr = dm.trWrite;
        tr.StartTransaction();
        {
            TDbStatement ins;
            ins.Prepare(dm.Connect, tr, "insert into C values (4, 'new')");
            TInputMessage none;
            std::vector<unsigned char> out;
            ins.Execute(tr, none, out);  // undone by the rollback below
        }
        try {
            TDbStatement st;
            st.Prepare(dm.Connect, tr, c.sql);
            TInputMessage in;
            in.Bind(dm.Connect, tr, st.Inputs(), {}, "");
            std::vector<unsigned char> out;
            if (st.HasCursor())
                st.Fetch(tr, in, out, [](const unsigned char*) {});
            else
                st.Execute(tr, in, out);
            FAIL() << "no error";
        } catch (const EDbError& e) {
            EXPECT_EQ(e.ErrorNumber(), c.number) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.display, 0), 0u) << e.what();
        }
        EXPECT_EQ(handled, 1);
        EXPECT_FALSE(tr.Active());
        TIBCQueryEx q(&dm.Connect);
        q.SetSQL("select count(*) as N from C");
        q.Open();
        EXPECT_EQ(q.FBN("N").AsInteger(), 3);  // row 4 rolled back
        q.Close();
        dm.trRead.Commit();
    }
}

// An attachment shut down from outside while rows are fetched: the next fetch
// fails, passes OnError as a lost connection (the handler records it as
// fatal) and the cursor is released.
TEST_F(StatementTest, ConnectionLostDuringTheFetchPassesOnError) {
    TdmConnect dm;
    UseDatabase(dm.Connect);
    ClearFatal();
    TDbStatement st;
    dm.trRead.StartTransaction();
    st.Prepare(dm.Connect, dm.trRead, "select ID from C order by ID");
    TInputMessage in;
    in.Bind(dm.Connect, dm.trRead, st.Inputs(), {}, "");
    std::vector<unsigned char> out;
    int rows = 0;
    try {
        st.Fetch(dm.trRead, in, out, [&](const unsigned char*) {
            if (++rows > 1) return;
            TDbConnection other;
            Target(other);
            other.ExecSQL("delete from mon$attachments where mon$attachment_id <> current_connection");
        });
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.ErrorNumber() << " " << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("Подключение к базе закрыто", 0), 0u) << e.what();
    }
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(FatalExcept() != nullptr);
    ClearFatal();
    EXPECT_NO_THROW(dm.Connect.Close());
}

// "Commit if we started it, else leave it to its starter": the four ways a
// guarded unit of work can end.
TEST_F(StatementTest, TransactionGuardCommitsOrRollsBackOnlyWhatItStarted) {
    struct Case {
        bool activeBefore;
        bool fails;
        bool activeAfter;
        int64_t rowsAfterCommit;  // rows of C once the starter commits
    };
    const Case cases[] = {
        {false, false, false, 4},  // started here, committed here
        {false, true, false, 3},   // started here, rolled back here
        {true, false, true, 4},    // the starter's: left active, committed by it
        {true, true, true, 4},     // the starter's: left active, a throw does not undo it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "active before " << c.activeBefore << ", fails " << c.fails);
        Exec("delete from C where ID = 4");
        if (c.activeBefore) trWrite.StartTransaction();
        try {
            TTransactionGuard guard(trWrite);
            EXPECT_EQ(guard.Started(), !c.activeBefore);
            TIBCQueryEx ins(&db);
            ins.SetTransaction(&trWrite);
            ins.SetAutoCommit(false);
            ins.SetSQL("insert into C values (4, 'g')");
            ins.ExecSQL();
            if (c.fails) throw std::runtime_error("work failed");
            guard.Commit();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(trWrite.Active(), c.activeAfter);
        if (trWrite.Active()) trWrite.Commit();
        TIBCQueryEx q(&db);
        q.SetSQL("select count(*) as N from C");
        q.Open();
        EXPECT_EQ(q.FBN("N").AsInteger(), c.rowsAfterCommit);
        q.Close();
        trRead.Commit();
    }
}

}  // namespace
}  // namespace lgx
