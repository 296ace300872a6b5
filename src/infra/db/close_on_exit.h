// Closes a query or a connection when the scope ends, however it ends; a
// failure of the closing itself is swallowed (the scope may be unwinding).
//
//   TCloseOnExit guard(qrList);
#pragma once

namespace lgx {

template <class T>
class TCloseOnExit {
public:
    explicit TCloseOnExit(T& target) : target_(target) {}
    ~TCloseOnExit() {
        try {
            target_.Close();
        } catch (...) {
        }
    }
    TCloseOnExit(const TCloseOnExit&) = delete;
    TCloseOnExit& operator=(const TCloseOnExit&) = delete;

private:
    T& target_;
};

}  // namespace lgx
