/*
 * Exercises TIBCQueryEx from end to end on an embedded database: binding parameters and macros,
 * running statements, mapping fetched columns to values, and editing, filtering and ordering the
 * rows held in memory. The fixture commits its tables through the write transaction, and queries
 * without a transaction of their own read through the connection's default one. Several tests also
 * pin down when a transaction or connection is left open, since callers depend on that.
 */
#include "infra/db/ibc_query.h"

#include <gtest/gtest.h>

#include <sstream>

#include "embedded_db.h"
#include "infra/db/blob_stream.h"
#include "infra/format.h"

namespace lgx {
namespace {

using testing::EmbeddedDb;

// Table T has one column per mapped SQL type. Row 1 fills them all, and row 2 sets only the key,
// so that each other column is also read as NULL.
class QueryTest : public EmbeddedDb {
protected:
    void SetUp() override {
        EmbeddedDb::SetUp();
        Exec("create table T (ID integer not null primary key, S smallint, B bigint, N numeric(15,2), "
             "N4 numeric(4,2), D double precision, DT date, TS timestamp, TM time, V varchar(20), "
             "C char(5), M blob sub_type text, BIN blob sub_type binary, BO boolean)");
        Exec("insert into T values (1, -3, 9000000000, 12345.67, -1.5, 2.5, '2024-03-01', "
             "'2024-03-01 13:45:30.1239', '23:59:59.9999', 'Привет', 'ab', 'длинный текст', x'00FF10', true)");
        Exec("insert into T (ID) values (2)");
    }
};

TEST_F(QueryTest, TypedValuesMapToTheValueModel) {
    TIBCQueryEx q(&db, "qrT");
    q.SetSQL("select * from T order by ID");
    q.Open();
    // The count is complete straight after Open, with no walk to the last row.
    ASSERT_EQ(q.RecordCount(), 2u);
    EXPECT_EQ(q.FBN("id").AsInteger(), 1);
    EXPECT_EQ(q.FBN("S").AsValue(), Value(int64_t(-3)));
    EXPECT_EQ(q.FBN("B").AsValue(), Value(int64_t(9000000000)));
    // A Decimal is a whole number with a scale: 12345.67 is held as 1234567 with scale 2.
    EXPECT_EQ(q.FBN("N").AsValue(), Value(Decimal{1234567, 2}));
    EXPECT_EQ(q.FBN("N").DataType(), TFieldType::ftFMTBcd);
    // The column's scale counts, not the digits written: -1.5 in numeric(4,2) comes back as -150
    // with scale 2.
    EXPECT_EQ(q.FBN("N4").AsValue(), Value(Decimal{-150, 2}));
    EXPECT_EQ(q.FBN("D").AsFloat(), 2.5);
    EXPECT_EQ(q.FBN("DT").AsValue(), Value(EncodeDate(2024, 3, 1)));
    // 1/10000 s is cut to milliseconds.
    EXPECT_EQ(q.FBN("TS").AsValue(), Value(EncodeDateTime(2024, 3, 1, 13, 45, 30, 123)));
    // A time alone is placed on 1899-12-30, the zero day of Delphi dates. Here too .9999 is cut to
    // 999 ms; rounding it up would move the value into the next day.
    EXPECT_EQ(q.FBN("TM").AsValue(), Value(EncodeDateTime(1899, 12, 30, 23, 59, 59, 999)));
    EXPECT_EQ(q.FBN("V").AsString(), "Привет");
    EXPECT_EQ(q.FBN("C").AsString(), "ab");  // CHAR padding trimmed
    EXPECT_EQ(q.FBN("M").AsString(), "длинный текст");
    // The length is given because the bytes begin with zero, which would otherwise end the literal
    // at once.
    EXPECT_EQ(q.FBN("BIN").AsValue(), Value(std::string("\x00\xFF\x10", 3)));
    EXPECT_EQ(q.FBN("BO").AsValue(), Value(true));
    q.Next();
    EXPECT_FALSE(q.Eof());
    // Starts at column 1, since column 0 is the key and is not NULL.
    for (size_t i = 1; i < q.FieldCount(); ++i) EXPECT_TRUE(q.Fields(i).IsNull()) << q.Fields(i).FieldName();
    // Read as text, a NULL gives an empty string and does not throw.
    EXPECT_EQ(q.FBN("V").AsString(), "");
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FBN("NOPE"), ELgxError);
}

TEST_F(QueryTest, DatesBeforeAndAfterTheDelphiEpochRoundTrip) {
    TIBCQueryEx q(&db);
    q.SetSQL("select cast(:A as timestamp) A, cast(:B as date) B from rdb$database");
    // The values sit around two zero days: 1899-12-30 of Delphi dates and 1858-11-17 of Firebird
    // dates. The first one has a time of day on a date before the Delphi zero, where a wrong sign
    // of the fraction would show.
    const DateTime values[] = {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), EncodeDateTime(1858, 11, 17, 0, 0, 0, 1),
                               EncodeDateTime(2099, 12, 31, 23, 59, 59, 999), EncodeDate(1899, 12, 30)};
    for (DateTime v : values) {
        q.OpenWP({v, v});
        EXPECT_EQ(q.FBN("A").AsDateTime(), v) << DateTimeToStr(v);
        int y, m, d, h, mi, s, ms;
        // The same value goes into both parameters, so the expected B is rebuilt from year, month
        // and day alone: the date cast must drop the time without slipping to a neighbouring day.
        DecodeDateTime(v, y, m, d, h, mi, s, ms);
        EXPECT_EQ(q.FBN("B").AsDateTime(), EncodeDate(y, m, d)) << DateTimeToStr(v);
    }
}

