/*
 * Holds the connection, the transaction and the cached inserts through which generated rows reach
 * the database, plus date and rounding arithmetic. Ins builds an Inserter once per table and
 * column list, and its rows stay in the shared transaction until a commit. Reconnect drops the
 * inserters, so references obtained from Ins and the counts behind RowsWritten last only until
 * then.
 */
#include "gen_context.h"

namespace hostdb {

lgx::DateTime CivilDate(int y, int m, int d, int minutes) {
    // Days from 1970-01-01 (H. Hinnant's algorithm), then to the 30.12.1899 epoch.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days1970 = int64_t(era) * 146097 + int64_t(doe) - 719468;
    // 25569 days lie between the two epochs: 1970-01-01 gives days1970 = 0 and so 25569.0, and 720
    // minutes add 0.5.
    return lgx::DateTime{double(days1970 + 25569) + double(minutes) / 1440.0};
}

int64_t RoundDiv(int64_t a, int64_t b) {
    // Integer division truncates towards zero, so negatives are flipped first: 5/2 gives 12/4 = 3,
    // -5/2 gives -3.
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

Inserter::Inserter(lgx::TDbConnection* db, lgx::TDbTransaction* tr, const std::string& table,
                   const std::vector<std::string>& columns)
    : q_(db, "ins_" + table), cols_(columns.size()) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string vals;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + columns[i];
        vals += (i ? ", :P" : ":P") + std::to_string(i);
    }
    q_.SetTransaction(tr);
    q_.SetAutoCommit(false);
    q_.SetSQL(sql + ") VALUES (" + vals + ")");
}

void Inserter::Row(const std::vector<lgx::Value>& values) {
    // A short row is filled up with nulls; values past the column count are ignored.
    for (size_t i = 0; i < cols_; ++i) q_.Params(i).SetValue(i < values.size() ? values[i] : lgx::Value());
    q_.ExecSQL();
    ++count_;
}

GenContext::GenContext(const std::string& path, int scale_, uint64_t seed, int cachePages)
    : tr(&db, lgx::TIsolation::Snapshot), rng(seed), scale(scale_) {
    db.SetServer(lgx::TDbConnection::kEmbedded);
    db.SetDatabase(path);
    db.SetUsername("SYSDBA");
    db.SetPageBuffers(cachePages);
    db.SetDefaultTransaction(&tr);
    db.Open();
}

GenContext::~GenContext() {
    // The inserts hold queries on db and tr, so they go first.
    ins_.clear();
    tr.RollbackQuietly();
    db.Close();
}

void GenContext::Exec(const std::string& sql) {
    lgx::TIBCQueryEx q(&db, "exec");
    q.SetTransaction(&tr);
    q.SetAutoCommit(false);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.ExecSQL();
    // Also commits rows inserted earlier, as the transaction is shared.
    tr.Commit();
}

Inserter& GenContext::Ins(const std::string& table, const std::vector<std::string>& columns) {
    std::string key = table;
    for (auto& c : columns) key += "," + c;
    auto& p = ins_[key];
    if (!p) p = std::make_unique<Inserter>(&db, &tr, table, columns);
    return *p;
}

void GenContext::Commit() {
    if (tr.Active()) tr.Commit();
}

void GenContext::Reconnect() {
    ins_.clear();
    Commit();
    db.Close();
    db.Open();
}

int64_t GenContext::CachePages() {
    lgx::TIBCQueryEx q(&db, "qrCache");
    q.SetTransaction(&tr);
    q.SetSQL("select MON$PAGE_BUFFERS from MON$DATABASE");
    q.Open();
    const int64_t pages = q.Fields(0).AsInteger();
    q.Close();
    Commit();
    return pages;
}

int64_t GenContext::RowsWritten() const {
    int64_t n = 0;
    for (auto& [_, p] : ins_) n += p->Count();
    return n;
}

}  // namespace hostdb
