#include "platform/process.h"

#include "platform/files.h"

#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>
extern char** environ;
#endif

namespace lgx {

namespace {

std::vector<std::string>& ArgsStore() {
    static std::vector<std::string> args;
    return args;
}
bool& ArgsSet() {
    static bool set = false;
    return set;
}

std::vector<std::string> ReadOsArgs() {
    std::vector<std::string> out;
#if !defined(_WIN32)
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
#endif
    return out;
}

}  // namespace

std::string ExeFileName() {
#if defined(_WIN32)
    char buf[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
#else
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return ProcessArgs().empty() ? std::string() : ProcessArgs().front();
    buf.resize(static_cast<size_t>(n));
    return buf;
#endif
}

void SetProcessArgs(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetProcessArgs(std::move(args));
}

void SetProcessArgs(std::vector<std::string> args) {
    ArgsStore() = std::move(args);
    ArgsSet() = true;
}

const std::vector<std::string>& ProcessArgs() {
    if (!ArgsSet()) SetProcessArgs(ReadOsArgs());
    return ArgsStore();
}

std::string ProcessCommandLine() {
    std::string line;
    for (const auto& a : ProcessArgs()) {
        if (!line.empty()) line += ' ';
        if (a.empty() || a.find_first_of(" \t\"") != std::string::npos)
            line += '"' + a + '"';
        else
            line += a;
    }
    return line;
}

int ProcessId() {
#if defined(_WIN32)
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

unsigned long long CurrentThreadId() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<unsigned long long>(syscall(SYS_gettid));
#endif
}

bool StartProcess(const std::string& path, const std::vector<std::string>& args) {
#if defined(_WIN32)
    return false;
#else
    std::vector<std::string> all;
    all.push_back(path);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) SetLastOsError(rc);
    return rc == 0;
#endif
}

bool RestartSelf() {
    const auto& args = ProcessArgs();
    std::vector<std::string> rest;
    if (args.size() > 1) rest.assign(args.begin() + 1, args.end());
    return StartProcess(ExeFileName(), rest);
}

}  // namespace lgx
