/*
 * Checks that TRowSet, the store behind a query's rows, gives back exactly what was put in. The
 * first half fills it from the engine through TIBCQueryEx and compares values, memory use and the
 * in-memory order with what the SQL must yield. The second half drives TRowSet directly, with no
 * database: rows are created by id, cells are set and copied, and a separate order list gives each
 * row its position. Both halves lean on limit values and on NULLs between filled cells, where a
 * packed row is easiest to misread.
 */
#include "infra/db/row_set.h"

#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "embedded_db.h"
#include "infra/errors.h"
#include "infra/format.h"

namespace lgx {
namespace {

using testing::EmbeddedDb;

// --- values fetched from the engine ---

struct FetchCase {
    // Type and literal are pasted into cast(literal as type), so a text or date literal carries
    // its own SQL quotes. The largest bigint and numeric values are quoted too and converted by
    // the cast.
    const char* sqlType;
    const char* literal;
    Value expected;
};

// Column number i of the test statement is case i, so adding a case changes which rows hold the
// ones after it but needs no other edit.
const std::vector<FetchCase>& FetchCases() {
    static const std::vector<FetchCase> cases = {
        {"smallint", "-32768", Value(int64_t(-32768))},
        {"smallint", "32767", Value(int64_t(32767))},
        {"smallint", "0", Value(int64_t(0))},
        {"integer", "-2147483648", Value(int64_t(INT32_MIN))},
        {"integer", "2147483647", Value(int64_t(INT32_MAX))},
        {"bigint", "'-9223372036854775808'", Value(int64_t(INT64_MIN))},
        {"bigint", "'9223372036854775807'", Value(int64_t(INT64_MAX))},
        {"numeric(4,2)", "-327.68", Value(Decimal{-32768, 2})},
        {"numeric(9,3)", "2147483.647", Value(Decimal{INT32_MAX, 3})},
        {"numeric(15,2)", "0", Value(Decimal{0, 2})},
        {"numeric(15,2)", "-0.01", Value(Decimal{-1, 2})},
        {"numeric(18,4)", "'-922337203685477.5808'", Value(Decimal{INT64_MIN, 4})},
        {"numeric(18,4)", "'922337203685477.5807'", Value(Decimal{INT64_MAX, 4})},
        {"double precision", "2.5", Value(2.5)},
        {"double precision", "-1e308", Value(-1e308)},
        {"float", "1.5", Value(1.5)},
        {"date", "'0001-01-01'", Value(EncodeDate(1, 1, 1))},
        {"date", "'1899-12-30'", Value(EncodeDate(1899, 12, 30))},
        {"date", "'9999-12-31'", Value(EncodeDate(9999, 12, 31))},
        {"timestamp", "'2024-03-01 13:45:30.123'", Value(EncodeDateTime(2024, 3, 1, 13, 45, 30, 123))},
        {"timestamp", "'1858-11-17 00:00:00.001'", Value(EncodeDateTime(1858, 11, 17, 0, 0, 0, 1))},
        {"timestamp", "'9999-12-31 23:59:59.999'", Value(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999))},
        {"time", "'23:59:59.999'", Value(EncodeDateTime(1899, 12, 30, 23, 59, 59, 999))},
        {"time", "'00:00:00'", Value(EncodeDateTime(1899, 12, 30, 0, 0, 0, 0))},
        {"varchar(20)", "'Привет, мир'", Value("Привет, мир")},
        {"varchar(20)", "''", Value("")},  // empty is not NULL
        {"varchar(8000)", "lpad('', 8000, 'ж')", Value([] {
             // The letter takes two bytes in UTF-8, so this value is 16000 bytes long for 8000
             // characters; a length counted in characters would cut it in half.
             std::string s;
             for (int i = 0; i < 8000; ++i) s += "ж";
             return s;
         }())},
        {"char(5)", "'ab'", Value("ab")},
        {"char(3)", "''", Value("")},
        {"varchar(3) character set octets", "x'00FF10'", Value(std::string("\x00\xFF\x10", 3))},
        {"char(4) character set octets", "x'00200020'", Value(std::string("\x00\x20\x00\x20", 4))},
        {"boolean", "true", Value(true)},
        {"boolean", "false", Value(false)},
        {"blob sub_type text", "'длинный текст'", Value("длинный текст")},
        {"blob sub_type binary", "x'00FF'", Value(std::string("\x00\xFF", 2))},
    };
    return cases;
}

class RowSetFetchTest : public EmbeddedDb {};

// Every case is a column; row 0 has all of them, row 1 every other one, row 2
// none, row 3 every third one, so each value is read after runs of NULLs of
// different lengths.
TEST_F(RowSetFetchTest, FetchedValuesReadBackExactlyBesideNulls) {
    const auto& cases = FetchCases();
    // Must state the same rule as the SQL condition built below; change both together. Case 4, for
    // example, is filled in rows 0, 1 and 3, because 4 % 2 = 0 and 4 % 3 = 1.
    auto present = [](int row, size_t col) {
        return row == 0 || (row == 1 && col % 2 == 0) || (row == 3 && col % 3 == 1);
    };
    std::string sql = "select R.N";
    for (size_t i = 0; i < cases.size(); ++i) {
        sql += ", iif(";
        // The remainders are worked out here and pasted as numbers, so for case 4 the engine sees
        // "0 = 0" and "1 = 1", and for case 5 "1 = 0" and "2 = 1".
        sql += "R.N = 0 or (R.N = 1 and " + std::to_string(i % 2) + " = 0) or (R.N = 3 and " +
               std::to_string(i % 3) + " = 1)";
        sql += ", cast(" + std::string(cases[i].literal) + " as " + cases[i].sqlType + "), null) C" +
               std::to_string(i);
    }
    sql += " from (select 0 N from rdb$database union all select 1 from rdb$database union all "
           "select 2 from rdb$database union all select 3 from rdb$database) R order by R.N";
    TIBCQueryEx q(&db);
    q.SetSQL(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 4u);
    int row = 0;
    for (q.First(); !q.Eof(); q.Next(), ++row) {
        for (size_t i = 0; i < cases.size(); ++i) {
            // Column 0 is the row number, so case i sits in column i + 1.
            TField& f = q.Fields(i + 1);
            SCOPED_TRACE(std::string(cases[i].sqlType) + " " + cases[i].literal + ", row " + std::to_string(row));
            if (present(row, i)) {
                EXPECT_FALSE(f.IsNull());
                EXPECT_EQ(f.AsValue(), cases[i].expected);
            } else {
                EXPECT_TRUE(f.IsNull());
                // A NULL cell must equal an empty Value, not a zero or an empty string of its
                // type.
                EXPECT_EQ(f.AsValue(), Value());
            }
        }
    }
}

// Rows that repeat their document's values, leave out some of them, and carry
// repeated and unique texts read back as fetched.
TEST_F(RowSetFetchTest, RepeatedAndUniqueValuesReadBackOnEveryRow) {
    TIBCQueryEx q(&db);
    // N counts from 0 to 99 and is joined with itself: A is the document, B the line in it, 10000
    // rows in all. Document columns repeat over 100 rows in a row, GOODS cycles through a few
    // texts, and SERIA is different on every row.
    q.SetSQL(
        "with recursive N(I) as (select 0 from rdb$database union all select I + 1 from N where I < 99) "
        "select A.I * 100 + B.I ROWNO, "
        "cast('Документ ' || A.I as varchar(40)) DOCNAME, cast(A.I * 1.25 as numeric(15,2)) DOCSUM, "
        "dateadd(A.I day to date '2024-03-01') DOCDATE, "
        "iif(mod(B.I, 3) = 2, null, cast('Товар ' || mod(B.I, 7) as varchar(40))) GOODS, "
        "cast('серия-' || (A.I * 100 + B.I) as varchar(40)) SERIA, "
        "iif(mod(B.I, 5) = 4, null, cast(A.I as numeric(15,2))) MAYBE, "
        "cast(B.I * -0.01 as numeric(18,4)) PRICE "
        "from N A cross join N B order by 1");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 10000u);
    int64_t n = 0;
    for (q.First(); !q.Eof(); q.Next(), ++n) {
        const int64_t a = n / 100, b = n % 100;
        SCOPED_TRACE("row " + std::to_string(n));
        ASSERT_EQ(q.FBN("ROWNO").AsInteger(), n);
        EXPECT_EQ(q.FBN("DOCNAME").AsString(), "Документ " + std::to_string(a));
        // 1.25 per document is 125 hundredths: document 3 has 3.75, held as 375 with scale 2.
        EXPECT_EQ(q.FBN("DOCSUM").AsValue(), Value(Decimal{a * 125, 2}));
        EXPECT_EQ(q.FBN("DOCDATE").AsValue(), Value(DateTime{EncodeDate(2024, 3, 1).days + double(a)}));
        // The gaps in GOODS come every third line and those in MAYBE every fifth, so the filled
        // columns after them are read beside changing sets of NULLs.
        if (b % 3 == 2)
            EXPECT_TRUE(q.FBN("GOODS").IsNull());
        else
            EXPECT_EQ(q.FBN("GOODS").AsValue(), Value("Товар " + std::to_string(b % 7)));
        EXPECT_EQ(q.FBN("SERIA").AsString(), "серия-" + std::to_string(n));
        if (b % 5 == 4)
            EXPECT_TRUE(q.FBN("MAYBE").IsNull());
        else
            EXPECT_EQ(q.FBN("MAYBE").AsValue(), Value(Decimal{a * 100, 2}));
        EXPECT_EQ(q.FBN("PRICE").AsValue(), Value(Decimal{-b * 100, 4}));
    }
    // The walk above has run past the end, so the search must cover the whole set and not only
    // what follows the current row.
    EXPECT_TRUE(q.Locate("SERIA", "серия-9876"));
    EXPECT_EQ(q.FBN("ROWNO").AsInteger(), 9876);
}

