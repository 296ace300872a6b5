// The bracket of a unit of work in a transaction: "commit if we started it,
// else leave it to whoever did", and roll it back on every other way out.
//
//   TTransactionGuard guard(*tr);   // starts tr when it is not active
//   ...work that may throw...       // a throw rolls back a transaction we started
//   guard.Commit();                 // commits only a transaction we started
//
// A transaction that was already active belongs to its starter: the guard
// neither commits nor rolls it back (a database error still reaches OnError,
// which rolls the write transaction back).
#pragma once

#include "infra/db/transaction.h"

namespace lgx {

class TTransactionGuard {
public:
    // Starts the transaction when it is not active (opening the connection when
    // it is closed).
    explicit TTransactionGuard(TDbTransaction& tr);
    // Rolls back, without raising, a transaction this guard started and did
    // not finish.
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;

    bool Started() const { return started_; }
    // Commits when this guard started the transaction; ends the guard.
    void Commit();
    // Leaves the transaction active whoever started it (an open query goes on
    // reading in it); ends the guard.
    void Keep() { done_ = true; }

private:
    TDbTransaction& tr_;
    bool started_;
    bool done_ = false;
};

}  // namespace lgx
