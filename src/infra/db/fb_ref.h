// Owning pointer for the Firebird OO API's reference-counted interfaces
// (IStatement, IResultSet, IMessageMetadata...): release() when it goes, on
// every way out of a scope. Only the pointer type is needed where it is held;
// the interface's definition where it is reset or destroyed.
#pragma once

namespace lgx::fb {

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
    // Gives up the reference without releasing it: for calls such as close()
    // and free() that release the interface themselves when they succeed.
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
