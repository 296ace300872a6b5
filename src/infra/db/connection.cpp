/*
 * Holds one attachment and the list of clients whose handles depend on it. Attach does the work of
 * both Open and CreateDatabase: it packs the settings into a parameter block, calls the provider
 * and keeps the handle only on success. Close works in reverse, telling the clients to let go
 * before it detaches. Failed client calls end in Raise, which runs OnError and then throws. The
 * set of Boolean columns is loaded on first use and discarded with the attachment.
 */
#include "infra/db/connection.h"

#include <algorithm>
#include <memory>

#include "infra/db/fb_client.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx {

TDbConnection::TDbConnection() = default;

TDbConnection::~TDbConnection() {
    try {
        Close();
    } catch (...) {
    }
    // Queries and transactions that outlive the connection must not reach it.
    std::vector<TDbClient*> clients = clients_;
    clients_.clear();
    for (TDbClient* c : clients) c->ConnectionDestroyed();
}

void TDbConnection::SetUsername(const std::string& u) {
    // An unchanged name keeps the attachment open; a different one takes effect at the next Open.
    if (u == user_) return;
    if (Connected()) Close();
    user_ = u;
}

void TDbConnection::SetPassword(const std::string& p) {
    if (p == password_) return;
    if (Connected()) Close();
    password_ = p;
}

// Letter case is ignored, so "Embedded" matches too.
bool TDbConnection::IsEmbedded() const {
    std::string s = server_;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s == kEmbedded;
}

// Server "localhost", port 3050 and path "/data/a.fdb" give "localhost/3050:/data/a.fdb". With an
// empty or embedded server the port is ignored.
std::string TDbConnection::ConnectString() const {
    if (IsEmbedded() || server_.empty()) return database_;
    return server_ + "/" + std::to_string(port_) + ":" + database_;
}

