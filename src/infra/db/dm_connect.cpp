#include "infra/db/dm_connect.h"

#include <filesystem>

#include "infra/db/zrv_except.h"
#include "infra/format.h"
#include "infra/ini_reader.h"
#include "infra/logger.h"
#include "platform/fs_path.h"
#include "platform/paths.h"

namespace lgx {

TdmConnect* dmConnect = nullptr;

namespace {
constexpr const char* kIniName = "ZrvDB.ini";
constexpr const char* kSection = "Db";
}  // namespace

TdmConnect::TdmConnect() {
    Connect.SetServer("localhost");
    Connect.SetPort(3050);
    Connect.SetCharSet("UTF8");
    Connect.SetDatabase("ZRV.DB");
    Connect.SetUsername("SYSDBA");
    Connect.SetDefaultTransaction(&trRead);
    Connect.OnError = [this](EDbError& e) { ConnectError(e); };
    qrPred.SetSQL("select sysverno from organization");
    DataModuleCreate();
}

TdmConnect::~TdmConnect() {
    Connect.OnError = nullptr;
    try {
        Connect.Close();
    } catch (...) {
    }
}

void TdmConnect::DataModuleCreate() { FRollbackOnError = true; }

std::string TdmConnect::SettingsFile() const {
    std::string dir = settingsDir_.empty() ? ExeDir() : IncludeTrailingPathDelimiter(settingsDir_);
    return dir + kIniName;
}

std::string TdmConnect::GetDbPath() {
    std::string file = SettingsFile();
    if (!std::filesystem::exists(FsPath(file))) throw ELgxError("Не найден файл " + file);
    std::string path = TIniReader::ReadString(file, kSection, "Path", "");
    if (path.empty()) throw ELgxError("В файле " + file + " не найден путь к базе данных.");
    return path;
}

void TdmConnect::ApplyServerSettings() {
    std::string file = SettingsFile();
    std::string server = TIniReader::ReadString(file, kSection, "Server", "");
    Connect.SetServer(server.empty() ? "localhost" : server);
    std::string port = TIniReader::ReadString(file, kSection, "Port", "");
    if (port.empty()) {
        Connect.SetPort(3050);
    } else {
        auto p = TryStrToInt(port);
        if (!p || *p <= 0 || *p > 65535) TIniReader(file).RaiseInvalid("Port", port, kSection);
        Connect.SetPort(int(*p));
    }
}

std::string TdmConnect::AdminUser() const {
    std::string u = TIniReader::ReadString(SettingsFile(), kSection, "AdminUser", "");
    return u.empty() ? "SYSDBA" : u;
}

std::string TdmConnect::AdminPassword() const {
    // The installation's administrator password; the default is the server's.
    std::string p = TIniReader::ReadString(SettingsFile(), kSection, "AdminPassword", "");
    return p.empty() ? "masterkey" : p;
}

void TdmConnect::OpenDB(const std::string& User, const std::string& Pass, std::string DbPath) {
    if (DbPath.empty()) DbPath = GetDbPath();
    TLogger::LogStr("БД: " + DbPath);
    ApplyServerSettings();
    Connect.SetDatabase(DbPath);
    Connect.SetUsername(User);
    Connect.SetPassword(Pass);
    Connect.SetRole("ADMROLE");
    Connect.Open();
    qrPred.Open();
    TLogger::LogStr("Версия БД: " + qrPred.FBN("SYSVERNO").AsString());
    TLogger::LogStr(TLogger::SingleLine());
    qrPred.Close();
}

void TdmConnect::ConnectError(EDbError& E) {
    DbErrorDisplayText(E);
    if (E.IsConnectionLost()) SetFatal(E);
    if (trWrite.Active() && FRollbackOnError) trWrite.RollbackQuietly();
}

}  // namespace lgx
