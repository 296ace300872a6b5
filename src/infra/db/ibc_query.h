// TIBCQueryEx: the query component of every module.
//
// Usage:
//   TDbConnection db;  db.SetServer("embedded"); db.SetDatabase(path);
//   db.SetUsername("SYSDBA");  db.SetPassword(pass);
//   TDbTransaction trRead(&db, TIsolation::ReadCommittedReadOnly);
//   db.SetDefaultTransaction(&trRead);          // queries that name none use it
//   TIBCQueryEx q(&db, "qrDocs");
//   q.SetSQL("select DOC_ID, DOCNO from DOCS where DEP_ID in (&DEPSTR) and DOCDATE >= :B_DATE");
//   q.TrySetMacro("DEPSTR", "1,2");            // text substituted before preparing
//   q.ParamByName("B_DATE").SetValue(EncodeDate(2024, 3, 1));  // always bound
//   q.Open();                                   // every row fetched; RecordCount known
//   for (q.First(); !q.Eof(); q.Next()) use(q.FBN("DOCNO").AsString());
//   q.OpenWP({Value(7)});                       // reopen, values by parameter position
//
//   TIBCQueryEx sp(&db, "spDoCalc");  sp.SetTransaction(&trWrite);
//   sp.SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");
//   sp.ExecWP({1, Null{}, 5, EncodeDate(2024, 3, 10)});  // commits: AutoCommit
//   int64_t id = sp.ParamByName("REP_ID").AsInteger();    // output parameter
//
// Rows appended or inserted with Append/Insert + Post stay in memory and are
// never written to the database. A statement is prepared once and executed
// with new parameter values until its text or a macro value changes.
//
// The query is the dataset over its row set (TRowSet); preparing, binding and
// fetching are TDbStatement's and TInputMessage's (db_statement.h), each run
// bracketed by a TTransactionGuard. Its implementation: ibc_query.cpp (text,
// parameters, running), ibc_query_navigation.cpp (moving, local rows),
// ibc_query_filter.cpp (the local filter).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "infra/db/connection.h"
#include "infra/db/db_statement.h"
#include "infra/db/field.h"
#include "infra/db/input_message.h"
#include "infra/db/query_params.h"
#include "infra/db/row_set.h"
#include "infra/db/transaction.h"
#include "infra/value.h"

namespace lgx {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TIBCQueryEx : public TDbClient {
public:
    explicit TIBCQueryEx(TDbConnection* conn = nullptr, std::string name = "");
    ~TIBCQueryEx() override;
    TIBCQueryEx(const TIBCQueryEx&) = delete;
    TIBCQueryEx& operator=(const TIBCQueryEx&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    TDbConnection* Connection() const { return conn_; }
    void SetConnection(TDbConnection* c);
    // The transaction used; the connection's default when none is set.
    TDbTransaction* Transaction() const;
    void SetTransaction(TDbTransaction* t) { tr_ = t; }
    // Commit after an executed statement whose transaction it started.
    bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool b) { autoCommit_ = b; }
    // Whether ":NAME" in the text is a parameter (off for PSQL bodies).
    void SetParamCheck(bool b);

    // --- SQL text, macros and parameters ---
    const std::string& SQL() const { return sql_; }
    void SetSQL(std::string text);
    void ClearSQL() { SetSQL(""); }
    void AddSQL(const std::string& line);
    std::vector<TMacro>& Macros() { return macros_; }
    TMacro* FindMacro(const std::string& name);
    TMacro& MacroByName(const std::string& name);
    void SetMacro(const std::string& name, const std::string& value);
    // Sets the macro only when the text has one of that name.
    void TrySetMacro(const std::string& name, const std::string& value);
    // The text with every macro replaced by its value (and the order list applied).
    std::string FinalSQL() const;
    // Column positions or names that replace the statement's ORDER BY clause
    // ("4,5"); empty keeps the statement's own order.
    const std::string& OrderBy() const { return orderBy_; }
    void SetOrderBy(const std::string& list);

    // Columns (0-based) the fetched rows are put in order by when the query
    // opens, before AfterOpen: ascending, NULL first, rows equal on all of
    // them in the order the engine gave (TRowSet::SortBy). Empty: no order of
    // our own.
    const std::vector<size_t>& LocalOrder() const { return localOrder_; }
    void SetLocalOrder(std::vector<size_t> cols) { localOrder_ = std::move(cols); }

    size_t ParamCount();
    TParam& Params(size_t i);
    TParam* FindParam(const std::string& name);
    TParam& ParamByName(const std::string& name);

