// The Firebird OO API entry points and the status check shared by the database
// layer. Only the database layer's .cpp files include this header.
#pragma once

#include <firebird/Interface.h>

#include <string>

#include "infra/db/db_error.h"

namespace lgx::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Builds the exception of a failed call from a status vector.
EDbError MakeError(const Firebird::IStatus* status);

// A status object for one or more calls; Check() raises the failure.
class Status {
public:
    Status() : st_(Master()->getStatus()), w_(st_) {}
    ~Status() { st_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &w_; }
    Firebird::CheckStatusWrapper* get() { return &w_; }
    bool Failed() const { return (st_->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void Check() {
        if (Failed()) Raise();
    }
    [[noreturn]] void Raise();
    void Clear() { w_.init(); }

private:
    Firebird::IStatus* st_;
    Firebird::CheckStatusWrapper w_;
};

// Owning pointer for reference-counted interfaces (release() on reset).
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    ~Ref() { reset(); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    void reset(T* p = nullptr) {
        if (p_) p_->release();
        p_ = p;
    }
    T* release_ownership() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace lgx::fb