TEST_F(QueryTest, NamedParametersMacrosAndReexecution) {
    TIBCQueryEx q(&db);
    q.SetSQL("select ID, V from T where (ID = :ID or ID = :id + :Delta) &EXTRA order by ID");
    // Parameter names ignore case, so :ID and :id share one value.
    EXPECT_EQ(q.ParamCount(), 2u);  // ID twice, DELTA
    // With ID = 1 and DELTA = 1 the condition reads ID = 1 or ID = 1 + 1, which matches both rows.
    // The macro has no value yet and adds nothing to the text.
    q.ParamByName("id").SetValue(1);
    q.ParamByName("DELTA").SetValue(1);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2u);
    q.Close();
    // The macro text becomes part of the SQL, so the condition now drops row 1 and leaves row 2.
    // Setting it needs a closed query here and a new prepare at the next Open.
    q.TrySetMacro("extra", "and ID > 1");
    q.TrySetMacro("NOT_THERE", "x");  // ignored
    EXPECT_THROW(q.SetMacro("NOT_THERE", "x"), ELgxError);
    EXPECT_THROW(q.ParamByName("NOPE"), ELgxError);
    q.Open();  // re-prepared with the macro, parameter values kept
    ASSERT_EQ(q.RecordCount(), 1u);
    EXPECT_EQ(q.FBN("ID").AsInteger(), 2);
    // The same statement executed again and again with new values.
    q.TrySetMacro("EXTRA", "");
    for (int i = 0; i < 50; ++i) {
        q.Close();
        q.ParamByName("ID").SetValue(1 + i % 2);
        // Adding 100 points the second half of the condition at a key that does not exist, so
        // exactly one row answers in each round: 1 for even i, 2 for odd i.
        q.ParamByName("DELTA").SetValue(100);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1u);
        EXPECT_EQ(q.FBN("ID").AsInteger(), 1 + i % 2);
    }
}

