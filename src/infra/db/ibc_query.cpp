/*
 * Runs SQL text with macros and named parameters and keeps the fetched rows as a navigable data
 * set. Text passes through macro expansion, ORDER BY replacement and parameter parsing before it
 * is prepared; changes only mark the parameters dirty, and EnsureParams does the work on next use.
 * Open and ExecSQL share Run, which prepares if needed, binds the inputs, then fetches rows or
 * stores output values in parameters. The statement and its fields survive Close, so reopening the
 * same text needs no new prepare. The connection calls ConnectionClosing and ConnectionDestroyed
 * on its registered queries to make them let go in time.
 */
#include "infra/db/ibc_query.h"

#include <algorithm>
#include <memory>

#include "infra/db/blob_stream.h"
#include "infra/db/sql_text.h"
#include "infra/db/transaction_guard.h"
#include "infra/db/value_convert.h"
#include "infra/errors.h"

namespace lgx {

// --- TParam ---

// --- TParam ---

void TParam::SetAsDate(DateTime d) {
    value_ = Value(d);
    // Marks the value as a date for binding; AssignByPosition clears the mark when it sets a new
    // value.
    asDate_ = true;
}
int64_t TParam::AsInteger() const { return dbconv::ToInt64(value_); }
std::string TParam::AsString() const { return value_.isNull() ? std::string() : dbconv::ToText(value_); }
double TParam::AsFloat() const { return dbconv::ToDouble(value_); }
DateTime TParam::AsDateTime() const { return dbconv::ToDateTime(value_); }

// --- construction ---

TIBCQueryEx::TIBCQueryEx(TDbConnection* conn, std::string name) : name_(std::move(name)) {
    SetConnection(conn);
}

TIBCQueryEx::~TIBCQueryEx() {
    Close();
    UnPrepare();
    if (conn_) conn_->UnregisterClient(this);
}

void TIBCQueryEx::SetConnection(TDbConnection* c) {
    if (c == conn_) return;
    // The rows and the statement belong to the old connection, so both go before the pointer
    // changes.
    Close();
    UnPrepare();
    if (conn_) conn_->UnregisterClient(this);
    conn_ = c;
    if (conn_) conn_->RegisterClient(this);
}

TDbTransaction* TIBCQueryEx::Transaction() const {
    if (tr_) return tr_;
    return conn_ ? conn_->DefaultTransaction() : nullptr;
}

void TIBCQueryEx::SetParamCheck(bool b) {
    if (b == paramCheck_) return;
    paramCheck_ = b;
    Invalidate();
}

[[noreturn]] void TIBCQueryEx::RaiseNoDataset(const std::string& what) const { RaiseDataSetError(name_, what); }

// --- SQL text, macros, parameters ---

void TIBCQueryEx::SetSQL(std::string text) {
    Close();
    sql_ = std::move(text);
    // A macro that also occurs in the new text keeps its value; a new one starts empty.
    std::vector<TMacro> old = std::move(macros_);
    macros_.clear();
    for (auto& n : FindSqlMacros(sql_)) {
        TMacro m{n, ""};
        for (auto& o : old)
            if (o.name == n) m.value = o.value;
        macros_.push_back(std::move(m));
    }
    Invalidate();
}

void TIBCQueryEx::AddSQL(const std::string& line) {
    std::string t = sql_;
    if (!t.empty()) t += "\n";
    t += line;
    SetSQL(std::move(t));
}

// The statement stays prepared until EnsureParams compares the texts, so changing a macro and
// restoring it before the next use costs no new prepare.
void TIBCQueryEx::Invalidate() { paramsDirty_ = true; }

TMacro* TIBCQueryEx::FindMacro(const std::string& name) {
    std::string k = SqlNameKey(name);
    for (auto& m : macros_)
        if (m.name == k) return &m;
    return nullptr;
}

TMacro& TIBCQueryEx::MacroByName(const std::string& name) {
    if (TMacro* m = FindMacro(name)) return *m;
    RaiseNoDataset("Macro '" + name + "' not found");
}

void TIBCQueryEx::SetMacro(const std::string& name, const std::string& value) {
    TMacro& m = MacroByName(name);
    if (m.value == value) return;
    m.value = value;
    Invalidate();
}

void TIBCQueryEx::TrySetMacro(const std::string& name, const std::string& value) {
    if (FindMacro(name)) SetMacro(name, value);
}

std::string TIBCQueryEx::FinalSQL() const {
    std::string text = ExpandSqlMacros(sql_, [this](const std::string& n) {
        for (auto& m : macros_)
            if (m.name == n) return m.value;
        return std::string();
    });
    // Applied after macro expansion, so an ORDER BY that came from a macro is replaced too.
    return orderBy_.empty() ? text : ReplaceOrderBy(text, orderBy_);
}

void TIBCQueryEx::SetOrderBy(const std::string& list) {
    if (list == orderBy_) return;
    Close();
    orderBy_ = list;
    Invalidate();
}

// Rebuilds params_, one entry per distinct name, and paramOfInput_, one entry per marker. Markers
// X, Y, X give params_ X, Y and paramOfInput_ 0, 1, 0. Unnamed markers each get their own
// parameter. With paramCheck_ off the text is taken as it is and names no parameters.
void TIBCQueryEx::EnsureParams() {
    if (!paramsDirty_) return;
    std::string expanded = FinalSQL();
    ParsedSql parsed;
    if (paramCheck_)
        parsed = ParseSqlParams(expanded);
    else
        parsed.text = std::move(expanded);
    std::vector<std::unique_ptr<TParam>> old = std::move(params_);
    params_.clear();
    paramOfInput_.clear();
    for (auto& n : parsed.paramNames) {
        int idx = -1;
        if (!n.empty())
            for (size_t i = 0; i < params_.size(); ++i)
                if (params_[i]->name_ == n) idx = int(i);
        if (idx < 0) {
            auto p = std::make_unique<TParam>(n);
            if (!n.empty())
                for (auto& o : old)
                    if (o && o->name_ == n && !o->output_) {
                        // Moving the old object keeps its value and leaves references to it valid.
                        // The emptied slot is why the loop tests o; output parameters are not
                        // reused as inputs.
                        p = std::move(o);
                        break;
                    }
            idx = int(params_.size());
            params_.push_back(std::move(p));
        }
        paramOfInput_.push_back(idx);
    }
    // UnPrepare clears preparedText_ and sets paramsDirty_, so the new text is stored after it and
    // the flag is reset last.
    if (parsed.text != preparedText_) {
        UnPrepare();
        preparedText_ = std::move(parsed.text);
    }
    paramsDirty_ = false;
}

size_t TIBCQueryEx::ParamCount() {
    EnsureParams();
    return params_.size();
}

TParam& TIBCQueryEx::Params(size_t i) {
    EnsureParams();
    if (i >= params_.size()) RaiseNoDataset("List index out of bounds (" + std::to_string(i) + ")");
    return *params_[i];
}

TParam* TIBCQueryEx::FindParam(const std::string& name) {
    EnsureParams();
    std::string k = SqlNameKey(name);
    for (auto& p : params_)
        if (p->name_ == k) return p.get();
    return nullptr;
}

TParam& TIBCQueryEx::ParamByName(const std::string& name) {
    if (TParam* p = FindParam(name)) return *p;
    RaiseNoDataset("Parameter '" + name + "' not found");
}

// --- preparing ---

void TIBCQueryEx::UnPrepare() {
    stmt_.Free();
    input_.Reset();
    // With the text cleared, the next EnsureParams sees a difference and stores it again. The
    // fields and column descriptions stay until BuildFields replaces them.
    preparedText_.clear();
    paramsDirty_ = true;
}

void TIBCQueryEx::Prepare() { EnsurePrepared(); }

std::string TIBCQueryEx::Plan(bool detailed) {
    EnsurePrepared();
    return stmt_.Plan(detailed);
}

void TIBCQueryEx::EnsurePrepared() {
    if (!conn_) RaiseNoDataset("Connection not defined");
    // Must come before the Prepared test, because it frees a statement whose text has changed.
    EnsureParams();
    if (stmt_.Prepared()) return;
    TDbTransaction* tr = Transaction();
    if (!tr) RaiseNoDataset("Transaction not defined");
    if (!conn_->Connected()) conn_->Open();
    // A prepared statement outlives its transaction: one started only for
    // preparing ends here, so a later execution still commits by itself.
    TTransactionGuard guard(*tr);
    stmt_.Prepare(*conn_, *tr, preparedText_);
    input_.Reset();
    size_t nIn = stmt_.Inputs().size();
    // Counts markers, not names: a parameter used twice needs two engine inputs. With paramCheck_
    // off a statement that has inputs fails here.
    if (nIn != paramOfInput_.size()) {
        size_t named = paramOfInput_.size();
        UnPrepare();
        RaiseNoDataset("Parameter count mismatch: the statement has " + std::to_string(nIn) +
                       " parameters, the text names " + std::to_string(named));
    }
    BuildFields();
    guard.Commit();
}

void TIBCQueryEx::BuildFields() {
    std::vector<TColumnDef> cols = stmt_.Columns();
    // A repeated column name gets "_1", "_2"... as the dataset fields do.
    std::unordered_map<std::string, size_t> seen;
    for (auto& c : cols) {
        std::string k = SqlNameKey(c.name);
        // Columns ID, ID, ID become ID, ID_1, ID_2. The new name is checked as well, so a real
        // ID_1 following two ID columns becomes ID_1_1.
        if (seen.count(k)) {
            for (int n = 1;; ++n) {
                std::string alt = c.name + "_" + std::to_string(n);
                if (!seen.count(SqlNameKey(alt))) {
                    c.name = alt;
                    break;
                }
            }
        }
        seen[SqlNameKey(c.name)] = 1;
    }
    rows_.Reset(std::move(cols));
    // The TField objects are recreated, so pointers to them hold only until the next prepare.
    // Display formats are kept by name outside them and put back below.
    fields_.clear();
    fieldIndex_.clear();
    for (size_t i = 0; i < rows_.Columns().size(); ++i) {
        fields_.push_back(std::make_unique<TField>(this, i));
        std::string k = SqlNameKey(rows_.Columns()[i].name);
        fieldIndex_[k] = i;
        auto f = displayFormats_.find(k);
        if (f != displayFormats_.end()) fields_.back()->DisplayFormat = f->second;
    }
    if (!filter_.empty()) SetFilter(filter_);
}

// --- running ---

std::vector<const TParam*> TIBCQueryEx::InputParams() const {
    // A repeated name yields the same parameter at each of its positions, in the order the engine
    // expects.
    std::vector<const TParam*> in;
    in.reserve(paramOfInput_.size());
    for (int i : paramOfInput_) in.push_back(params_[size_t(i)].get());
    return in;
}

void TIBCQueryEx::AssignByPosition(const std::vector<Value>& values) {
    if (ParamCount() == 0) Prepare();
    if (values.size() > params_.size())
        RaiseNoDataset("List index out of bounds (" + std::to_string(params_.size()) + ")");
    // Values go to distinct parameters, not markers: for X, Y, X two values are enough. Parameters
    // beyond the given values keep what they had.
    for (size_t i = 0; i < values.size(); ++i) {
        params_[i]->value_ = values[i];
        params_[i]->asDate_ = false;
    }
}

void TIBCQueryEx::OpenWP(std::initializer_list<Value> values) { OpenWP(std::vector<Value>(values)); }
void TIBCQueryEx::OpenWP(const std::vector<Value>& values) {
    Close();
    AssignByPosition(values);
    Open();
}
void TIBCQueryEx::ExecWP(std::initializer_list<Value> values) { ExecWP(std::vector<Value>(values)); }
void TIBCQueryEx::ExecWP(const std::vector<Value>& values) {
    Close();
    AssignByPosition(values);
    ExecSQL();
}

void TIBCQueryEx::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    try {
        Run(true);
    } catch (...) {
        rows_.Clear();  // the rows of a failed open are not kept
        throw;
    }
    if (!localOrder_.empty()) rows_.SortBy(localOrder_);
    state_ = TDataSetState::dsBrowse;
    visibleCount_.reset();
    // Decimal fields with a display format get an edit format without the
    // grouping characters.
    for (auto& f : fields_) {
        // Leading blanks, '#' and ',' are removed, so "#,##0.00" gives "0.00". An edit format
        // already set is left alone.
        if (f->DataType() == TFieldType::ftFMTBcd && !f->DisplayFormat.empty() && f->EditFormat.empty()) {
            std::string e = f->DisplayFormat;
            e.erase(0, e.find_first_not_of(' ') == std::string::npos ? e.size() : e.find_first_not_of(' '));
            e.erase(std::remove_if(e.begin(), e.end(), [](char ch) { return ch == '#' || ch == ','; }), e.end());
            f->EditFormat = e;
        }
    }
    pos_ = NextVisible(0);
    // When no row is visible the position goes to the end, so an empty or fully filtered result
    // has both bof_ and eof_ set.
    if (pos_ == npos) pos_ = rows_.Count();
    bof_ = true;
    eof_ = pos_ >= rows_.Count();
    if (AfterOpen) AfterOpen(*this);
    // AfterOpen may have moved or closed the query, so the current row is tested after it.
    if (HasCurrent()) Scrolled();
}

