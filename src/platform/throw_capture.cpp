// Records the stack of every C++ throw by standing in for the C++ runtime's
// throw entry point and passing on to the real one.
#include <array>
#include <atomic>
#include <cstdlib>
#include <typeinfo>

#include "platform/stacktrace.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace lgx {

namespace {

std::atomic<bool> gCapture{false};

struct ThrowRecord {
    const void* object = nullptr;
    std::vector<uintptr_t> stack;
};
constexpr size_t kKept = 8;
thread_local std::array<ThrowRecord, kKept> tRecords;
thread_local size_t tNext = 0;
thread_local bool tInCapture = false;

}  // namespace

void EnableThrowStackCapture(bool on) { gCapture = on; }

std::vector<uintptr_t> ThrownStack(const void* exceptionObject) {
    for (const auto& r : tRecords)
        if (r.object && r.object == exceptionObject) return r.stack;
    return {};
}

void RecordThrow(void* object) {
    if (!gCapture || tInCapture) return;
    tInCapture = true;
    try {
        // Skip this function and the throw entry point.
        ThrowRecord& r = tRecords[tNext++ % kKept];
        r.object = object;
        r.stack = CaptureStack(2);
    } catch (...) {
    }
    tInCapture = false;
}

}  // namespace lgx

// Windows: the executables are linked statically with --wrap=__cxa_throw, and
// win/throw_hook.cpp takes the throws.
#if !defined(_WIN32)
extern "C" {

using CxaThrow = void (*)(void*, std::type_info*, void (*)(void*));

[[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (!real) std::abort();  // no runtime to pass on to: cannot throw at all
    lgx::RecordThrow(object);
    real(object, type, destructor);
    __builtin_unreachable();
}

}  // extern "C"
#endif