    // --- preparing and running ---
    void Prepare();
    void UnPrepare();
    bool Prepared() const { return stmt_.Prepared(); }
    // The engine's access plan of the statement (prepared first); detailed:
    // the explained tree form instead of the one-line PLAN text.
    std::string Plan(bool detailed = false);
    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void ExecSQL();
    int64_t RowsAffected() const { return rowsAffected_; }
    // Close, prepare when there are no parameters yet, values by position, open.
    void OpenWP(std::initializer_list<Value> values);
    void OpenWP(const std::vector<Value>& values);
    // The same, executing instead of opening.
    void ExecWP(std::initializer_list<Value> values);
    void ExecWP(const std::vector<Value>& values);

    // --- fields ---
    size_t FieldCount() const { return fields_.size(); }
    TField& Fields(size_t i) { return *fields_[i]; }
    TField* FindField(const std::string& name);
    TField& FieldByName(const std::string& name);
    TField& FBN(const std::string& name) { return FieldByName(name); }
    // A display format given to the field of that name whenever it exists.
    void SetDisplayFormat(const std::string& field, const std::string& format);

    // --- navigation over the visible rows ---
    size_t RecordCount();
    bool IsEmpty() { return RecordCount() == 0; }
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    void First();
    void Last();
    void Next();
    void Prior();
    // 1-based number of the current visible row; 0 when empty.
    int64_t RecNo();
    void SetRecNo(int64_t n);
    // Moves to the first visible row where the field equals the value.
    bool Locate(const std::string& field, const Value& value);

    // --- local rows (never written to the database) ---
    TDataSetState State() const { return state_; }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // --- local filter: "FIELD in (1,2)", "FIELD = 1", "FIELD <> 1" on an integer column ---
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& f);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);

    // --- events ---
    std::function<void(TIBCQueryEx&)> BeforeOpen;
    std::function<void(TIBCQueryEx&)> AfterOpen;
    std::function<void(TIBCQueryEx&)> AfterScroll;

    // Bytes held by the fetched rows.
    size_t MemoryBytes() const { return rows_.MemoryBytes(); }

    // --- for TField ---
    const TRowSet& Rows() const { return rows_; }
    TRowSet& Rows() { return rows_; }
    // Storage id of the current row; raises when there is none.
    uint32_t CurrentId() const;
    bool HasCurrent() const { return Active() && pos_ < rows_.Count(); }
    void CheckEditable(const TField& f) const;
    TDbTransaction* BlobTransaction() const { return blobTr_ ? blobTr_ : Transaction(); }

    void ConnectionClosing() override;
    void ConnectionDestroyed() override;

private:
    void Invalidate();
    void EnsureParams();
    void EnsurePrepared();
    void BuildFields();
    // The parameters in the order of the statement's inputs.
    std::vector<const TParam*> InputParams() const;
    void Run(bool open);
    void StoreOutputs(const unsigned char* msg);
    void AssignByPosition(const std::vector<Value>& values);
    [[noreturn]] void RaiseNoDataset(const std::string& what) const;
    bool Visible(uint32_t id) const;
    void Scrolled();
    void CheckActive() const;
    void CheckBrowse();
    static constexpr size_t npos = size_t(-1);
    size_t NextVisible(size_t from) const;     // first visible at or after from
    size_t PriorVisible(size_t from) const;    // last visible at or before from; npos

    std::string name_;
    TDbConnection* conn_ = nullptr;
    TDbTransaction* tr_ = nullptr;
    TDbTransaction* blobTr_ = nullptr;
    bool autoCommit_ = true;
    bool paramCheck_ = true;

    std::string sql_;
    std::string orderBy_;
    std::vector<size_t> localOrder_;
    std::vector<TMacro> macros_;
    std::vector<std::unique_ptr<TParam>> params_;
    std::vector<int> paramOfInput_;  // input position -> params_ index
    bool paramsDirty_ = true;
    std::string preparedText_;

    TDbStatement stmt_;
    TInputMessage input_;
    std::vector<unsigned char> output_;  // one output message
    std::vector<std::unique_ptr<TField>> fields_;
    std::unordered_map<std::string, size_t> fieldIndex_;
    std::unordered_map<std::string, std::string> displayFormats_;
    int64_t rowsAffected_ = 0;

    TRowSet rows_;
    TDataSetState state_ = TDataSetState::dsInactive;
    size_t pos_ = 0;
    bool eof_ = true, bof_ = true;
    std::optional<uint32_t> editBackup_;  // copy of the row at the start of Edit

    std::string filter_;
    bool filtered_ = false;
    int filterCol_ = -1;
    std::vector<int64_t> filterValues_;
    bool filterNegate_ = false;
    std::optional<size_t> visibleCount_;
};

}  // namespace lgx