void TIBCQueryEx::ExecSQL() { Run(false); }

void TIBCQueryEx::Run(bool open) {
    if (!conn_) RaiseNoDataset("Connection not defined");
    TDbTransaction* tr = Transaction();
    if (!tr) RaiseNoDataset("Transaction not defined");
    EnsurePrepared();
    // EnsurePrepared has already ended a transaction it started itself; this guard covers the
    // execution, and binding needs its transaction.
    TTransactionGuard guard(*tr);
    input_.Bind(*conn_, *tr, stmt_.Inputs(), InputParams(), name_);
    rowsAffected_ = 0;
    if (open) rows_.Clear();
    // ExecSQL on a cursor statement still fetches every row but stores only the first: with three
    // rows, rowsAffected_ is 3 and the outputs come from row one.
    if (stmt_.HasCursor()) {
        bool first = true;
        rowsAffected_ = stmt_.Fetch(*tr, input_, output_, [&](const unsigned char* row) {
            if (open)
                rows_.AppendMessage(row);
            else if (first)
                StoreOutputs(row);
            first = false;
        });
    } else {
        rowsAffected_ = stmt_.Execute(*tr, input_, output_);
        if (!rows_.Columns().empty()) {
            StoreOutputs(output_.data());
            if (open) rows_.AppendMessage(output_.data());
        }
    }
    // An executed statement commits the transaction it started; an opened
    // query goes on reading in it.
    if (!open && autoCommit_)
        guard.Commit();
    else
        guard.Keep();
}

