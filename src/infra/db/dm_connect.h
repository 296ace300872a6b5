// TdmConnect: the process's one connection to the host database, with the read
// transaction trRead (default of every query), the write transaction trWrite
// and the version query qrPred.
//
// Settings from "ZrvDB.ini" beside the executable, section "Db":
//   Path           database path on the server (required)
//   Server         server host, default "localhost"; "embedded" opens the file
//                  in-process through the embedded engine
//   Port           server port, default 3050
//   AdminUser      administrator for the self-update check, default "SYSDBA"
//   AdminPassword  its password, default "masterkey"; never logged
#pragma once

#include <string>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx {

class TdmConnect {
public:
    TdmConnect();
    ~TdmConnect();
    TdmConnect(const TdmConnect&) = delete;
    TdmConnect& operator=(const TdmConnect&) = delete;

    TDbConnection Connect;
    TDbTransaction trRead{&Connect, TIsolation::ReadCommittedReadOnly};
    TDbTransaction trWrite{&Connect, TIsolation::Snapshot};
    TIBCQueryEx qrPred{&Connect, "qrPred"};
    bool FRollbackOnError = false;

    void DataModuleCreate();
    // The database path from "ZrvDB.ini"; raises before any connection attempt
    // when the file or the path is missing.
    std::string GetDbPath();
    // Opens the connection as User with the role "ADMROLE"; an empty DbPath
    // means GetDbPath. Logs "БД: ", "Версия БД: " and a separator line.
    void OpenDB(const std::string& User, const std::string& Pass, std::string DbPath);
    bool GetConnected() const { return Connect.Connected(); }
    // Error handler of Connect: display text, fatal errors, write rollback.
    void ConnectError(EDbError& E);

    // The administrator's name and password for the self-update check.
    std::string AdminUser() const;
    std::string AdminPassword() const;

    // The full name of "ZrvDB.ini" (the executable's folder unless changed).
    std::string SettingsFile() const;
    void SetSettingsDir(const std::string& dir) { settingsDir_ = dir; }

private:
    // Server and port from the settings file (defaults when absent).
    void ApplyServerSettings();
    std::string settingsDir_;
};

// The process-wide instance, created and freed by the program entry.
extern TdmConnect* dmConnect;

}  // namespace lgx
