/*
 * Turns logging calls into lines that WriteBlock joins into one block and appends to the current
 * log file. The functions share the single LoggerState behind St(), and Init has to run first,
 * since blocks are dropped while FActive is false. The first write forms the file name and removes
 * surplus old files. GetLogDir chooses the folder: the log root, the common data folder or, after
 * a failed append, the user's state folder. WriteBlock swallows exceptions, so a failed write does
 * not reach its caller.
 */
#include "infra/logger.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "infra/errors.h"
#include "infra/ini_reader.h"
#include "infra/settings_keys.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "platform/line_end.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/stacktrace.h"
#include "platform/sysinfo.h"

namespace lgx {

std::string ExeSuffix;
// LogRootUsable rewrites this: to the path with a trailing delimiter after a good test, to empty
// after a failed one.
std::string LogRootDir;

namespace {
// A key of the host settings file beside the executable.
std::string ReadHostSetting(const TSettingKey& key) {
    return TIniReader::ReadString(std::string(key.File), key.Section, key.Key, "");
}
}  // namespace

// If the second read throws, the handler also drops the suffix already read, so no folder name is
// built from half the settings.
void ReadHostLogSettings() {
    try {
        ExeSuffix = ReadHostSetting(ini::ExeSuffix);
        LogRootDir = Trim(ReadHostSetting(ini::LogRootDir));
    } catch (...) {
        // An unreadable settings file counts as a missing one.
        ExeSuffix.clear();
        LogRootDir.clear();
    }
}

namespace {

struct LoggerState {
    bool FActive = false;
    // Counts the files kept before a new one is opened: with 3 and a new month starting, up to
    // four files exist.
    int FLogFileCount = 0;
    bool FDayMode = false;
    bool FLogConsole = false;
    bool FVerbose = false;
    // Empty until the first write, and emptied by a change of day in daily mode; WriteBlock then
    // forms a new name.
    std::string FLogFile;
    int FLastDate = 0;  // yyyymmdd
    bool FInLogging = false;
    bool FFinished = false;
    bool FLogRootDirOk = false;
    bool FOnFallback = false;   // the log folder failed: the user's state folder holds the log
    std::string FWriteFailure;  // why nothing could be written, once both folders failed
    std::function<LocalTimeParts()> clock;
};

LoggerState& St() {
    static LoggerState s;
    return s;
}

LocalTimeParts Now() {
    if (St().clock) return St().clock();
    LocalTimeParts p;
    UnixTimeToLocal(static_cast<int64_t>(std::time(nullptr)), p);
    return p;
}

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The first vsnprintf only measures and uses up its va_list, hence the copy. The extra byte takes
// the terminating zero and is cut off at the end: "%02d" with 5 measures 2, takes 3 bytes and
// returns "05". A failed format gives an empty string.
std::string VPrintf(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    s.resize(static_cast<size_t>(n));
    return s;
}
std::string Printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = VPrintf(fmt, ap);
    va_end(ap);
    return s;
}

bool IsSwitchPresent(std::string_view name) { return FindCmdLineSwitchN(name) > 0; }

// The log root test, done at most once with a positive result.
bool LogRootUsable() {
    LoggerState& s = St();
    if (LogRootDir.empty()) return false;
    // A good test ends later calls here; a failed one has cleared LogRootDir and ends them at the
    // line above, so the disk is not tested again.
    if (s.FLogRootDirOk) return true;
    std::string root = IncludeTrailingPathDelimiter(LogRootDir);
    bool ok = false;
    if (IsAbsolutePath(root) && OsForceDirectories(root)) {
        std::string test = root + "test";
        // A leftover test file that cannot be deleted makes the folder count as unusable.
        bool clear = !FileExists(test) || OsDeleteFile(test);
        if (clear) {
            if (std::FILE* f = OsOpenFile(test, "wb")) {
                bool written = std::fputs("test", f) >= 0 && std::fputs(kLineEnd, f) >= 0;
                // fclose stands first so that the file is closed even after a failed fputs; its
                // result counts because buffered text may reach the disk only now.
                written = (std::fclose(f) == 0) && written;
                ok = OsDeleteFile(test) && written;
            }
        }
    }
    s.FLogRootDirOk = ok;
    if (ok)
        LogRootDir = root;
    else
        LogRootDir.clear();
    return ok;
}

void FormLogFileName() {
    LoggerState& s = St();
    std::string dir = TLogger::GetLogDir();
    OsForceDirectories(dir);
    std::string base = ExtractFileBaseName(ExeFileName()) + "_";
    std::string mask = s.FDayMode ? "****_**_**" : "****_**";
    std::vector<std::string> names;
    CreateFileList(dir, base + mask + ".log", names);
    // The date parts are zero-padded, so name order is date order and the oldest files come first.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
    size_t first = 0;
    // The lower bound of 0 keeps a negative count from becoming a huge size_t. Of five names with
    // a count of 3, the first two go; with a count of 0 every listed file goes.
    while (names.size() - first > static_cast<size_t>(std::max(s.FLogFileCount, 0))) {
        OsDeleteFile(dir + names[first]);  // a file that stays is dropped all the same
        ++first;
    }
    LocalTimeParts t = Now();
    std::string date = s.FDayMode ? Printf("%04d_%02d_%02d", t.year, t.month, t.day)
                                   : Printf("%04d_%02d", t.year, t.month);
    s.FLogFile = dir + base + date + ".log";
}

// Appends the text in one write, so blocks of several processes do not
// interleave; false with the system's reason when it cannot.
bool AppendText(const std::string& file, const std::string& text, std::string& why) {
    std::FILE* f = OsOpenFile(file, "ab");
    if (!f) {
        why = file + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Saved before fclose, which may change errno. The test below calls fclose first, so the file
    // is closed either way; its own error, such as a disk found full while flushing, is reported
    // only when fwrite succeeded.
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) why = file + ": " + std::strerror(err);
    return ok;
}

// Writes the block to the log file; when the log folder cannot take it, the
// log moves to the user's state folder for the rest of the run, starting with
// a line that says so.
void AppendBlock(const std::string& block) {
    LoggerState& s = St();
    // Once a failure is recorded, later blocks are dropped without another attempt and the first
    // reason is kept.
    if (!s.FWriteFailure.empty()) return;
    std::string why;
    if (AppendText(s.FLogFile, block, why)) return;
    if (s.FOnFallback || UserStateDir().empty()) {
        s.FWriteFailure = why;
        return;
    }
    // Set before FormLogFileName, which gets its folder from GetLogDir and would otherwise form
    // the old path again. The flag stays set until Reset, so a new day's file goes to the state
    // folder too.
    s.FOnFallback = true;
    FormLogFileName();
    const std::string note = TLogger::TimeStamp() + " Журнал не записывается (" + why + "), журнал ведётся в папке " +
                             TLogger::GetLogDir() + kLineEnd;
    std::string fallbackWhy;
    if (!AppendText(s.FLogFile, note + block, fallbackWhy)) s.FWriteFailure = why + "; " + fallbackWhy;
}

void WriteBlock(const std::vector<std::string>& lines) {
    LoggerState& s = St();
    if (!s.FActive) return;
    try {
        if (s.FDayMode) {
            LocalTimeParts t = Now();
            // 5 March 2024 gives 20240305. FLastDate starts at 0, so the first daily write counts
            // as a new day. Monthly mode skips this and keeps the name formed at the first write.
            int today = t.year * 10000 + t.month * 100 + t.day;
            if (today != s.FLastDate) {
                s.FLastDate = today;
                s.FLogFile.clear();
            }
        }
        if (s.FLogFile.empty()) FormLogFileName();
        std::string block;
        for (const auto& l : lines) block += l + kLineEnd;
        AppendBlock(block);
        // The echo does not look at the result of AppendBlock, so the console also shows lines
        // that no file took.
        if (s.FLogConsole)
            for (const auto& l : lines) ConsoleWriteLine(l);
    } catch (...) {
    }
}

}  // namespace

