// The program's exception classes. Every exception the program raises derives
// from ELgxError, which records the call stack where it was created so that the
// log can show it (TLogger::LogExcept).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lgx {

class ELgxError : public std::runtime_error {
public:
    explicit ELgxError(const std::string& message);

    // Return addresses at the point of creation, innermost first.
    const std::vector<uintptr_t>& Stack() const { return stack_; }
    // The code address where the exception was raised; 0 when unknown.
    uintptr_t Address() const { return stack_.empty() ? 0 : stack_.front(); }
    // The server's error number of a database client error; none for others.
    virtual std::optional<int64_t> ServerErrorNumber() const { return std::nullopt; }

private:
    std::vector<uintptr_t> stack_;
};

// The silent abort: ends a step without a message and is never logged.
class EAbort : public ELgxError {
public:
    EAbort() : ELgxError("Operation aborted") {}
};

// A user-facing error that is shown but not logged.
class EUserError : public ELgxError {
public:
    using ELgxError::ELgxError;
};

// A fatal inconsistency of the program itself.
class EFatal : public ELgxError {
public:
    using ELgxError::ELgxError;
};

// The class name of an exception as the log shows it, without the namespace.
std::string ExceptionClassName(const std::exception& e);

}  // namespace lgx
