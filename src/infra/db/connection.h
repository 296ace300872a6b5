// One attachment to a Firebird database, through the Firebird 3 OO API.
//
// The target is "Server"/"Port" + database path; the server name "embedded"
// opens the file in-process through the embedded engine (no server needed).
// The connection character set is UTF8: text reaches the program as UTF-8.
// Every database error passes through OnError (which may change the message)
// before it is raised as EDbError: the layer raises a failed call only through
// Raise / RaiseError (fb::Status::Check leads there), whoever made the call. Changing the user name or password to a
// different value closes an open connection.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "infra/db/db_error.h"

namespace Firebird {
class IAttachment;
class IStatus;
}  // namespace Firebird

namespace lgx {

class TDbTransaction;

// Components that hold handles of the attachment and drop them when it closes.
class TDbClient {
public:
    virtual ~TDbClient() = default;
    virtual void ConnectionClosing() = 0;
    // The connection object goes away: forget it.
    virtual void ConnectionDestroyed() = 0;
};

class TDbConnection {
public:
    static constexpr const char* kEmbedded = "embedded";

    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    const std::string& Server() const { return server_; }
    void SetServer(const std::string& s) { server_ = s; }
    int Port() const { return port_; }
    void SetPort(int p) { port_ = p; }
    const std::string& Database() const { return database_; }
    void SetDatabase(const std::string& d) { database_ = d; }
    const std::string& Username() const { return user_; }
    void SetUsername(const std::string& u);
    void SetPassword(const std::string& p);
    const std::string& Role() const { return role_; }
    void SetRole(const std::string& r) { role_ = r; }
    const std::string& CharSet() const { return charset_; }
    void SetCharSet(const std::string& c) { charset_ = c; }
    // Pages of database cache the attachment asks for; 0 keeps the database's default.
    // The engine sizes a database's cache when its first attachment opens it.
    int PageBuffers() const { return pageBuffers_; }
    void SetPageBuffers(int pages) { pageBuffers_ = pages; }
    bool IsEmbedded() const;
    // The connection string given to the client: "host/port:path" or the path.
    std::string ConnectString() const;

    void Open();
    void Close();
    bool Connected() const { return att_ != nullptr; }

    // Creates the database file (page size 8192, default character set UTF8)
    // and stays connected to it.
    void CreateDatabase();
    // Drops the connected database and closes the connection.
    void DropDatabase();

    // A connection that must change nothing (a check of a pattern): every
    // transaction it starts is a read-only one, and starting one that could
    // write raises instead.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }

    // The transaction of queries that name none.
    TDbTransaction* DefaultTransaction() const { return defaultTr_; }
    void SetDefaultTransaction(TDbTransaction* t) { defaultTr_ = t; }

    // Called for every database error before it is raised.
    std::function<void(EDbError&)> OnError;

    // Runs one statement (no parameters) in a read-write transaction of its own
    // and commits it.
    void ExecSQL(const std::string& sql);

    // --- for the database layer ---
    Firebird::IAttachment* Handle() const { return att_; }
    // The one way a database error leaves the layer: hands it to OnError, then
    // raises it. RaiseError builds it from the status of a failed call.
    [[noreturn]] void RaiseError(Firebird::IStatus* status);
    [[noreturn]] void Raise(EDbError e);
    void RegisterClient(TDbClient* c);
    void UnregisterClient(TDbClient* c);
    // Whether the table column's domain is an integer domain named "...BOOLEAN...":
    // such columns are delivered as Boolean fields (read once per attachment).
    bool IsBooleanDomainField(const std::string& relation, const std::string& field);

private:
    void Attach(bool create);
    std::vector<unsigned char> BuildDpb(bool create);

    std::string server_ = "localhost";
    int port_ = 3050;
    std::string database_;
    std::string user_;
    std::string password_;
    std::string role_;
    std::string charset_ = "UTF8";
    int pageBuffers_ = 0;
    Firebird::IAttachment* att_ = nullptr;
    TDbTransaction* defaultTr_ = nullptr;
    bool readOnly_ = false;
    std::vector<TDbClient*> clients_;
    std::optional<std::unordered_set<std::string>> boolFields_;
    bool loadingBoolFields_ = false;
};

}  // namespace lgx