void TLogger::Init(int logFileCount, bool dayMode) {
    LoggerState& s = St();
    s.FLogFileCount = logFileCount;
    s.FDayMode = dayMode;
    EnableThrowStackCapture(true);
    s.FActive = true;
    s.FLogConsole = IsSwitchPresent(sw::LogConsole);
    s.FVerbose = IsSwitchPresent(sw::LogVerbose);
}

bool TLogger::Active() { return St().FActive; }
bool TLogger::Verbose() { return St().FVerbose; }
bool TLogger::LogConsole() { return St().FLogConsole; }

void TLogger::Reset() {
    // Copied first because the assignment below replaces the whole state, clock included.
    // ExeSuffix and LogRootDir lie outside it and keep their values.
    auto clock = St().clock;
    St() = LoggerState{};
    St().clock = clock;
}

void TLogger::SetClock(std::function<LocalTimeParts()> clock) { St().clock = std::move(clock); }

std::string TLogger::DoubleLine() { return std::string(78, '='); }
std::string TLogger::SingleLine() { return std::string(78, '-'); }

std::string TLogger::TimeStamp() {
    LocalTimeParts t = Now();
    return Printf("%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

std::string TLogger::GetAppSuffix() {
    return std::string("ZRV") + kPathDelim + ExtractFileBaseName(ExeFileName()) + ExeSuffix + kPathDelim;
}

std::string TLogger::GetAppDir() { return CommonAppDataDir() + kPathDelim + GetAppSuffix(); }

// The fallback flag is tested before the log root, because a root that passed its test may be the
// folder whose append failed. Asking for the path has side effects: LogRootUsable can create the
// folder and change LogRootDir.
std::string TLogger::GetLogDir() {
    std::string log = std::string("Log") + kPathDelim;
    if (St().FOnFallback) return IncludeTrailingPathDelimiter(UserStateDir()) + GetAppSuffix() + log;
    if (LogRootUsable()) return IncludeTrailingPathDelimiter(LogRootDir) + GetAppSuffix() + log;
    return GetAppDir() + log;
}

std::string TLogger::GetLogFile() { return St().FLogFile; }

std::string TLogger::WriteFailure() { return St().FWriteFailure; }

void TLogger::LogLines(const std::vector<std::string>& lines) { WriteBlock(lines); }

void TLogger::LogStr(const std::string& s) { WriteBlock({s}); }

void TLogger::LogStrTime(const std::string& s) {
    if (!St().FActive) return;
    try {
        // The time stamp and the list are built outside WriteBlock's own try, so an exception
        // there has to be caught here.
        WriteBlock({TimeStamp() + " " + s});
    } catch (...) {
    }
}

void TLogger::LogStrTimeFmt(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = VPrintf(fmt, ap);
    va_end(ap);
    LogStrTime(s);
}

void TLogger::VerbLogStrTime(const std::string& s) {
    if (St().FVerbose) LogStrTime(s);
}

void TLogger::VerbLogStrTimeFmt(const char* fmt, ...) {
    // Tested before formatting, so a run without the verbose switch does not build the text.
    if (!St().FVerbose) return;
    va_list ap;
    va_start(ap, fmt);
    std::string s = VPrintf(fmt, ap);
    va_end(ap);
    LogStrTime(s);
}

std::string TLogger::HideCmdPass(const std::string& cmdLine, const std::vector<std::string>& args,
                                 const std::string& programPath) {
    // The result is an index into args, 0 meaning that the switch is absent. For {prog, -T1, x,
    // -pass, y} it is 3, which leaves the quoted program path followed by -T1 x. Arguments are
    // joined with blanks and get no quotes back.
    size_t pos = static_cast<size_t>(FindPassSwitchN(args));
    if (pos == 0) return cmdLine;
    std::string out = "\"" + programPath + "\"";
    for (size_t i = 1; i < pos; ++i) out += " " + args[i];
    return out;
}

std::string TLogger::HideCmdPass(const std::string& cmdLine) {
    return HideCmdPass(cmdLine, ProcessArgs(), ExeFileName());
}

void TLogger::LogAppStart(bool addLine) {
    if (!St().FActive) return;
    try {
        std::vector<std::string> lines;
        lines.push_back(DoubleLine());
        lines.push_back(Printf("%s process %d started", TimeStamp().c_str(), ProcessId()));
        lines.push_back("Command line: " + HideCmdPass(ProcessCommandLine()));
        lines.push_back("File version: " + GetFileVersion(ExeFileName()));
        if (St().FVerbose) lines.push_back(Printf("ThreadId: %llu", CurrentThreadId()));
        if (addLine) lines.push_back(SingleLine());
        WriteBlock(lines);
    } catch (...) {
    }
}

void TLogger::LogAppFinish(bool success) {
    LoggerState& s = St();
    if (!s.FActive || s.FFinished) return;
    try {
        WriteBlock({SingleLine(),
                    Printf("%s process %d finished %s", TimeStamp().c_str(), ProcessId(),
                           success ? "successful" : "by error"),
                    DoubleLine(), "", ""});
    } catch (...) {
    }
    // Set even when building the block threw, so a second call adds no other closing block.
    s.FFinished = true;
}

// dynamic_cast also matches types derived from these two, so they stay out of the log as well, as
// does an exception with an empty message.
bool TLogger::IsLogExcept(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e) || dynamic_cast<const EUserError*>(&e)) return false;
    const char* msg = e.what();
    return msg && *msg;
}

