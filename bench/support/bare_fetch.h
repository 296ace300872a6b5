// The yardstick of the selection and export benchmarks: a query's final
// statement (macros replaced, order applied) with the query's own parameter
// values, fetched with nothing but the Firebird OO API into one message
// buffer. Whatever our layers add on top is measured against this loop.
#pragma once

#include <firebird/Interface.h>
#include <sys/resource.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "infra/db/connection.h"
#include "infra/db/fb_dates.h"
#include "infra/db/ibc_query.h"
#include "infra/db/sql_text.h"
#include "infra/db/transaction.h"
#include "infra/db/value_convert.h"

namespace lgx::bench {

struct BareFetchResult {
    size_t rows = 0;
    double seconds = 0;     // prepare excluded: open and fetch
    double prepareSeconds = 0;
    double cpuSeconds = 0;  // the process's processor time in the open and fetch
};

// The process's processor time so far (the embedded engine works in it).
inline double ProcessCpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

namespace detail {

// Writes v into the input message slot i as the statement expects it.
inline void BindSlot(Firebird::IMessageMetadata* meta, Firebird::CheckStatusWrapper& st, unsigned i, const Value& v,
                     unsigned char* msg) {
    unsigned char* data = msg + meta->getOffset(&st, i);
    auto* nullFlag = reinterpret_cast<short*>(msg + meta->getNullOffset(&st, i));
    *nullFlag = v.isNull() ? -1 : 0;
    if (v.isNull()) return;
    const unsigned type = meta->getType(&st, i) & ~1u;
    const int scale = meta->getScale(&st, i);
    switch (type) {
        case SQL_SHORT: {
            int16_t x = int16_t(scale ? dbconv::ToDecimal(v, -scale).mantissa : dbconv::ToInt64(v));
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_LONG: {
            int32_t x = int32_t(scale ? dbconv::ToDecimal(v, -scale).mantissa : dbconv::ToInt64(v));
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_INT64: {
            int64_t x = scale ? dbconv::ToDecimal(v, -scale).mantissa : dbconv::ToInt64(v);
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            double x = dbconv::ToDouble(v);
            std::memcpy(data, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE:
        case SQL_TIMESTAMP: {
            int32_t d;
            uint32_t t;
            fbdate::FromDateTime(dbconv::ToDateTime(v), d, t);
            std::memcpy(data, &d, sizeof d);
            if (type == SQL_TIMESTAMP) std::memcpy(data + 4, &t, sizeof t);
            break;
        }
        case SQL_VARYING: {
            const std::string s = dbconv::ToText(v);
            const auto len = uint16_t(std::min<size_t>(s.size(), meta->getLength(&st, i)));
            std::memcpy(data, &len, 2);
            std::memcpy(data + 2, s.data(), len);
            break;
        }
        case SQL_TEXT: {
            const std::string s = dbconv::ToText(v);
            const unsigned cap = meta->getLength(&st, i);
            std::memset(data, ' ', cap);
            std::memcpy(data, s.data(), std::min<size_t>(s.size(), cap));
            break;
        }
        default: throw std::runtime_error("bare fetch: parameter type " + std::to_string(type) + " not handled");
    }
}

}  // namespace detail

// Prepares q's final text on db in tr (started when it is not), binds q's
// parameter values by name and fetches every row. Nothing of q is touched
// but its text and parameter values.
inline BareFetchResult BareFetch(TDbConnection& db, TDbTransaction& tr, TIBCQueryEx& q) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    IStatus* raw = master->getStatus();
    CheckStatusWrapper st(raw);
    auto check = [&](const char* what) {
        if (st.getState() & IStatus::STATE_ERRORS) {
            char buf[1024];
            master->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
            throw std::runtime_error(std::string("bare fetch, ") + what + ": " + buf);
        }
    };
    if (!tr.Active()) tr.StartTransaction();
    const ParsedSql parsed = ParseSqlParams(q.FinalSQL());
    BareFetchResult r;
    auto t0 = std::chrono::steady_clock::now();
    IStatement* stmt = db.Handle()->prepare(&st, tr.Handle(), 0, parsed.text.c_str(), 3,
                                            IStatement::PREPARE_PREFETCH_METADATA);
    check("prepare");
    r.prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> inBuf(in->getMessageLength(&st)), outBuf(out->getMessageLength(&st));
    for (unsigned i = 0; i < parsed.paramNames.size(); ++i) {
        TParam* p = q.FindParam(parsed.paramNames[i]);
        detail::BindSlot(in, st, i, p ? p->GetValue() : Value(), inBuf.data());
    }
    t0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    IResultSet* rs = stmt->openCursor(&st, tr.Handle(), in, inBuf.data(), out, 0);
    check("open");
    while (rs->fetchNext(&st, outBuf.data()) == IStatus::RESULT_OK) ++r.rows;
    check("fetch");
    rs->close(&st);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpuSeconds = ProcessCpuSeconds() - cpu0;
    in->release();
    out->release();
    stmt->free(&st);
    raw->dispose();
    return r;
}

}  // namespace lgx::bench