// A wide result whose rows hold a few values costs a few bytes per row, not
// the width of every column.
TEST_F(RowSetFetchTest, NullCellsCostAlmostNothing) {
    // RDB$TYPES is a system table the engine fills by itself; joined with itself it gives many
    // rows without inserting any.
    std::string sql = "select A.RDB$TYPE + 1000 * B.RDB$TYPE ID";
    const char* types[] = {"numeric(15,2)", "integer", "varchar(200)", "timestamp", "date", "double precision"};
    // The 96 columns go through the six types in turn, 16 of each, and are NULL in every row.
    for (int i = 0; i < 96; ++i)
        sql += std::string(", cast(null as ") + types[i % 6] + ") C" + std::to_string(i);
    sql += ", cast(A.RDB$TYPE as numeric(15,2)) MONEY, cast('ПН-' || B.RDB$TYPE as varchar(20)) DOCNO";
    sql += " from RDB$TYPES A cross join RDB$TYPES B";
    TIBCQueryEx q(&db);
    q.SetSQL(sql);
    q.Open();
    const size_t rows = q.RecordCount();
    // Enough rows are needed for the fixed costs of the store to vanish in the average.
    ASSERT_GT(rows, 20000u);
    const double perRow = double(q.MemoryBytes()) / double(rows);
    // The result has 99 columns: the ID, 96 NULL ones and two filled ones. Even a single byte
    // spent per cell would pass the limit of 64.
    EXPECT_LT(perRow, 64.0) << rows << " rows of " << q.FieldCount() << " columns";
    q.Last();
    // C95 is the last of the NULL columns. MONEY and DOCNO come right after the run of 96, so a
    // miscounted gap would show up in them.
    EXPECT_TRUE(q.FBN("C95").IsNull());
    EXPECT_FALSE(q.FBN("MONEY").IsNull());
    EXPECT_EQ(q.FBN("DOCNO").AsString().rfind("ПН-", 0), 0u);
}

