// TLogger: the process-wide log. One text file per month (or per day) in the
// installation's log folder, optionally echoed to the console. Logging never
// raises: a block that cannot be written is lost silently.
//
// Other modules write their progress lines with TLogger::LogStrTime (a time
// stamp, a blank and the text) or TLogger::LogStr (the text as it is); the
// progress log's WriteLog builds on LogStrTime.
//
// Where the log goes: <LogRootDir>/ZRV/<exe name><ExeSuffix>/Log/ when
// LogRootDir (from "ZrvDB.ini") is an absolute, creatable and writable folder,
// otherwise <common application data>/ZRV/<exe name><ExeSuffix>/Log/; the
// common folder is $LEDGRIX_COMMON_DATA or /var/lib on Linux.
#pragma once

#include <cstdarg>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_time.h"

namespace lgx {

// Read from "ZrvDB.ini" beside the executable when the process starts
// (ReadHostLogSettings); empty when the file or key is missing.
extern std::string ExeSuffix;   // [Exe] ExeSuffix, as read
extern std::string LogRootDir;  // [Log] LogRootDir, trimmed

// Sets ExeSuffix and LogRootDir from "ZrvDB.ini"; never raises.
void ReadHostLogSettings();

class TLogger {
public:
    // Starts the log: how many old files to keep, monthly or daily files. Reads
    // the switches "log_console" and "log_verbose" from the command line.
    static void Init(int logFileCount, bool dayMode);

    static void LogStr(const std::string& s);
    static void LogStrTime(const std::string& s);
    static void LogStrTimeFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void VerbLogStrTime(const std::string& s);
    static void VerbLogStrTimeFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // Writes the lines as one block.
    static void LogLines(const std::vector<std::string>& lines);

    static void LogAppStart(bool addLine);
    static void LogAppFinish(bool success);
    static void LogExcept(const std::exception& e, const std::string& context, bool detail);
    static bool IsLogExcept(const std::exception& e);
    static void ExceptInfo(std::vector<std::string>& lines, const std::exception& e, const std::string& context,
                           bool detail);
    static void LogSysInfo();
    static void GetSysInfo(std::vector<std::string>& lines, bool modulesList);

    static std::string DoubleLine();
    static std::string SingleLine();
    static std::string GetAppSuffix();
    static std::string GetAppDir();
    static std::string GetLogDir();
    static std::string GetLogFile();
    // Why no log line could be written anywhere (neither the log folder nor
    // the user's fallback folder); empty while the log is written.
    static std::string WriteFailure();
    // The current time as "dd.mm.yyyy hh:nn:ss".
    static std::string TimeStamp();

    // The command line without the switch "pass" and everything after it
    // (FindPassSwitchN).
    static std::string HideCmdPass(const std::string& cmdLine);
    static std::string HideCmdPass(const std::string& cmdLine, const std::vector<std::string>& args,
                                   const std::string& programPath);

    static bool Active();
    static bool Verbose();
    static bool LogConsole();

    // For tests: back to the state before Init, and a replacement clock.
    static void Reset();
    static void SetClock(std::function<LocalTimeParts()> clock);
};

}  // namespace lgx
