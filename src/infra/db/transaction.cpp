/*
 * Runs one Firebird transaction through a handle that is non-null only while the transaction is
 * active. Starting builds a parameter block from the isolation level and opens the connection if
 * needed; starting an active transaction, or ending an inactive one, does nothing. Every way of
 * ending clears the handle, and errors are raised through the connection only after that.
 */
#include "infra/db/transaction.h"

#include <vector>

#include "infra/db/fb_client.h"
#include "infra/errors.h"

namespace lgx {

TDbTransaction::TDbTransaction(TDbConnection* conn, TIsolation iso) : conn_(conn), iso_(iso) {
    conn_->RegisterClient(this);
}

TDbTransaction::~TDbTransaction() {
    RollbackQuietly();
    // conn_ is null here when the connection was destroyed first.
    if (conn_) conn_->UnregisterClient(this);
}

void TDbTransaction::StartTransaction() {
    if (tr_) return;
    if (!conn_) throw ELgxError("Connection not defined");
    if (iso_ != TIsolation::ReadCommittedReadOnly && conn_->ReadOnly())
        throw ELgxError("Запись в базу данных запрещена: проверка схемы ничего не изменяет в базе");
    if (!conn_->Connected()) conn_->Open();
    std::vector<unsigned char> tpb{isc_tpb_version3};
    switch (iso_) {
        case TIsolation::ReadCommittedReadOnly:
            tpb.insert(tpb.end(), {isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait});
            break;
        case TIsolation::Snapshot:
            tpb.insert(tpb.end(), {isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait});
            break;
        case TIsolation::ReadCommitted:
            tpb.insert(tpb.end(), {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait});
            break;
    }
    // The read-only mode uses nowait, which Firebird does not accept together with a lock timeout.
    if (iso_ != TIsolation::ReadCommittedReadOnly && lockTimeout_ > 0) {
        tpb.insert(tpb.end(), {isc_tpb_lock_timeout, 4});
        // Four bytes, lowest first: 300 seconds gives 2C 01 00 00.
        for (int i = 0; i < 4; ++i) tpb.push_back((unsigned char)((lockTimeout_ >> (8 * i)) & 0xFF));
    }
    fb::Status st;
    Firebird::ITransaction* t = conn_->Handle()->startTransaction(&st, unsigned(tpb.size()), tpb.data());
    st.Check(*conn_);
    tr_ = t;
}

void TDbTransaction::Commit() {
    if (!tr_) return;
    fb::Status st;
    tr_->commit(&st);
    if (st.Failed()) {
        // The error is copied before the rollback, which ends the transaction that the failed
        // commit left active.
        EDbError e = fb::MakeError(st.get());
        RollbackQuietly();
        conn_->Raise(std::move(e));
    }
    tr_ = nullptr;  // commit releases the interface
}

void TDbTransaction::Rollback() {
    if (!tr_) return;
    fb::Status st;
    tr_->rollback(&st);
    if (st.Failed()) {
        EDbError e = fb::MakeError(st.get());
        // A failed rollback does not free the interface, so it is released here.
        tr_->release();
        tr_ = nullptr;
        conn_->Raise(std::move(e));
    }
    tr_ = nullptr;
}

void TDbTransaction::RollbackQuietly() noexcept {
    if (!tr_) return;
    fb::Status st;
    tr_->rollback(&st);
    if (st.Failed()) tr_->release();
    tr_ = nullptr;
}

void TDbTransaction::ConnectionClosing() { RollbackQuietly(); }

}  // namespace lgx
