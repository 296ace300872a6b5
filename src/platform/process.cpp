#include "platform/process.h"

#include "platform/files.h"

#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>

#include "platform/win/wide_text.h"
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
// A flag apart from the list, so that an empty list that was stored still counts as set and is not
// read again.
bool& ArgsSet() {
    static bool set = false;
    return set;
}

std::vector<std::string> ReadOsArgs() {
    std::vector<std::string> out;
#if defined(_WIN32)
    // The wide command line: main's argv is in the 8-bit code page.
    int n = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) out.push_back(win::Narrow(argv[i]));
        LocalFree(argv);
    }
#else
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t start = 0;
    // Each argument ends with a NUL, so empty ones survive: "a", NUL, NUL, "b", NUL gives "a", ""
    // and "b". Text without a final NUL is taken up to its end.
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
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A complete name leaves room for its terminator, so n stays below the buffer size; n
        // equal to it means the name was cut.
        if (n < buf.size()) return win::Narrow(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);  // cut off: a longer path
    }
#else
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // Without a readable link the first argument stands in, which is whatever the starter passed
    // and may be a relative name.
    if (n <= 0) return ProcessArgs().empty() ? std::string() : ProcessArgs().front();
    // readlink writes no terminator; its return value is the only mark of the length.
    buf.resize(static_cast<size_t>(n));
    return buf;
#endif
}

void SetProcessArgs(int argc, char** argv) {
#if defined(_WIN32)
    // Windows hands main its arguments in the 8-bit code page; the UTF-8 ones
    // come from the wide command line.
    std::vector<std::string> wide = ReadOsArgs();
    // The wide list is used only when it has as many entries as main was given; otherwise argv is
    // taken as it is.
    if (static_cast<int>(wide.size()) == argc) {
        SetProcessArgs(std::move(wide));
        return;
    }
#endif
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

std::vector<std::string> ProcessArgsAfterProgram() {
    const auto& args = ProcessArgs();
    return std::vector<std::string>(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
}

std::string ProcessCommandLine() {
    std::string line;
    for (const auto& a : ProcessArgs()) {
        if (!line.empty()) line += ' ';
        // An empty argument is quoted too, or it would vanish between blanks: prog, "" and a b
        // give prog "" "a b".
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
    // The kernel's thread id; on the main thread it equals ProcessId().
    return static_cast<unsigned long long>(syscall(SYS_gettid));
#endif
}

#if defined(_WIN32)
namespace {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring q = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote: there each is doubled and one more escapes
        // the quote, so \" becomes \\\". Before any other character they stay as they are.
        q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, L'\\');
    q += L'"';
    return q;
}

// commandLine is taken by value because CreateProcessW may write into the buffer it is given.
bool Launch(const std::wstring& exe, std::wstring commandLine) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        SetLastOsError(static_cast<int>(GetLastError()));
        return false;
    }
    // Closing the handles does not end the new process; kept open, they would leak with every
    // start.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace
#endif

bool StartProcess(const std::string& path, const std::vector<std::string>& args) {
#if defined(_WIN32)
    const std::wstring exe = win::Widen(path);
    std::wstring line = QuoteArgument(exe);
    for (const auto& a : args) line += L" " + QuoteArgument(win::Widen(a));
    return Launch(exe, std::move(line));
#else
    std::vector<std::string> all;
    all.push_back(path);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must be complete before this loop and outlive
    // the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so rc is recorded and not errno. The path is
    // used as given, without a search through PATH.
    int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) SetLastOsError(rc);
    return rc == 0;
#endif
}

bool RestartSelf() {
#if defined(_WIN32)
    // The new process gets the original command line as the system keeps it.
    return Launch(win::Widen(ExeFileName()), GetCommandLineW());
#endif
    return StartProcess(ExeFileName(), ProcessArgsAfterProgram());
}

}  // namespace lgx