TEST_F(QueryTest, ParameterValuesAreBoundNotPasted) {
    TIBCQueryEx q(&db);
    q.SetSQL("select count(*) C from T where V = :V");
    // Pasted into the SQL, this text would make the condition true for every row. Bound as a value
    // it is one odd name that no row holds, hence the count of 0.
    q.OpenWP({"x' or '1'='1"});
    EXPECT_EQ(q.FBN("C").AsInteger(), 0);
    q.OpenWP({"Привет"});
    EXPECT_EQ(q.FBN("C").AsInteger(), 1);
}

TEST_F(QueryTest, OpenWPFillsParametersByPositionWhateverTheirNames) {
    TIBCQueryEx q(&db);
    q.SetSQL("select cast(:ZZZ as varchar(10)) as FIRST_P, cast(:AAA as varchar(10)) as SECOND_P, "
             "cast(:MMM as varchar(10)) as THIRD_P from rdb$database");
    // OpenWP gets two values for three parameters; the third must keep what was set by name
    // before.
    q.ParamByName("MMM").SetValue("kept");
    q.OpenWP({Value(int64_t(10)), Value("b")});
    EXPECT_EQ(q.FBN("FIRST_P").AsString(), "10");
    EXPECT_EQ(q.FBN("SECOND_P").AsString(), "b");
    EXPECT_EQ(q.FBN("THIRD_P").AsString(), "kept");
    // Fewer values than parameters are accepted, more are an error.
    EXPECT_THROW(q.OpenWP({1, 2, 3, 4}), ELgxError);
}

TEST_F(QueryTest, ExecutableProcedureOutputsAndAutoCommit) {
    Exec("create table R (REP_ID integer, DEP_ID integer, END_DATE date)");
    Exec("create sequence G_REP");
    // With UKIND = 1 the procedure takes a new number and inserts a row; otherwise it hands
    // OLD_REP_ID back and writes nothing. The two runs below take one branch each.
    Exec("create procedure PR_TOV(UKIND smallint, OLD_REP_ID integer, DEP_ID integer, END_DATE date) "
         "returns (REP_ID integer) as begin "
         "  if (UKIND = 1) then begin REP_ID = next value for G_REP; "
         "    insert into R values (:REP_ID, :DEP_ID, :END_DATE); end "
         "  else REP_ID = OLD_REP_ID; end");
    TIBCQueryEx sp(&db, "spDoCalc");
    sp.SetTransaction(&trWrite);
    sp.SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");
    sp.Prepare();
    EXPECT_FALSE(trWrite.Active());  // preparing leaves no transaction open
    sp.ExecWP({1, Null{}, 5, EncodeDate(2024, 3, 10)});
    // The output of an executable procedure is read as a parameter under its own name, beside the
    // input ones. The new sequence starts at 1.
    EXPECT_EQ(sp.ParamByName("REP_ID").AsInteger(), 1);
    EXPECT_FALSE(trWrite.Active());  // committed by itself
    // Only two inputs change; DEP_ID and END_DATE keep the values of the first run.
    sp.ParamByName("UKIND").SetValue(0);
    sp.ParamByName("OLD_REP_ID").SetValue(77);
    sp.ExecSQL();
    EXPECT_EQ(sp.ParamByName("REP_ID").AsInteger(), 77);

    TIBCQueryEx q(&db);
    q.SetSQL("select * from R");
    q.Open();
    // One row proves both that the first run was committed, as another transaction sees it, and
    // that the second run inserted nothing.
    ASSERT_EQ(q.RecordCount(), 1u);
    EXPECT_EQ(q.FBN("DEP_ID").AsInteger(), 5);
    EXPECT_EQ(q.FBN("END_DATE").AsDateTime(), EncodeDate(2024, 3, 10));
}