// The program's own row order (SetLocalOrder) against the engine's ORDER BY
// of the same rows. Each case is one column type with NULLs, negatives,
// duplicates and extremes in a scrambled order, each row tagged with its place
// in the statement: ordering by the value in memory must give the engine's
// "order by value, tag", which also proves that rows equal on the value keep
// the order they came in.
TEST_F(RowSetFetchTest, OwnOrderIsTheEnginesOrderBy) {
    struct Case {
        const char* type;
        // SQL literals, pasted into a cast to the type. Repeated values are there on purpose: they
        // show whether equal rows keep their order.
        std::vector<const char*> values;
    } cases[] = {
        {"smallint", {"5", "null", "-32768", "0", "32767", "-1", "5", "null", "1"}},
        {"integer", {"-2147483648", "7", "null", "2147483647", "7", "0", "-7"}},
        {"bigint", {"'9223372036854775807'", "'-9223372036854775808'", "0", "-1", "1", "null", "0", "256"}},
        {"numeric(18,4)", {"-0.0001", "0", "'922337203685477.5807'", "'-922337203685477.5808'", "12.5", "null", "-12.5"}},
        {"numeric(9,2)", {"100.01", "-100.01", "0.99", "null", "-0.01", "100.01"}},
        {"double precision", {"-1e308", "1e308", "0", "-0e0", "2.5", "-2.5", "1e-300", "-1e-300", "null", "2.5"}},
        {"float", {"1.5", "-1.5", "0", "3.4e38", "null", "-3.4e38", "1e-30"}},
        {"date", {"'2024-03-01'", "'0001-01-01'", "'9999-12-31'", "'1899-12-30'", "'1858-11-16'", "null", "'2024-03-01'"}},
        {"time", {"'23:59:59.9999'", "'00:00:00'", "'12:00:00.0001'", "null", "'12:00:00'"}},
        {"timestamp",
         {"'2024-03-01 00:00:00'", "'2024-02-29 23:59:59.9999'", "'2024-03-01 00:00:00.0001'", "'0001-01-01 00:00:00'",
          "'9999-12-31 23:59:59.9999'", "null", "'1858-11-16 12:00:00'", "'2024-03-01 00:00:00'"}},
        {"boolean", {"true", "false", "null", "true", "false"}},
    };
    // Walks the query from its first row to the end and collects every cell, which leaves it past
    // the last row.
    auto rowsOf = [](TIBCQueryEx& q) {
        std::vector<std::vector<Value>> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            rows.emplace_back();
            for (size_t i = 0; i < q.FieldCount(); ++i) rows.back().push_back(q.Fields(i).AsValue());
        }
        return rows;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string rows;
        // T is the index in the list. With {"5", "null", ...} the first row is (5, 0) and the
        // second (NULL, 1).
        for (size_t k = 0; k < c.values.size(); ++k)
            rows += std::string(k ? " union all " : "") + "select cast(" + c.values[k] + " as " + c.type + ") V, " +
                    std::to_string(k) + " T from rdb$database";
        // Both queries read the same rows. The engine sorts by V and then T; the other one gets no
        // order by and sorts by V alone.
        TIBCQueryEx engine(&db), own(&db);
        engine.SetSQL("select V, T from (" + rows + ") X order by 1, 2");
        own.SetSQL("select V, T from (" + rows + ") X");
        // SetLocalOrder counts columns from 0, while order by in SQL counts from 1, so {0} here
        // answers to "1" there.
        own.SetLocalOrder({0});
        engine.Open();
        own.Open();
        // The sort takes place during Open, which still has to leave the query on its first row.
        EXPECT_EQ(own.RecNo(), 1);
        EXPECT_EQ(rowsOf(own), rowsOf(engine));
    }

    // Several columns: the first decides, the next ones break its ties.
    const std::string grid =
        "with recursive N(I) as (select 0 from rdb$database union all select I + 1 from N where I < 59) "
        "select iif(mod(I * 7, 5) = 4, null, cast(mod(I * 7, 5) - 2 as integer)) A, "
        "dateadd(mod(I * 11, 3) * 6 hour to timestamp '2024-03-01 00:00:00') B, I T from N";
    // A takes the values -2 to 1 or NULL and B one of three times, which makes 15 pairs over 60
    // rows, each occurring four times. Both the second column and the original order are therefore
    // needed to settle ties.
    TIBCQueryEx engine(&db), own(&db);
    engine.SetSQL("select A, B, T from (" + grid + ") X order by 1, 2, 3");
    own.SetSQL("select A, B, T from (" + grid + ") X");
    // T is left out of the own order on purpose: it must come out ascending within equal pairs
    // because the sort is stable.
    own.SetLocalOrder({0, 1});
    engine.Open();
    own.Open();
    EXPECT_EQ(rowsOf(own), rowsOf(engine));

    // A text's order belongs to its collation: not ours to apply.
    TIBCQueryEx text(&db);
    text.SetSQL("select cast('б' as varchar(5)) S from rdb$database");
    // Asking for the order is accepted, since the column types are not known before the statement
    // is prepared; the refusal comes from Open.
    text.SetLocalOrder({0});
    EXPECT_THROW(text.Open(), ELgxError);
}

