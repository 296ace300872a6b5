#include "platform/stacktrace.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace lgx {

#if defined(_WIN32)

std::vector<uintptr_t> CaptureStack(int skip) {
    void* frames[64];
    USHORT n = CaptureStackBackTrace(static_cast<DWORD>(skip + 1), 64, frames, nullptr);
    std::vector<uintptr_t> out;
    for (USHORT i = 0; i < n; ++i) out.push_back(reinterpret_cast<uintptr_t>(frames[i]));
    return out;
}

std::string DescribeCodeAddress(uintptr_t address) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%08llX]", static_cast<unsigned long long>(address));
    return buf;
}

std::string DemangleTypeName(const char* mangled) {
    std::string s = mangled ? mangled : "";
    for (const char* p : {"class ", "struct "})
        if (s.rfind(p, 0) == 0) s.erase(0, std::string(p).size());
    return s;
}

#else

__attribute__((noinline)) std::vector<uintptr_t> CaptureStack(int skip) {
    void* frames[64];
    int n = backtrace(frames, 64);
    std::vector<uintptr_t> out;
    for (int i = skip + 1; i < n; ++i) out.push_back(reinterpret_cast<uintptr_t>(frames[i]));
    return out;
}

static std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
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