void TLogger::ExceptInfo(std::vector<std::string>& lines, const std::exception& e, const std::string& context,
                         bool detail) {
    const auto* lgx = dynamic_cast<const ELgxError*>(&e);
    // An ELgxError carries its own stack. For others the cast to void yields the start of the
    // complete object, which can differ from the address of its std::exception part.
    std::vector<uintptr_t> stack = lgx ? lgx->Stack() : ThrownStack(dynamic_cast<const void*>(&e));
    uintptr_t address = stack.empty() ? 0 : stack.front();
    lines.push_back(SingleLine());
    lines.push_back(TimeStamp());
    lines.push_back("Exception class: " + ExceptionClassName(e));
    lines.push_back(std::string("Exception message: ") + e.what());
    // Tests whether a number is present, not its value, so a number of 0 is logged too.
    if (lgx && lgx->ServerErrorNumber())
        lines.push_back(Printf("IB Error number: %" PRId64, *lgx->ServerErrorNumber()));
    lines.push_back(Printf("Exception address: %08" PRIXPTR, address));
    if (!context.empty()) lines.push_back("Context: " + context);
    if (detail) {
        lines.push_back("");
        lines.push_back("Exception stack:");
        for (uintptr_t frame : stack) lines.push_back(DescribeCodeAddress(frame));
        lines.push_back("");
        // A console program has no focused control and no visible forms.
        lines.push_back("All visible forms:");
    }
    lines.push_back(SingleLine());
    lines.push_back("");
}