// --- values written to local rows ---

TColumnDef Column(const std::string& name, TFieldType type, unsigned fbType, int scale = 0) {
    // The field type and the engine type are given apart because they do not follow from each
    // other: a decimal can be stored in a SQL_SHORT or a SQL_INT64, and a boolean in a SQL_BOOLEAN
    // or a SQL_SHORT.
    TColumnDef c;
    c.name = name;
    c.type = type;
    c.fbType = fbType;
    c.scale = scale;
    return c;
}

struct WriteCase {
    TColumnDef column;
    // What is passed to Set. It may be of another kind than the column, such as the text "0" for a
    // bigint.
    Value written;
    // What Get must return, after conversion to the column's type and scale.
    Value expected;
};

std::vector<WriteCase> WriteCases() {
    const std::string big(100000, 'z');  // longer than a row chunk's limit
    // Several cases change the value on its way in. 1.005 at scale 2 is rounded to 101 hundredths;
    // -12345 with scale 1 is -1234.5 and becomes -12345000 with scale 4; 0.1 in a four-byte float
    // comes back as the nearest float widened to double; a date column drops the 12:00 of its
    // timestamp. An empty string stays an empty string here, and a zero byte inside a text does
    // not end it.
    return {
        {Column("SI", TFieldType::ftSmallint, SQL_SHORT), Value(int64_t(-32768)), Value(int64_t(-32768))},
        {Column("I", TFieldType::ftInteger, SQL_LONG), Value(int64_t(INT32_MAX)), Value(int64_t(INT32_MAX))},
        {Column("L", TFieldType::ftLargeint, SQL_INT64), Value(int64_t(INT64_MIN)), Value(int64_t(INT64_MIN))},
        {Column("L0", TFieldType::ftLargeint, SQL_INT64), Value("0"), Value(int64_t(0))},
        {Column("N", TFieldType::ftFMTBcd, SQL_INT64, 2), Value(Decimal{INT64_MAX, 2}), Value(Decimal{INT64_MAX, 2})},
        {Column("N4", TFieldType::ftFMTBcd, SQL_SHORT, 2), Value(Decimal{-32768, 2}), Value(Decimal{-32768, 2})},
        {Column("NR", TFieldType::ftFMTBcd, SQL_INT64, 2), Value(1.005), Value(Decimal{101, 2})},
        {Column("NS", TFieldType::ftFMTBcd, SQL_INT64, 4), Value(Decimal{-12345, 1}), Value(Decimal{-12345000, 4})},
        {Column("B", TFieldType::ftBoolean, SQL_BOOLEAN), Value(true), Value(true)},
        {Column("BI", TFieldType::ftBoolean, SQL_SHORT), Value(int64_t(0)), Value(false)},
        {Column("F4", TFieldType::ftFloat, SQL_FLOAT), Value(0.1), Value(double(0.1f))},
        {Column("F8", TFieldType::ftFloat, SQL_DOUBLE), Value(-0.1), Value(-0.1)},
        {Column("F8N", TFieldType::ftFloat, SQL_DOUBLE), Value(std::nan("")), Value()},  // checked apart
        {Column("D", TFieldType::ftDate, SQL_TYPE_DATE), Value(EncodeDate(1, 1, 1)), Value(EncodeDate(1, 1, 1))},
        {Column("DT", TFieldType::ftDate, SQL_TYPE_DATE), Value(EncodeDateTime(2024, 3, 1, 12, 0, 0, 0)),
         Value(EncodeDate(2024, 3, 1))},
        {Column("TS", TFieldType::ftDateTime, SQL_TIMESTAMP), Value(EncodeDateTime(1858, 11, 17, 0, 0, 0, 1)),
         Value(EncodeDateTime(1858, 11, 17, 0, 0, 0, 1))},
        {Column("TS2", TFieldType::ftDateTime, SQL_TIMESTAMP), Value(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)),
         Value(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999))},
        {Column("TM", TFieldType::ftTime, SQL_TYPE_TIME), Value(EncodeDateTime(1899, 12, 30, 23, 59, 59, 999)),
         Value(EncodeDateTime(1899, 12, 30, 23, 59, 59, 999))},
        {Column("S", TFieldType::ftString, SQL_VARYING), Value("итог по документу"), Value("итог по документу")},
        {Column("SE", TFieldType::ftString, SQL_VARYING), Value(""), Value("")},
        {Column("SZ", TFieldType::ftString, SQL_VARYING), Value(std::string("a\0b", 3)), Value(std::string("a\0b", 3))},
        {Column("SB", TFieldType::ftString, SQL_VARYING), Value(big), Value(big)},
        {Column("NU", TFieldType::ftInteger, SQL_LONG), Value(), Value()},
    };
}

