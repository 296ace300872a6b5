// A transaction of one connection. Queries start it when it is not active; a
// statement that started it commits it afterwards when its AutoCommit is on,
// and rolls it back when it fails.
#pragma once

#include "infra/db/connection.h"

namespace Firebird {
class ITransaction;
}

namespace lgx {

enum class TIsolation {
    ReadCommittedReadOnly,  // trRead: read committed, record versions, read only
    Snapshot,               // trWrite: snapshot (concurrency), read-write
    ReadCommitted,          // read committed, read-write
};

class TDbTransaction : public TDbClient {
public:
    TDbTransaction(TDbConnection* conn, TIsolation iso);
    ~TDbTransaction() override;
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    TDbConnection* Connection() const { return conn_; }
    TIsolation Isolation() const { return iso_; }
    // Seconds to wait for a locked record before a lock conflict is reported.
    int LockTimeout() const { return lockTimeout_; }
    void SetLockTimeout(int s) { lockTimeout_ = s; }

    void StartTransaction();  // opens the connection when it is closed
    void Commit();
    void Rollback();
    // Rollback that never raises (used on the way out of a failure).
    void RollbackQuietly() noexcept;
    bool Active() const { return tr_ != nullptr; }

    Firebird::ITransaction* Handle() const { return tr_; }
    void ConnectionClosing() override;
    void ConnectionDestroyed() override { conn_ = nullptr; }

private:
    TDbConnection* conn_;
    TIsolation iso_;
    int lockTimeout_ = 60;
    Firebird::ITransaction* tr_ = nullptr;
};

}  // namespace lgx
