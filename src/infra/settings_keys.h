// Every setting the program reads from an INI file and every command-line
// switch it recognises, in one place: the reading code names its keys through
// these constants, and a test checks that docs/configuration.md lists each of
// them (and no other), so the reference cannot drift from the code.
#pragma once

#include <string_view>

namespace lgx {

// The program's own INI file (the executable's name with ".ini") and the host
// installation's settings file beside it.
inline constexpr std::string_view kProgramIniFile = "Ledgrix.ini";
inline constexpr std::string_view kHostIniFile = "ZrvDB.ini";

struct TSettingKey {
    std::string_view File;
    std::string_view Section;
    std::string_view Key;  // empty: every line of the section counts
};

namespace ini {
// Ledgrix.ini, section [PARAMS]: the run parameters.
inline constexpr TSettingKey UserName{kProgramIniFile, "PARAMS", "USERNAME"};
inline constexpr TSettingKey Password{kProgramIniFile, "PARAMS", "PASSWORD"};
inline constexpr TSettingKey OutDir{kProgramIniFile, "PARAMS", "OUTDIR"};
inline constexpr TSettingKey OutFName{kProgramIniFile, "PARAMS", "OUTFNAME"};
inline constexpr TSettingKey Pattern{kProgramIniFile, "PARAMS", "PATTERN"};
inline constexpr TSettingKey TypeId{kProgramIniFile, "PARAMS", "TYPE_ID"};
inline constexpr TSettingKey TypeV1{kProgramIniFile, "PARAMS", "TYPE_V1"};
inline constexpr TSettingKey TypeV2{kProgramIniFile, "PARAMS", "TYPE_V2"};
inline constexpr TSettingKey FtpRetryDelay{kProgramIniFile, "PARAMS", "FTP_RETRY_DELAY"};
inline constexpr TSettingKey FtpTimeout{kProgramIniFile, "PARAMS", "FTP_TIMEOUT"};
// Ledgrix.ini, section [DEPS]: one department code per line.
inline constexpr TSettingKey Deps{kProgramIniFile, "DEPS", ""};
// ZrvDB.ini: the database, the installation suffix, the log root, the update key.
inline constexpr TSettingKey DbPath{kHostIniFile, "Db", "Path"};
inline constexpr TSettingKey DbServer{kHostIniFile, "Db", "Server"};
inline constexpr TSettingKey DbPort{kHostIniFile, "Db", "Port"};
inline constexpr TSettingKey DbAdminUser{kHostIniFile, "Db", "AdminUser"};
inline constexpr TSettingKey DbAdminPassword{kHostIniFile, "Db", "AdminPassword"};
inline constexpr TSettingKey ExeSuffix{kHostIniFile, "Exe", "ExeSuffix"};
inline constexpr TSettingKey LogRootDir{kHostIniFile, "Log", "LogRootDir"};
inline constexpr TSettingKey UpdatePublicKey{kHostIniFile, "Update", "PublicKey"};
// Ledgrix.ini, section [PARAMS]: what a run tells those who watch it.
inline constexpr TSettingKey RunReport{kProgramIniFile, "PARAMS", "RUN_REPORT"};
inline constexpr TSettingKey ExitCodes{kProgramIniFile, "PARAMS", "EXIT_CODES"};
inline constexpr TSettingKey MetricsFile{kProgramIniFile, "PARAMS", "METRICS_FILE"};
}  // namespace ini

inline constexpr TSettingKey kSettingKeys[] = {
    ini::UserName, ini::Password,  ini::OutDir,    ini::OutFName,    ini::Pattern,         ini::TypeId,
    ini::TypeV1,   ini::TypeV2,    ini::FtpRetryDelay, ini::FtpTimeout, ini::Deps,         ini::DbPath,
    ini::DbServer, ini::DbPort,    ini::DbAdminUser, ini::DbAdminPassword, ini::ExeSuffix, ini::LogRootDir,
    ini::UpdatePublicKey,
    ini::RunReport, ini::ExitCodes, ini::MetricsFile,
};

// Command-line switches, without their leading "-" or "/".
namespace sw {
inline constexpr std::string_view Path = "PATH";
inline constexpr std::string_view FName = "FNAME";
inline constexpr std::string_view Pattern = "PATTERN";
inline constexpr std::string_view Deps = "DEPS";
inline constexpr std::string_view PeriodType = "T";
inline constexpr std::string_view PeriodFrom = "T1";
inline constexpr std::string_view PeriodTo = "T2";
inline constexpr std::string_view Import = "L";
inline constexpr std::string_view Help = "?";
inline constexpr std::string_view LogConsole = "log_console";
inline constexpr std::string_view LogVerbose = "log_verbose";
inline constexpr std::string_view Pass = "pass";
// Whole arguments, compared exactly: "--help", "-h", "--version".
inline constexpr std::string_view HelpLong = "-help";
inline constexpr std::string_view HelpShort = "h";
inline constexpr std::string_view Version = "-version";
inline constexpr std::string_view ExitCodes = "EXITCODES";
inline constexpr std::string_view Resend = "RESEND";
inline constexpr std::string_view Check = "CHECK";
inline constexpr std::string_view Preview = "PREVIEW";
}  // namespace sw

inline constexpr std::string_view kSwitches[] = {
    sw::Path, sw::FName, sw::Pattern, sw::Deps, sw::PeriodType, sw::PeriodFrom,
    sw::PeriodTo, sw::Import, sw::Help, sw::LogConsole, sw::LogVerbose, sw::Pass,
    sw::HelpLong, sw::HelpShort, sw::Version, sw::ExitCodes, sw::Resend,
    sw::Check, sw::Preview,
};

}  // namespace lgx