TEST_F(QueryTest, SelectableProcedure) {
    Exec("create procedure GEN(N integer) returns (K integer, SQ bigint) as begin K = 1; "
         "while (K <= N) do begin SQ = K * K; suspend; K = K + 1; end end");
    TIBCQueryEx q(&db);
    q.SetSQL("select K, SQ from GEN(:N)");
    q.OpenWP({5});
    EXPECT_EQ(q.RecordCount(), 5u);
    // The procedure suspends once for each K from 1 to 5, so the last row holds 5 * 5 = 25.
    q.Last();
    EXPECT_EQ(q.FBN("SQ").AsInteger(), 25);
}

TEST_F(QueryTest, BlobWriteAndStreamRead) {
    Exec("create table PF (REP_NAME varchar(250) not null primary key, REP_XML blob sub_type text, "
         "EXE blob sub_type binary)");
    // Both bodies are longer than 65535 bytes, the most one blob segment can hold, so they must be
    // written and read in several pieces.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Схема>" + std::string(200000, 'x') + "</Схема>";
    std::string bin;
    // Steps of 7 run through all 256 byte values before they repeat, zero bytes included, so a
    // binary value treated as text would be damaged.
    for (int i = 0; i < 300000; ++i) bin += char(i * 7);
    TIBCQueryEx ins(&db);
    ins.SetTransaction(&trWrite);
    ins.SetSQL("update or insert into PF (REP_NAME, REP_XML, EXE) values (:REP_NAME, :REP_XML, :EXE) "
               "matching (REP_NAME)");
    ins.ExecWP({"Office\\Экспорт в БП\\Банк", xml, bin});
    EXPECT_EQ(ins.RowsAffected(), 1);

    TIBCQueryEx q(&db);
    q.SetSQL("select * from PF where REP_NAME = :N");
    q.OpenWP({"Office\\Экспорт в БП\\Банк"});
    EXPECT_EQ(q.FBN("REP_XML").AsString(), xml);
    // The text blob is read whole as a field value, the binary one through a stream; CopyTo
    // returns the number of bytes it passed on.
    auto s = q.FBN("EXE").CreateBlobStream();
    ASSERT_TRUE(s);
    std::ostringstream out;
    EXPECT_EQ(s->CopyTo(out), bin.size());
    EXPECT_EQ(out.str(), bin);
}

TEST_F(QueryTest, ServerErrorsCarryNumberTextAndRollBackTheWrite) {
    Exec("create table U (ID integer not null primary key)");
    Exec("insert into U values (1)");
    int handled = 0;
    // The handler sees the error as well as the caller: it is counted here, and the exception
    // still reaches the catch blocks below.
    db.OnError = [&](EDbError&) { ++handled; };
    TIBCQueryEx q(&db);
    q.SetTransaction(&trWrite);
    q.SetSQL("insert into U values (:ID)");
    try {
        q.ExecWP({1});
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.ErrorNumber(), 335544665);
        EXPECT_NE(std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << e.what();
        EXPECT_EQ(e.ServerErrorNumber(), 335544665);
    }
    EXPECT_EQ(handled, 1);
    // The failed statement must not leave the write transaction open, or later work would join it.
    EXPECT_FALSE(trWrite.Active());

    TIBCQueryEx bad(&db);
    bad.SetSQL("selec 1 from rdb$database");
    try {
        bad.Open();
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlCode(), -104);
        EXPECT_NE(std::string(e.what()).find("Token unknown"), std::string::npos) << e.what();
    }
    // An error found while the statement is being parsed reaches the handler too, not only one
    // raised by running it.
    EXPECT_EQ(handled, 2);
}

TEST_F(QueryTest, ImplicitConnectAndCredentialChangeCloses) {
    db.Close();
    db.ExecSQL("create table X2 (A integer)");  // read-write, committed, though trRead is the default
    TIBCQueryEx q(&db);
    q.SetSQL("select count(*) as ONE from X2");
    q.Open();  // opens the connection
    EXPECT_TRUE(db.Connected());
    db.SetUsername("SYSDBA");  // same value: stays open
    EXPECT_TRUE(db.Connected());
    // A new password makes the open attachment out of date, so the connection closes and takes its
    // queries with it. Setting a value equal to the old one above must not have this effect.
    db.SetPassword("other");
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(q.Active());
}

