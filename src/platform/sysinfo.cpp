/*
 * Collects facts about the machine, the system and the user, and lists the modules loaded in the
 * process. Windows answers through its API and the registry, Linux through uname, the user
 * database and text files under /etc and /proc. GetSystemInfo goes from source to source, and one
 * that fails is passed over without an error, so the others still fill their fields.
 * GetLoadedModules returns load addresses with paths, in ascending order of address.
 */
#include "platform/sysinfo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/process.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>

#include "platform/win/wide_text.h"
#else
#include <link.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace lgx {

#if defined(_WIN32)

namespace {

std::string RegistryText(const wchar_t* key, const wchar_t* value) {
    wchar_t buf[256] = {};
    // The size is in bytes and one character short of the buffer, so the zeroed last character
    // terminates the text. A missing value or one that does not fit gives an empty text.
    DWORD size = sizeof buf - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return {};
    std::string s = win::Narrow(buf);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

SystemInfo GetSystemInfo() {
    SystemInfo s;
    s.osName = "Windows";
    // The true version: GetVersionEx answers per the manifest, ntdll does not.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OSVERSIONINFOEXW v{};
    // The size tells the function which structure it was given, so it has to be set before the
    // call.
    v.dwOSVersionInfoSize = sizeof v;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
        if (auto fn = reinterpret_cast<RtlGetVersionFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion"))))
            if (fn(&v) == 0) {
                s.majorVersion = static_cast<int>(v.dwMajorVersion);
                s.minorVersion = static_cast<int>(v.dwMinorVersion);
                s.buildNumber = v.dwBuildNumber;
                s.servicePack = win::Narrow(v.szCSDVersion);
                s.productType = v.wProductType == VER_NT_WORKSTATION ? "Workstation" : "Server";
            }
    const wchar_t* cpuKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    s.cpuName = RegistryText(cpuKey, L"ProcessorNameString");
    s.cpuVendor = RegistryText(cpuKey, L"VendorIdentifier");
    DWORD mhz = 0, size = sizeof mhz;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, cpuKey, L"~MHz", RRF_RT_REG_DWORD, nullptr, &mhz, &size) == ERROR_SUCCESS)
        s.cpuMHz = static_cast<int>(mhz);
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (GlobalMemoryStatusEx(&m)) {
        // Shifting by 20 turns bytes into MB: 8589934592 gives 8192.
        s.totalMemoryMB = static_cast<int64_t>(m.ullTotalPhys >> 20);
        s.freeMemoryMB = static_cast<int64_t>(m.ullAvailPhys >> 20);
    }
    s.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    s.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The null window stands for the whole screen; its device context is shared and must be
    // released.
    if (HDC dc = GetDC(nullptr)) {
        s.colorDepth = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(nullptr, dc);
    }
    wchar_t name[256];
    DWORD len = 256;
    if (GetComputerNameW(name, &len)) s.hostName = win::Narrow(std::wstring_view(name, len));
    len = 256;
    // This length includes the terminator, unlike the one from GetComputerNameW: for "anna" len is
    // 5 and 4 characters are kept.
    if (GetUserNameW(name, &len) && len > 0) s.userName = win::Narrow(std::wstring_view(name, len - 1));
    return s;
}

std::vector<LoadedModule> GetLoadedModules() {
    std::vector<LoadedModule> list;
    HMODULE modules[1024];
    DWORD needed = 0;
    // On failure the list still names the executable, with address 0.
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) return {{0, ExeFileName()}};
    // needed is the room for all modules and can exceed the array; the cap keeps the loop inside
    // what was filled.
    const size_t n = std::min<size_t>(needed / sizeof(HMODULE), 1024);
    for (size_t i = 0; i < n; ++i) {
        wchar_t path[MAX_PATH];
        const DWORD len = GetModuleFileNameW(modules[i], path, MAX_PATH);
        list.push_back({reinterpret_cast<uintptr_t>(modules[i]), win::Narrow(std::wstring_view(path, len))});
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.address < b.address; });
    return list;
}