// Rows are written in turns, more of them than stay open at once, so every
// value is also read back after its row was packed and taken in again.
TEST(RowSetWriteTest, WrittenValuesReadBackExactly) {
    const auto cases = WriteCases();
    std::vector<TColumnDef> cols;
    for (auto& c : cases) cols.push_back(c.column);
    TRowSet rs;
    rs.Reset(cols);
    const size_t kRows = 9;
    std::vector<uint32_t> ids;
    // The rows are addressed by id throughout. They are never given a position, since reading and
    // writing need none.
    for (size_t r = 0; r < kRows; ++r) ids.push_back(rs.NewRow());
    // Columns are the outer loop, so each write goes to another row than the one before it. Cells
    // where (r + i) % 3 is 0 are skipped and stay NULL: in row 0 these are columns 0, 3, 6 and so
    // on, in row 1 columns 2, 5, 8.
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t r = 0; r < kRows; ++r)
            if ((r + i) % 3 != 0) rs.Set(ids[r], i, cases[i].written);
    // The first pass reads the rows as written. The second reads them after one more write to
    // each; that write puts NULL into the last column, which is NULL already, so the expected
    // values are the same.
    for (size_t pass = 0; pass < 2; ++pass) {
        for (size_t r = 0; r < kRows; ++r) {
            for (size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(cases[i].column.name + " row " + std::to_string(r) + " pass " + std::to_string(pass));
                // The last case writes a NULL, so its cell counts as not written in every row.
                const bool written = (r + i) % 3 != 0 && !cases[i].written.isNull();
                EXPECT_EQ(rs.IsNull(ids[r], i), !written);
                if (!written) continue;
                // NaN is not equal even to itself, so this case cannot go through the ordinary
                // comparison.
                if (cases[i].column.name == "F8N")
                    EXPECT_TRUE(std::isnan(rs.Get(ids[r], i).floating()));
                else
                    EXPECT_EQ(rs.Get(ids[r], i), cases[i].expected);
            }
        }
        // Writing one cell of each row takes it in and packs it again.
        for (size_t r = 0; r < kRows; ++r) rs.Set(ids[r], cases.size() - 1, Value());
    }
}