TEST_F(QueryTest, LocalRowsFilterAndRecordNumbers) {
    Exec("create table L (K integer, DOC_TOTAL smallint, AMOUNT numeric(15,2), NAME varchar(10))");
    // DOC_TOTAL gets the remainder by 3, so rows 1 to 6 hold 1, 2, 0, 1, 2, 0; the filter below
    // relies on this.
    for (int i = 1; i <= 6; ++i)
        Exec("insert into L values (" + std::to_string(i) + ", " + std::to_string(i % 3) + ", " +
             std::to_string(i) + ".25, 'n" + std::to_string(i) + "')");
    TIBCQueryEx q(&db, "qrData");
    q.SetSQL("select * from L order by K");
    int scrolls = 0;
    q.AfterScroll = [&](TIBCQueryEx&) { ++scrolls; };
    q.Open();
    // Opening counts as one scroll, the move onto the first row.
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(q.RecordCount(), 6u);
    // Record numbers start at 1, so this is the row with K = 4.
    q.SetRecNo(4);
    EXPECT_EQ(q.FBN("K").AsInteger(), 4);
    EXPECT_EQ(q.RecNo(), 4);
    EXPECT_THROW(q.FBN("K").SetValue(1), ELgxError);  // not in edit mode

    // Insert before the current row, append at the end.
    q.Insert();
    q.FBN("K").SetValue(35);
    q.FBN("DOC_TOTAL").SetValue(2);
    q.FBN("AMOUNT").SetValue(1.005);  // half away from zero at the column's scale
    q.Post();
    // The new row took the place of the current one, number 4, and pushed K = 4 down to number 5.
    EXPECT_EQ(q.RecNo(), 4);
    q.Append();
    q.FBN("K").SetValue(99);
    q.FBN("NAME").SetValue("итог");
    q.Post();
    EXPECT_EQ(q.RecordCount(), 8u);

    std::vector<int64_t> keys;
    for (q.First(); !q.Eof(); q.Next()) keys.push_back(q.FBN("K").AsInteger());
    EXPECT_EQ(keys, (std::vector<int64_t>{1, 2, 3, 35, 4, 5, 6, 99}));
    q.SetRecNo(4);
    EXPECT_EQ(q.FBN("AMOUNT").AsValue(), Value(Decimal{101, 2}));

    // Drops K = 3 and 6, whose DOC_TOTAL is 0, and also 99, where it was never set and is NULL.
    // The inserted row 35 has 2 and stays.
    q.SetFilter("DOC_TOTAL in (1,2)");
    q.SetFiltered(true);
    keys.clear();
    for (q.First(); !q.Eof(); q.Next()) keys.push_back(q.FBN("K").AsInteger());
    EXPECT_EQ(keys, (std::vector<int64_t>{1, 2, 35, 4, 5}));
    EXPECT_EQ(q.RecordCount(), 5u);
    // While the filter is on, positions count visible rows only: 35 is third here but fourth
    // without it.
    q.SetRecNo(3);
    EXPECT_EQ(q.FBN("K").AsInteger(), 35);
    EXPECT_EQ(q.RecNo(), 3);
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 8u);
    // The column name is matched without regard to case. The search runs after the filter is off,
    // over all eight rows.
    EXPECT_TRUE(q.Locate("name", "n5"));
    EXPECT_EQ(q.FBN("K").AsInteger(), 5);

    // An edit that changes nothing is cancelled; a real one is kept.
    q.Edit();
    q.FBN("NAME").SetValue("n5");
    q.Post();
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    q.Edit();
    q.FBN("NAME").SetValue("new");
    // Cancel puts back the values the row had before Edit.
    q.Cancel();
    EXPECT_EQ(q.FBN("NAME").AsString(), "n5");
    q.Edit();
    q.FBN("NAME").SetValue("new");
    q.Post();
    EXPECT_EQ(q.FBN("NAME").AsString(), "new");
}