void TIBCQueryEx::StoreOutputs(const unsigned char* msg) {
    // Output values go to parameters of the column names (added when absent).
    TRowSet tmp;
    // A one-row set decodes the message just as fetched rows are decoded. These column names have
    // no "_1" suffixes, so of two equal names the later column's value remains.
    tmp.Reset(stmt_.Columns());
    tmp.AppendMessage(msg);
    for (size_t i = 0; i < tmp.Columns().size(); ++i) {
        std::string k = SqlNameKey(tmp.Columns()[i].name);
        TParam* p = nullptr;
        for (auto& q : params_)
            if (q->name_ == k) p = q.get();
        if (!p) {
            params_.push_back(std::make_unique<TParam>(k));
            p = params_.back().get();
            // The parameter has no entry in paramOfInput_, so it is not bound as an input, and the
            // mark keeps EnsureParams from carrying it over.
            p->output_ = true;
        }
        TFieldType t = tmp.Columns()[i].type;
        if (t == TFieldType::ftMemo || t == TFieldType::ftBlob) {
            if (tmp.IsNull(0, i))
                p->value_ = Value();
            else {
                // The content is read at once, while the transaction is active, because Run may
                // commit right after.
                TBlobStream s(Transaction(), tmp.GetBlobId(0, i));
                p->value_ = Value(s.ReadAll());
            }
        } else {
            p->value_ = tmp.Get(0, i);
        }
    }
}