TEST(RowSetWriteTest, AValueThatDoesNotFitLeavesTheRowUnchanged) {
    TRowSet rs;
    rs.Reset({Column("SI", TFieldType::ftSmallint, SQL_SHORT), Column("I", TFieldType::ftInteger, SQL_LONG),
              Column("N4", TFieldType::ftFMTBcd, SQL_SHORT, 2)});
    uint32_t id = rs.NewRow();
    rs.Set(id, 0, Value(int64_t(7)));
    // One above the largest smallint; the old value 7 has to survive the failed write.
    EXPECT_THROW(rs.Set(id, 0, Value(int64_t(32768))), ELgxError);
    // One below the smallest 32-bit integer. The cell was never set, so it must stay NULL.
    EXPECT_THROW(rs.Set(id, 1, Value(int64_t(INT32_MIN) - 1)), ELgxError);
    // The limit applies to the whole number behind the decimal: 327.68 at scale 2 is 32768, one
    // more than a SQL_SHORT holds.
    EXPECT_THROW(rs.Set(id, 2, Value(Decimal{32768, 2})), ELgxError);
    EXPECT_EQ(rs.Get(id, 0), Value(int64_t(7)));
    EXPECT_TRUE(rs.IsNull(id, 1));
    EXPECT_TRUE(rs.IsNull(id, 2));
}

