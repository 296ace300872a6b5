// Sets an environment variable for the life of the object and puts back what
// it was (or removes it) afterwards, so that a test changing TMPDIR or
// LEDGRIX_COMMON_DATA for itself leaves the others as they were. POSIX only:
// the tests that use it run on Linux.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lgx::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace lgx::test