void TIBCQueryEx::Close() {
    // Neither the statement nor the transaction is ended here; an inactive query is left
    // untouched.
    if (!Active()) return;
    state_ = TDataSetState::dsInactive;
    rows_.Clear();
    pos_ = 0;
    eof_ = bof_ = true;
    editBackup_.reset();
    visibleCount_.reset();
}

void TIBCQueryEx::ConnectionClosing() {
    Close();
    // conn_ is kept, so a later Open can reconnect and prepare again.
    UnPrepare();
}

void TIBCQueryEx::ConnectionDestroyed() {
    Close();
    UnPrepare();
    // Keeps the destructor from unregistering at a connection that is gone. Running the query
    // raises an error until SetConnection is called.
    conn_ = nullptr;
    tr_ = nullptr;  // transactions belong to a connection too
}

// --- fields ---

TField* TIBCQueryEx::FindField(const std::string& name) {
    auto it = fieldIndex_.find(SqlNameKey(name));
    return it == fieldIndex_.end() ? nullptr : fields_[it->second].get();
}

TField& TIBCQueryEx::FieldByName(const std::string& name) {
    if (TField* f = FindField(name)) return *f;
    RaiseNoDataset("Field '" + name + "' not found");
}

void TIBCQueryEx::SetDisplayFormat(const std::string& field, const std::string& format) {
    // Remembered even when no such field exists yet; BuildFields applies it after the prepare.
    displayFormats_[SqlNameKey(field)] = format;
    if (TField* f = FindField(field)) f->DisplayFormat = format;
}

}  // namespace lgx
