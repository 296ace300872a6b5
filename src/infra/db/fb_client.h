// The Firebird OO API entry points and the status object shared by the database
// layer. Only the database layer's .cpp files include this header.
//
// A failed call is raised only through its connection (Status::Check), so every
// database error passes the connection's OnError: there is no way to raise a
// status past it.
#pragma once

#include <firebird/Interface.h>

#include <string>

#include "infra/db/connection.h"
#include "infra/db/db_error.h"
#include "infra/db/fb_ref.h"

namespace lgx::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Builds the exception of a failed call from a status vector.
EDbError MakeError(const Firebird::IStatus* status);

// A status object for one or more calls; Check raises the failure through the
// connection.
class Status {
public:
    Status() : st_(Master()->getStatus()), w_(st_) {}
    ~Status() { st_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &w_; }
    Firebird::CheckStatusWrapper* get() { return &w_; }
    bool Failed() const { return (st_->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void Check(TDbConnection& conn) {
        if (Failed()) conn.RaiseError(&w_);
    }
    void Clear() { w_.init(); }

private:
    Firebird::IStatus* st_;
    Firebird::CheckStatusWrapper w_;
};

}  // namespace lgx::fb