// Empty user, password and role are left out of the block. The create flag adds settings that
// matter only for a new database file.
std::vector<unsigned char> TDbConnection::BuildDpb(bool create) {
    fb::Status st;
    // The builder is disposed, not released: it is not reference-counted.
    struct Dispose {
        void operator()(Firebird::IXpbBuilder* b) const { b->dispose(); }
    };
    std::unique_ptr<Firebird::IXpbBuilder, Dispose> b(
        fb::Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    st.Check(*this);
    // The path and the strings below are UTF-8: without this tag the engine
    // reads them in the system's code page and refuses a Cyrillic file name.
    b->insertTag(&st, isc_dpb_utf8_filename);
    if (!user_.empty()) b->insertString(&st, isc_dpb_user_name, user_.c_str());
    if (!password_.empty()) b->insertString(&st, isc_dpb_password, password_.c_str());
    if (!role_.empty()) b->insertString(&st, isc_dpb_sql_role_name, role_.c_str());
    b->insertString(&st, isc_dpb_lc_ctype, charset_.c_str());
    // Per-attachment settings in firebird.conf syntax, one per line.
    std::string config;
    if (IsEmbedded()) config += "Providers=Engine12\n";
    // With 500 pages this adds the line "DefaultDbCachePages=500".
    if (pageBuffers_ > 0) config += "DefaultDbCachePages=" + std::to_string(pageBuffers_) + "\n";
    if (!config.empty()) b->insertString(&st, isc_dpb_config, config.c_str());
    if (create) {
        b->insertInt(&st, isc_dpb_page_size, 8192);
        b->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        b->insertInt(&st, isc_dpb_sql_dialect, 3);
    }
    const unsigned char* buf = b->getBuffer(&st);
    unsigned len = b->getBufferLength(&st);
    st.Check(*this);
    // The bytes are copied because buf belongs to the builder, which is disposed on return.
    return std::vector<unsigned char>(buf, buf + len);
}

// Does nothing when already connected, so changed settings wait for the next attach.
void TDbConnection::Attach(bool create) {
    if (Connected()) return;
    Firebird::IMaster* master = nullptr;
    try {
        master = fb::Master();
    } catch (EDbError& e) {
        // The client library could not be loaded: a database error like any
        // other, so it passes OnError too.
        Raise(std::move(e));
    }
    std::vector<unsigned char> dpb = BuildDpb(create);
    fb::Ref<Firebird::IProvider> prov(master->getDispatcher());
    fb::Status st;
    std::string target = ConnectString();
    Firebird::IAttachment* att =
        create ? prov->createDatabase(&st, target.c_str(), unsigned(dpb.size()), dpb.data())
               : prov->attachDatabase(&st, target.c_str(), unsigned(dpb.size()), dpb.data());
    st.Check(*this);
    // Set only after the check, so a failed attach leaves Connected() false.
    att_ = att;
}

void TDbConnection::Open() { Attach(false); }

void TDbConnection::CreateDatabase() { Attach(true); }

void TDbConnection::Close() {
    if (!att_) return;
    // Queries first (they hold statements), then transactions (rolled back).
    std::vector<TDbClient*> clients = clients_;
    // The loop runs over a copy, so a client may unregister itself while being told. The stable
    // sort into two groups keeps the registration order within each.
    std::stable_partition(clients.begin(), clients.end(),
                          [](TDbClient* c) { return dynamic_cast<TDbTransaction*>(c) == nullptr; });
    for (TDbClient* c : clients) c->ConnectionClosing();
    fb::Status st;
    att_->detach(&st);
    if (st.Failed()) att_->release();  // a lost attachment: just free the handle
    att_ = nullptr;
    // The next attachment may be to another database, so the columns are read again.
    boolFields_.reset();
}

void TDbConnection::DropDatabase() {
    if (!att_) return;
    std::vector<TDbClient*> clients = clients_;
    for (TDbClient* c : clients) c->ConnectionClosing();
    fb::Status st;
    att_->dropDatabase(&st);
    if (st.Failed()) {
        // The handle is freed first: the connection is closed whatever OnError does.
        EDbError e = fb::MakeError(st.get());
        att_->release();
        att_ = nullptr;
        boolFields_.reset();
        Raise(std::move(e));
    }
    att_ = nullptr;
    boolFields_.reset();
}

void TDbConnection::RaiseError(Firebird::IStatus* status) { Raise(fb::MakeError(status)); }

// OnError gets the very object that is thrown, so a message it changes reaches the caller. If
// OnError itself throws, that exception leaves instead.
void TDbConnection::Raise(EDbError e) {
    if (OnError) OnError(e);
    throw e;
}

void TDbConnection::RegisterClient(TDbClient* c) { clients_.push_back(c); }

// Removes every entry for the client; an unknown one is ignored.
void TDbConnection::UnregisterClient(TDbClient* c) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

void TDbConnection::ExecSQL(const std::string& sql) {
    // Its own read-write transaction, committed after the statement.
    TDbTransaction tr(this, TIsolation::ReadCommitted);
    // Declared after tr, so the query is destroyed before the transaction it points to.
    TIBCQueryEx q(this);
    q.SetTransaction(&tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.ExecSQL();
}

}  // namespace lgx

namespace lgx {

// The first call loads all matching columns in one query; later calls only look up the set. Names
// are compared exactly, letter case included: relation "ORDERS" and field "PAID" look for
// "ORDERS.PAID".
bool TDbConnection::IsBooleanDomainField(const std::string& relation, const std::string& field) {
    // While the set is loading, a nested call for the loading query's own columns gets false
    // instead of starting another load.
    if (relation.empty() || field.empty() || loadingBoolFields_) return false;
    if (!boolFields_) {
        loadingBoolFields_ = true;
        std::unordered_set<std::string> set;
        try {
            TIBCQueryEx q(this);
            q.SetSQL(
                "select trim(RF.RDB$RELATION_NAME) || '.' || trim(RF.RDB$FIELD_NAME) as NAME "
                "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "where upper(RF.RDB$FIELD_SOURCE) containing 'BOOLEAN' and F.RDB$FIELD_TYPE in (7, 8, 16) "
                "and coalesce(F.RDB$FIELD_SCALE, 0) = 0");
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) set.insert(q.FBN("NAME").AsString());
        } catch (...) {
            // The flag is cleared and the set stays unloaded, so the next call tries again.
            loadingBoolFields_ = false;
            throw;
        }
        loadingBoolFields_ = false;
        // Even an empty result counts as loaded and is not queried again.
        boolFields_ = std::move(set);
    }
    return boolFields_->count(relation + "." + field) != 0;
}

}  // namespace lgx