TEST_F(QueryTest, DisplayFormatGivesEditFormat) {
    TIBCQueryEx q(&db);
    q.SetSQL("select cast(1234.5 as numeric(15,2)) SUMMA, 1 as I from rdb$database");
    // The edit format is derived from the display format by dropping the leading blanks and the
    // thousands grouping, so that "  #,##0.00" gives "0.00".
    q.SetDisplayFormat("SUMMA", "  #,##0.00");
    q.SetDisplayFormat("I", "#,##0");
    q.Open();
    EXPECT_EQ(q.FBN("SUMMA").EditFormat, "0.00");
    EXPECT_EQ(q.FBN("I").EditFormat, "");  // not a decimal field
}

}  // namespace
}  // namespace lgx

namespace lgx {
namespace {

// The domain's name decides, not its type: both domains are smallint, but only D_BOOLEAN columns
// become boolean. An expression over such a column has no domain and stays a number.
TEST_F(QueryTest, IntegerColumnsOfBooleanDomainsAreBooleanFields) {
    Exec("create domain D_BOOLEAN smallint");
    Exec("create domain T_BOOL smallint");
    Exec("create table FLAGS (A D_BOOLEAN, B T_BOOL, C D_BOOLEAN)");
    Exec("insert into FLAGS values (1, 1, 0)");
    TIBCQueryEx q(&db);
    q.SetSQL("select A, B, C, A + 0 as EXPR from FLAGS");
    q.Open();
    EXPECT_EQ(q.FBN("A").DataType(), TFieldType::ftBoolean);
    EXPECT_EQ(q.FBN("A").AsValue(), Value(true));
    EXPECT_EQ(q.FBN("C").AsValue(), Value(false));
    EXPECT_EQ(q.FBN("B").DataType(), TFieldType::ftSmallint);
    EXPECT_NE(q.FBN("EXPR").DataType(), TFieldType::ftBoolean);
}

}  // namespace
}  // namespace lgx

namespace lgx {
namespace {

TEST_F(QueryTest, OrderListReplacesTheOrderOfTheWholeUnion) {
    TIBCQueryEx q(&db);
    q.SetSQL("select ID, V from T where ID = 1 union all select ID + 10, 'x' from T order by 1");
    // The column number refers to the result of both halves of the union. The first half gives 1,
    // the second 11 and 12, so the descending order is 12, 11, 1; the statement's own ascending
    // order must be gone.
    q.SetOrderBy("1 desc");
    q.Open();
    std::vector<int64_t> ids;
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FBN("ID").AsInteger());
    EXPECT_EQ(ids, (std::vector<int64_t>{12, 11, 1}));
    // Writing an empty string to a local row gives NULL.
    q.Edit();
    q.FBN("V").SetValue("");
    EXPECT_TRUE(q.FBN("V").IsNull());
    q.Post();
}

}  // namespace
}  // namespace lgx

namespace lgx {
namespace {

TEST(QueryLifetime, QueryOutlivingItsConnectionIsHarmless) {
    // Created before the connection and released after it, so the query's destructor runs when
    // both objects it was attached to are gone.
    auto q = std::make_unique<TIBCQueryEx>(nullptr, "qrLate");
    {
        TDbConnection c;
        TDbTransaction t(&c, TIsolation::Snapshot);
        q->SetConnection(&c);
        q->SetTransaction(&t);
        q->SetSQL("select 1 from rdb$database");
    }
    // The connection detached the query when it was destroyed. Opening now has to fail with an
    // ordinary error and not reach through a dangling pointer.
    EXPECT_EQ(q->Connection(), nullptr);
    EXPECT_THROW(q->Open(), ELgxError);
    q.reset();
}

}  // namespace
}  // namespace lgx
