#include "infra/db/transaction_guard.h"

namespace lgx {

TTransactionGuard::TTransactionGuard(TDbTransaction& tr) : tr_(tr), started_(!tr.Active()) {
    tr_.StartTransaction();
}

TTransactionGuard::~TTransactionGuard() {
    if (started_ && !done_) tr_.RollbackQuietly();
}

void TTransactionGuard::Commit() {
    done_ = true;  // a failed commit has rolled back already (TDbTransaction::Commit)
    if (started_) tr_.Commit();
}

}  // namespace lgx
