/*
 * Sets up the process's database connection and opens it with settings read from the host ini
 * file. OpenDB gets the path first, then server and port, then user and role, and proves the
 * connection by logging the version that qrPred reads. Database errors come back through
 * ConnectError, which may roll back trWrite.
 */
#include "infra/db/dm_connect.h"

#include <filesystem>

#include "infra/db/zrv_except.h"
#include "infra/format.h"
#include "infra/ini_reader.h"
#include "infra/logger.h"
#include "infra/settings_keys.h"
#include "platform/fs_path.h"
#include "platform/paths.h"

namespace lgx {

TdmConnect* dmConnect = nullptr;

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
    // The handler works on trWrite through this object, so it is detached first: a failure while
    // closing must not call back into a module being destroyed.
    Connect.OnError = nullptr;
    try {
        Connect.Close();
    } catch (...) {
    }
}

void TdmConnect::DataModuleCreate() { FRollbackOnError = true; }

std::string TdmConnect::SettingsFile() const {
    std::string dir = settingsDir_.empty() ? ExeDir() : IncludeTrailingPathDelimiter(settingsDir_);
    return dir + std::string(kHostIniFile);
}

std::string TdmConnect::GetDbPath() {
    std::string file = SettingsFile();
    // Checked apart from the key, so that a missing file and a missing path give different
    // messages.
    if (!std::filesystem::exists(FsPath(file))) throw ELgxError("Не найден файл " + file);
    std::string path = TIniReader::ReadString(file, ini::DbPath.Section, ini::DbPath.Key, "");
    if (path.empty()) throw ELgxError("В файле " + file + " не найден путь к базе данных.");
    return path;
}

void TdmConnect::ApplyServerSettings() {
    std::string file = SettingsFile();
    std::string server = TIniReader::ReadString(file, ini::DbServer.Section, ini::DbServer.Key, "");
    Connect.SetServer(server.empty() ? "localhost" : server);
    std::string port = TIniReader::ReadString(file, ini::DbPort.Section, ini::DbPort.Key, "");
    if (port.empty()) {
        Connect.SetPort(3050);
    } else {
        auto p = TryStrToInt(port);
        // RaiseInvalid must not return, because p is dereferenced next. An empty entry gives 3050
        // and 65535 passes, while 0, 65536 and text that is no number are rejected.
        if (!p || *p <= 0 || *p > 65535) TIniReader(file).RaiseInvalid(ini::DbPort.Key, port, ini::DbPort.Section);
        Connect.SetPort(int(*p));
    }
}

std::string TdmConnect::AdminUser() const {
    std::string u = TIniReader::ReadString(SettingsFile(), ini::DbAdminUser.Section, ini::DbAdminUser.Key, "");
    return u.empty() ? "SYSDBA" : u;
}

std::string TdmConnect::AdminPassword() const {
    // The installation's administrator password; the default is the server's.
    std::string p = TIniReader::ReadString(SettingsFile(), ini::DbAdminPassword.Section, ini::DbAdminPassword.Key, "");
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
    // qrPred has no transaction set here, so it runs in the default trRead. Its Close drops the
    // rows but does not end that transaction.
    qrPred.Open();
    TLogger::LogStr("Версия БД: " + qrPred.FBN("SYSVERNO").AsString());
    TLogger::LogStr(TLogger::SingleLine());
    qrPred.Close();
}

void TdmConnect::ConnectError(EDbError& E) {
    DbErrorDisplayText(E);
    if (E.IsConnectionLost()) SetFatal(E);
    // TDbStatement::Fetch drops its cursor before raising, so this rollback does not meet the
    // failing query's open cursor.
    if (trWrite.Active() && FRollbackOnError) trWrite.RollbackQuietly();
}

}  // namespace lgx