TEST(RowSetWriteTest, CopiesEditsAndOrderStayApart) {
    TRowSet rs;
    rs.Reset({Column("K", TFieldType::ftInteger, SQL_LONG), Column("NAME", TFieldType::ftString, SQL_VARYING),
              Column("M", TFieldType::ftMemo, SQL_BLOB)});
    std::vector<uint32_t> ids;
    for (int k = 0; k < 6; ++k) {
        uint32_t id = rs.NewRow();
        rs.Set(id, 0, Value(int64_t(k)));
        rs.Set(id, 1, Value("n" + std::to_string(k)));
        // NewRow only gives an id; the row gets a position when it enters the order list.
        // Inserting at Count() appends it.
        rs.OrderInsert(rs.Count(), id);
        ids.push_back(id);
    }
    // The blob text is set on one row only, so that copies can be checked both with and without
    // one.
    rs.SetLocalBlobText(ids[2], 2, "заметка");

    // A copy holds the same values and does not follow later writes of either row.
    const uint32_t copy = rs.CopyRow(ids[2]);
    for (size_t c = 0; c < 3; ++c) EXPECT_TRUE(rs.SameValue(copy, ids[2], c)) << c;
    // Change the original after copying: the copy must own its text and its blob, not share them
    // with the source row.
    rs.Set(ids[2], 1, Value("changed"));
    rs.Set(ids[2], 2, Value("другая"));
    EXPECT_EQ(rs.GetText(copy, 1), "n2");
    EXPECT_EQ(*rs.LocalBlobText(copy, 2), "заметка");
    EXPECT_FALSE(rs.SameValue(copy, ids[2], 1));
    EXPECT_FALSE(rs.SameValue(copy, ids[2], 2));
    // The same check the other way round: a write to the copy leaves the original's K at 2.
    rs.Set(copy, 0, Value(int64_t(20)));
    EXPECT_EQ(rs.GetInt(ids[2], 0), 2);

    // Restoring from the copy brings back every value, the blob text included.
    rs.CopyValues(ids[2], copy);
    EXPECT_EQ(rs.GetText(ids[2], 1), "n2");
    // The copy's K was set to 20 above, so the restored row takes 20 and not its first value 2.
    EXPECT_EQ(rs.GetInt(ids[2], 0), 20);
    EXPECT_EQ(*rs.LocalBlobText(ids[2], 2), "заметка");
    rs.Set(ids[4], 2, Value("x"));
    // Row 3 has no blob, so copying it over row 4 must also remove the text row 4 just received; a
    // leftover would show as a value the source never had.
    rs.CopyValues(ids[4], ids[3]);
    EXPECT_EQ(rs.LocalBlobText(ids[4], 2), nullptr);
    EXPECT_TRUE(rs.IsNull(ids[4], 2));

    // Rows inserted in the middle while walking keep their place.
    uint32_t mid = rs.NewRow();
    rs.Set(mid, 0, Value(int64_t(35)));
    // Positions count from 0. The order becomes 0, 1, 2, new, 3, 4, 5 by row, and erasing position
    // 0 then takes out the first row.
    rs.OrderInsert(3, mid);
    rs.OrderErase(0);
    std::vector<int64_t> keys;
    for (size_t p = 0; p < rs.Count(); ++p) keys.push_back(rs.GetInt(rs.IdAt(p), 0));
    // The keys follow from the steps above: row 2 now holds 20, the new row 35, and row 4 repeats
    // the 3 copied from row 3.
    EXPECT_EQ(keys, (std::vector<int64_t>{1, 20, 35, 3, 3, 5}));

    // Clear removes the rows but keeps the columns, so a new row can be made without another
    // Reset. It must start with NULLs and without a blob text, even if its id was in use before.
    rs.Clear();
    EXPECT_EQ(rs.Count(), 0u);
    uint32_t again = rs.NewRow();
    EXPECT_TRUE(rs.IsNull(again, 0));
    EXPECT_EQ(rs.LocalBlobText(again, 2), nullptr);
}

}  // namespace
}  // namespace lgx