void TLogger::LogExcept(const std::exception& e, const std::string& context, bool detail) {
    LoggerState& s = St();
    if (!s.FActive || s.FInLogging) return;
    try {
        if (!IsLogExcept(e)) return;
        // Makes a nested LogExcept call return at once while this report is being built and
        // written. The return above comes before this line, so it leaves no flag behind.
        s.FInLogging = true;
        std::vector<std::string> lines;
        ExceptInfo(lines, e, context, detail);
        WriteBlock(lines);
    } catch (...) {
    }
    // Placed after the try so that an exception inside it cannot leave exception logging switched
    // off.
    s.FInLogging = false;
}

void TLogger::GetSysInfo(std::vector<std::string>& lines, bool modulesList) {
    SystemInfo si = GetSystemInfo();
    lines.push_back(SingleLine());
    // The build number is printed in hexadecimal: 19045 appears as 4a65.
    lines.push_back(Printf("System   : %s %s, Version: %d.%d, Build: %x, ", si.osName.c_str(),
                           si.productType.c_str(), si.majorVersion, si.minorVersion, si.buildNumber) +
                    "\"" + si.servicePack + "\"");
    lines.push_back(Printf("Processor: %s, %s, %d MHz", si.cpuVendor.c_str(), si.cpuName.c_str(), si.cpuMHz));
    lines.push_back(Printf("Memory: %" PRId64 "; free %" PRId64, si.totalMemoryMB, si.freeMemoryMB));
    lines.push_back(Printf("Display  : %dx%d pixels, %d bpp", si.screenWidth, si.screenHeight, si.colorDepth));
    lines.push_back(SingleLine());
    if (!modulesList) return;
    lines.push_back("List of loaded modules:");
    for (const auto& m : GetLoadedModules()) {
        // The address has at least eight digits; with exactly eight, the prefix is 11 characters
        // wide, which is the indent of the version line below.
        lines.push_back(Printf("[%.8" PRIXPTR "] %s", m.address, m.path.c_str()));
        std::string version = GetFileVersion(m.path);
        // Shared objects are position-independent: no preferred base to compare.
        lines.push_back(std::string(11, ' ') + (version.empty() ? "(no module version info)" : version + " - " + version));
    }
    lines.push_back(SingleLine());
}

void TLogger::LogSysInfo() {
    if (!St().FActive) return;
    try {
        std::vector<std::string> lines;
        GetSysInfo(lines, false);
        WriteBlock(lines);
    } catch (...) {
    }
}

}  // namespace lgx
