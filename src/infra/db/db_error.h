// A failed call of the Firebird client: the server's message with the status
// vector's first error number (ErrorNumber, the "IB Error number" of the log)
// and the legacy SQL code (-836 for a user exception of a procedure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "infra/errors.h"

namespace lgx {

class EDbError : public ELgxError {
public:
    EDbError(const std::string& message, int64_t errorNumber, int sqlCode)
        : ELgxError(message), message_(message), errorNumber_(errorNumber), sqlCode_(sqlCode) {}

    int64_t ErrorNumber() const { return errorNumber_; }
    int SqlCode() const { return sqlCode_; }
    std::optional<int64_t> ServerErrorNumber() const override { return errorNumber_; }

    // The message can be changed in place (a display text put in front).
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }
    void SetMessage(std::string m) { message_ = std::move(m); }

    // Connection lost or shut down: the attachment is no longer usable.
    bool IsConnectionLost() const;

private:
    std::string message_;
    int64_t errorNumber_;
    int sqlCode_;
};

// Firebird status codes the program reacts to.
namespace fberr {
constexpr int64_t Deadlock = 335544336;
constexpr int64_t LockConflict = 335544345;
constexpr int64_t ForeignKey = 335544466;
constexpr int64_t UserException = 335544517;
constexpr int64_t Shutdown = 335544528;
constexpr int64_t UniqueKey = 335544665;
constexpr int64_t NetworkError = 335544721;
constexpr int64_t LoginFailed = 335544472;
constexpr int64_t AttShutdown = 335544856;
constexpr int64_t ConnectionLost = 335544741;  // isc_lost_db_connection
constexpr int64_t NetReadError = 335544726;
constexpr int64_t NetWriteError = 335544727;
}  // namespace fberr

}  // namespace lgx

namespace lgx {

// An error in the use of a dataset (a field or parameter that is not there, a
// value a parameter cannot take, a closed dataset): raised by the program, not
// reported by the database, so it does not pass OnError. The message is
// prefixed with the dataset's name when it has one.
[[noreturn]] void RaiseDataSetError(const std::string& dataset, const std::string& what);

}  // namespace lgx