#else

namespace {

// The value of "key<blanks>:<value>" or "key=value" lines.
std::string ValueAfter(const std::string& line, char sep) {
    // Splits at the first separator only, so later ones stay in the value.
    size_t p = line.find(sep);
    if (p == std::string::npos) return {};
    std::string v = line.substr(p + 1);
    size_t b = v.find_first_not_of(" \t\"");
    size_t e = v.find_last_not_of(" \t\"\r");
    // Blanks, tabs and quotes are trimmed from both ends, and a value made only of them is empty:
    // model name, a tab and ": Foo 2" give "Foo 2".
    return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
}

// rfind with position 0 can match only at the start, so the rest of the line is not searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Called once for each loaded object; returning 0 lets the walk go on. The main program comes
// first with an empty name, so ExeFileName supplies its path while the list is empty. Later
// objects without a name are left out.
int CollectModule(dl_phdr_info* info, size_t, void* data) {
    auto* list = static_cast<std::vector<LoadedModule>*>(data);
    std::string path = info->dlpi_name ? info->dlpi_name : "";
    if (path.empty() && list->empty()) path = ExeFileName();
    if (!path.empty()) list->push_back({static_cast<uintptr_t>(info->dlpi_addr), path});
    return 0;
}

}  // namespace

SystemInfo GetSystemInfo() {
    SystemInfo s;
    utsname u{};
    if (uname(&u) == 0) {
        s.osName = u.sysname;
        s.servicePack = u.version;
        int a = 0, b = 0;
        unsigned c = 0;
        // Parsing stops at the first character that does not fit: "6.1.0-13" gives 6, 1 and 0.
        // Numbers not reached keep their 0.
        std::sscanf(u.release, "%d.%d.%u", &a, &b, &c);
        s.majorVersion = a;
        s.minorVersion = b;
        s.buildNumber = c;
        s.hostName = u.nodename;
    }
    std::ifstream osr("/etc/os-release");
    for (std::string line; std::getline(osr, line);)
        if (StartsWith(line, "PRETTY_NAME=")) s.productType = ValueAfter(line, '=');
    std::ifstream cpu("/proc/cpuinfo");
    for (std::string line; std::getline(cpu, line);) {
        // The file repeats these lines for each processor; the tests for empty and 0 keep the
        // first value found.
        if (s.cpuVendor.empty() && StartsWith(line, "vendor_id")) s.cpuVendor = ValueAfter(line, ':');
        if (s.cpuName.empty() && StartsWith(line, "model name")) s.cpuName = ValueAfter(line, ':');
        // atoi drops the fraction: "2400.123" gives 2400.
        if (s.cpuMHz == 0 && StartsWith(line, "cpu MHz")) s.cpuMHz = std::atoi(ValueAfter(line, ':').c_str());
    }
    std::ifstream mem("/proc/meminfo");
    for (std::string line; std::getline(mem, line);) {
        // The file counts in kB, and atoll stops before that unit: "16384000 kB" gives 16000 MB.
        if (StartsWith(line, "MemTotal:")) s.totalMemoryMB = std::atoll(ValueAfter(line, ':').c_str()) / 1024;
        if (StartsWith(line, "MemAvailable:")) s.freeMemoryMB = std::atoll(ValueAfter(line, ':').c_str()) / 1024;
    }
    // The effective user counts, and an id without an entry leaves the name unset. The entry is in
    // storage that later calls may overwrite, so the name is copied at once.
    if (passwd* pw = getpwuid(geteuid())) s.userName = pw->pw_name;
    return s;
}

std::vector<LoadedModule> GetLoadedModules() {
    std::vector<LoadedModule> list;
    // The list must be empty here, as CollectModule recognises the main program by that.
    dl_iterate_phdr(CollectModule, &list);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.address < b.address; });
    return list;
}

#endif

}  // namespace lgx
