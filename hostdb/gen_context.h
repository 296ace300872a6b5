// What every generation step shares: the attachment, the write transaction, the random
// source, the scale, prepared inserts, and the conversions of generated values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/value.h"
#include "rng.h"

namespace hostdb {

// Money and prices are kept in kopecks while generating.
inline lgx::Value Money(int64_t kop) { return lgx::Value(lgx::Decimal{kop, 2}); }
inline lgx::Value Dec(int64_t mantissa, int scale) { return lgx::Value(lgx::Decimal{mantissa, scale}); }
// Days since 30.12.1899 of a calendar date, plus an optional time of day in minutes.
lgx::DateTime CivilDate(int y, int m, int d, int minutes = 0);
// Rounds a / b half away from zero (b > 0).
int64_t RoundDiv(int64_t a, int64_t b);

// One prepared INSERT, executed once per row in the generator's transaction.
class Inserter {
public:
    Inserter(lgx::TDbConnection* db, lgx::TDbTransaction* tr, const std::string& table,
             const std::vector<std::string>& columns);
    void Row(const std::vector<lgx::Value>& values);
    int64_t Count() const { return count_; }

private:
    lgx::TIBCQueryEx q_;
    size_t cols_;
    int64_t count_ = 0;
};

// Database cache of the generator's attachment by default, in pages (16 KB each: 1 GB).
// The indexes of a chain's documents and lots take their rows in no useful order; once
// they outgrow the cache each row costs page writes. Only this attachment asks for it:
// the database keeps its default.
constexpr int kCachePages = 65536;

struct GenContext {
    GenContext(const std::string& path, int scale, uint64_t seed, int cachePages = kCachePages);
    ~GenContext();

    // Runs one statement (DDL or PSQL allowed) and commits.
    void Exec(const std::string& sql);
    // The prepared insert of a table, created on first use.
    Inserter& Ins(const std::string& table, const std::vector<std::string>& columns);
    // Commits the rows written so far (every large step calls it).
    void Commit();
    int64_t RowsWritten() const;
    // Pages of the database cache the engine gave this attachment's database.
    int64_t CachePages();
    // Closes and reopens the attachment: procedures created by this attachment run
    // much faster in a fresh one.
    void Reconnect();

    lgx::TDbConnection db;
    lgx::TDbTransaction tr;
    Rng rng;
    int scale;

private:
    std::map<std::string, std::unique_ptr<Inserter>> ins_;
};

}  // namespace hostdb
