#include "infra/db/db_statement.h"

#include "infra/db/fb_client.h"
#include "infra/db/input_message.h"
#include "infra/db/statement_columns.h"
#include "infra/db/transaction.h"

namespace lgx {

namespace {
// The engine only reads the input message; its API takes it as void*.
void* InputData(const TInputMessage& in) { return const_cast<unsigned char*>(in.Data()); }
}  // namespace

TDbStatement::TDbStatement() = default;

TDbStatement::~TDbStatement() { Free(); }

bool TDbStatement::Prepared() const { return bool(stmt_); }

void TDbStatement::Free() noexcept {
    outMeta_.reset();
    inputs_.clear();
    columns_.clear();
    outLength_ = 0;
    hasCursor_ = false;
    if (!stmt_) return;
    fb::Status st;
    // free() releases the interface when it succeeds; otherwise the handle is
    // only released (the attachment is gone, and the statement with it).
    Firebird::IStatement* s = stmt_.release_ownership();
    s->free(&st);
    if (st.Failed()) s->release();
}

void TDbStatement::Prepare(TDbConnection& conn, TDbTransaction& tr, const std::string& text) {
    Free();
    conn_ = &conn;
    fb::Status st;
    fb::Ref<Firebird::IStatement> s(conn.Handle()->prepare(&st, tr.Handle(), 0, text.c_str(), 3,
                                                            Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    st.Check(conn);
    fb::Ref<Firebird::IMessageMetadata> in(s->getInputMetadata(&st));
    st.Check(conn);
    fb::Ref<Firebird::IMessageMetadata> out(s->getOutputMetadata(&st));
    st.Check(conn);
    bool cursor = (s->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
    std::vector<TSqlType> inputs = DescribeInputs(in.get(), st);
    unsigned outLength = out->getMessageLength(&st);
    st.Check(conn);
    std::vector<TColumnDef> columns = DescribeColumns(conn, out.get(), st);
    st.Check(conn);
    // Kept only once everything is known: a failure above leaves nothing half-prepared.
    stmt_ = std::move(s);
    outMeta_ = std::move(out);
    hasCursor_ = cursor;
    inputs_ = std::move(inputs);
    columns_ = std::move(columns);
    outLength_ = outLength;
}

std::string TDbStatement::Plan(bool detailed) {
    fb::Status st;
    const char* plan = stmt_->getPlan(&st, detailed);
    st.Check(*conn_);
    return plan ? plan : "";
}

int64_t TDbStatement::Execute(TDbTransaction& tr, const TInputMessage& in, std::vector<unsigned char>& out) {
    fb::Status st;
    out.assign(outLength_, 0);
    stmt_->execute(&st, tr.Handle(), in.Metadata(), InputData(in), outMeta_.get(), out.empty() ? nullptr : out.data());
    st.Check(*conn_);
    int64_t affected = int64_t(stmt_->getAffectedRecords(&st));
    st.Check(*conn_);
    return affected;
}

int64_t TDbStatement::Fetch(TDbTransaction& tr, const TInputMessage& in, std::vector<unsigned char>& out,
                            const std::function<void(const unsigned char*)>& onRow) {
    fb::Status st;
    out.assign(outLength_, 0);
    fb::Ref<Firebird::IResultSet> rs(stmt_->openCursor(&st, tr.Handle(), in.Metadata(), InputData(in), outMeta_.get(), 0));
    st.Check(*conn_);
    int64_t rows = 0;
    while (rs->fetchNext(&st, out.data()) == Firebird::IStatus::RESULT_OK) {
        onRow(out.data());  // a throw here releases rs, which closes the cursor
        ++rows;
    }
    if (!st.Failed()) {
        // close() releases the interface when it succeeds.
        Firebird::IResultSet* r = rs.release_ownership();
        r->close(&st);
        if (!st.Failed()) return rows;
        rs.reset(r);
    }
    // The cursor goes before the error is raised, so that OnError finds the
    // statement free whatever it does with the transaction.
    EDbError e = fb::MakeError(st.get());
    rs.reset();
    conn_->Raise(std::move(e));
}

}  // namespace lgx
