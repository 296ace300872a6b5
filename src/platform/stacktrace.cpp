/*
 * Captures the calling thread's return addresses and turns addresses and type names into readable
 * text. CaptureStack yields at most 64 frames as plain numbers, and DescribeCodeAddress looks up
 * one number at a time in the modules loaded at that moment. An address that lies in none of them
 * still gives a line, with just the number in brackets.
 */
#include "platform/stacktrace.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <cxxabi.h>

#if defined(_WIN32)
#include <windows.h>

#include "platform/win/wide_text.h"
#else
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace lgx {

#if defined(_WIN32)

std::vector<uintptr_t> CaptureStack(int skip) {
    void* frames[64];
    // The extra 1 leaves out the frame of CaptureStack itself.
    USHORT n = CaptureStackBackTrace(static_cast<DWORD>(skip + 1), 64, frames, nullptr);
    std::vector<uintptr_t> out;
    for (USHORT i = 0; i < n; ++i) out.push_back(reinterpret_cast<uintptr_t>(frames[i]));
    return out;
}

std::string DescribeCodeAddress(uintptr_t address) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%08llX]", static_cast<unsigned long long>(address));
    std::string line = buf;
    HMODULE module = nullptr;
    // A return address points after the call; look up the call itself.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(address - 1), &module)) {
        wchar_t name[MAX_PATH];
        const DWORD n = GetModuleFileNameW(module, name, MAX_PATH);
        // The offset counts from the module's load address, so it stays the same wherever the
        // module is loaded: 0x401234 in a module at 0x400000 gives +0x1234.
        std::snprintf(buf, sizeof buf, "+0x%llx",
                      static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(module)));
        line += " ";
        line += win::Narrow(std::wstring_view(name, n));
        line += buf;
    }
    return line;
}

// The compiler names types the Itanium way on Windows too.
std::string DemangleTypeName(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free and not
    // delete.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled ? mangled : "", nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(mangled ? mangled : "");
}

#else

// Inlined, the function would have no frame of its own, and skip + 1 would drop a caller's frame
// instead.
__attribute__((noinline)) std::vector<uintptr_t> CaptureStack(int skip) {
    void* frames[64];
    int n = backtrace(frames, 64);
    std::vector<uintptr_t> out;
    // Frame 0 is this function. With skip 2 and 10 frames captured, frames 3 to 9 remain; a skip
    // beyond the stack gives an empty list.
    for (int i = skip + 1; i < n; ++i) out.push_back(reinterpret_cast<uintptr_t>(frames[i]));
    return out;
}

static std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
    // A name that cannot be demangled comes back unchanged.
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

std::string DescribeCodeAddress(uintptr_t address) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%08llX]", static_cast<unsigned long long>(address));
    std::string line = buf;
    Dl_info info{};
    // A return address points after the call; look up the call itself.
    if (dladdr(reinterpret_cast<void*>(address - 1), &info) && info.dli_fname) {
        std::snprintf(buf, sizeof buf, "+0x%llx",
                      static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(info.dli_fbase)));
        line += " ";
        line += info.dli_fname;
        line += buf;
        // dladdr leaves the symbol name null when no exported symbol matches; the line then ends
        // with the offset.
        if (info.dli_sname) {
            line += " ";
            line += Demangle(info.dli_sname);
        }
    }
    return line;
}

std::string DemangleTypeName(const char* mangled) { return Demangle(mangled ? mangled : ""); }

#endif

}  // namespace lgx
