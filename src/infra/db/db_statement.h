// One prepared statement of a connection: the engine's statement and its input
// and output descriptions, held by reference-counted handles so that every way
// out (a failure of the engine, of a conversion or of the caller's row
// callback) releases them; a cursor never stays open past Fetch.
//
//   TDbStatement st;
//   st.Prepare(conn, tr, "select ID, NAME from T where DEP_ID = ?");
//   TInputMessage in;  in.Bind(conn, tr, st.Inputs(), values, "qrT");
//   std::vector<unsigned char> row(st.OutputLength());
//   st.Fetch(tr, in, row, [&](const unsigned char* msg) { rows.AppendMessage(msg); });
//
// Failures of the engine are raised through the connection (OnError first).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "infra/db/fb_ref.h"
#include "infra/db/field_type.h"

namespace Firebird {
class IStatement;
class IMessageMetadata;
}  // namespace Firebird

namespace lgx {

class TDbConnection;
class TDbTransaction;
class TInputMessage;

// The type of an input value as a message carries it (Firebird SQL type
// without the nullable bit, subtype, length in bytes, scale, character set).
struct TSqlType {
    unsigned type = 0;
    int sub = 0;
    unsigned len = 0;
    int scale = 0;
    unsigned cs = 0;
    bool operator==(const TSqlType&) const = default;
};

class TDbStatement {
public:
    TDbStatement();
    ~TDbStatement();
    TDbStatement(const TDbStatement&) = delete;
    TDbStatement& operator=(const TDbStatement&) = delete;

    // Prepares text (dialect 3) in the active transaction tr. Replaces a
    // statement prepared before; on failure nothing stays prepared.
    void Prepare(TDbConnection& conn, TDbTransaction& tr, const std::string& text);
    // Frees the statement; a failure to free (a lost attachment) only drops
    // the handle.
    void Free() noexcept;
    bool Prepared() const;

    // Whether executing it opens a cursor (a select, a selectable procedure).
    bool HasCursor() const { return hasCursor_; }
    // The inputs as the engine describes them, in order.
    const std::vector<TSqlType>& Inputs() const { return inputs_; }
    // The output columns with their field types and message layout.
    const std::vector<TColumnDef>& Columns() const { return columns_; }
    // Bytes of one output message.
    unsigned OutputLength() const { return outLength_; }

    // The engine's access plan: the one-line PLAN text, or the explained tree.
    std::string Plan(bool detailed);
    // Runs a statement without a cursor; its output (when it has columns) goes
    // to out. Returns the rows it affected.
    int64_t Execute(TDbTransaction& tr, const TInputMessage& in, std::vector<unsigned char>& out);
    // Opens the cursor and hands every row (the output message in out) to
    // onRow; the cursor is closed on every way out, also when onRow throws.
    // Returns the number of rows fetched.
    int64_t Fetch(TDbTransaction& tr, const TInputMessage& in, std::vector<unsigned char>& out,
                  const std::function<void(const unsigned char*)>& onRow);

private:
    TDbConnection* conn_ = nullptr;
    fb::Ref<Firebird::IStatement> stmt_;
    fb::Ref<Firebird::IMessageMetadata> outMeta_;
    bool hasCursor_ = false;
    std::vector<TSqlType> inputs_;
    std::vector<TColumnDef> columns_;
    unsigned outLength_ = 0;
};

}  // namespace lgx
