/*
 * Sorts error numbers into lost connections and the rest, and raises dataset errors.
 */
#include "infra/db/db_error.h"

namespace lgx {

bool EDbError::IsConnectionLost() const {
    switch (errorNumber_) {
        case fberr::Shutdown:
        case fberr::AttShutdown:
        case fberr::NetworkError:
        case fberr::ConnectionLost:
        case fberr::NetReadError:
        case fberr::NetWriteError:
            return true;
        default:
            return false;
    }
}

}  // namespace lgx

namespace lgx {

// Dataset "qrList" with "no field" gives "qrList: no field"; an empty name adds no prefix.
void RaiseDataSetError(const std::string& dataset, const std::string& what) {
    throw ELgxError(dataset.empty() ? what : dataset + ": " + what);
}

}  // namespace lgx
