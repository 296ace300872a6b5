#include "infra/db/ibc_query.h"

#include <algorithm>
#include <cstring>

#include "infra/db/blob_stream.h"
#include "infra/db/fb_client.h"
#include "infra/db/fb_dates.h"
#include "infra/db/sql_text.h"
#include "infra/db/value_convert.h"
#include "infra/errors.h"

namespace lgx {

namespace {

constexpr size_t npos = size_t(-1);
constexpr unsigned kCsOctets = 1;
constexpr unsigned kCsUtf8 = 4;

unsigned BytesPerChar(unsigned cs) {
    switch (cs) {
        case 3: return 3;   // UNICODE_FSS
        case 4: return 4;   // UTF8
        default: return 1;
    }
}

bool IsTextType(unsigned t) { return t == SQL_VARYING || t == SQL_TEXT; }

}  // namespace

// --- TParam ---

void TParam::SetAsDate(DateTime d) {
    value_ = Value(d);
    asDate_ = true;
}
int64_t TParam::AsInteger() const { return dbconv::ToInt64(value_); }
std::string TParam::AsString() const { return value_.isNull() ? std::string() : dbconv::ToText(value_); }
double TParam::AsFloat() const { return dbconv::ToDouble(value_); }
DateTime TParam::AsDateTime() const { return dbconv::ToDateTime(value_); }

// --- prepared statement state ---

struct InDesc {
    unsigned type = 0;
    int sub = 0;
    unsigned len = 0;
    int scale = 0;
    unsigned cs = 0;
    bool operator==(const InDesc&) const = default;
};

struct TIBCQueryEx::Compiled {
    std::vector<InDesc> prepared;  // input types as described by the server
    std::vector<InDesc> current;   // input types of the cached message layout
    fb::Ref<Firebird::IMessageMetadata> inMeta;
    std::vector<unsigned> inOffset, inNullOffset;
    unsigned inLength = 0;
    std::vector<unsigned char> inBuf;
    unsigned outLength = 0;
    std::vector<unsigned char> outBuf;
    std::vector<TColumnDef> outCols;
    unsigned stmtType = 0;
};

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

[[noreturn]] void TIBCQueryEx::RaiseNoDataset(const std::string& what) const {
    throw ELgxError(name_.empty() ? what : name_ + ": " + what);
}

// --- SQL text, macros, parameters ---

void TIBCQueryEx::SetSQL(std::string text) {
    Close();
    sql_ = std::move(text);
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
    return orderBy_.empty() ? text : ReplaceOrderBy(text, orderBy_);
}

void TIBCQueryEx::SetOrderBy(const std::string& list) {
    if (list == orderBy_) return;
    Close();
    orderBy_ = list;
    Invalidate();
}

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
                        p = std::move(o);
                        break;
                    }
            idx = int(params_.size());
            params_.push_back(std::move(p));
        }
        paramOfInput_.push_back(idx);
    }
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
    if (outMeta_) outMeta_->release();
    if (inMeta_) inMeta_->release();
    outMeta_ = inMeta_ = nullptr;
    compiled_.reset();
    if (stmt_) {
        fb::Status st;
        stmt_->free(&st);
        if (st.Failed()) stmt_->release();
        stmt_ = nullptr;
    }
    preparedText_.clear();
    paramsDirty_ = true;
}

void TIBCQueryEx::Prepare() {
    EnsurePrepared();
}

std::string TIBCQueryEx::Plan(bool detailed) {
    EnsurePrepared();
    fb::Status st;
    const char* plan = stmt_->getPlan(&st, detailed);
    if (st.Failed()) Fail(fb::MakeError(st.get()));
    return plan ? plan : "";
}

void TIBCQueryEx::Fail(EDbError e) { conn_->Raise(std::move(e)); }

void TIBCQueryEx::EnsurePrepared() {
    if (!conn_) RaiseNoDataset("Connection not defined");
    EnsureParams();
    if (stmt_) return;
    TDbTransaction* tr = Transaction();
    if (!tr) RaiseNoDataset("Transaction not defined");
    if (!conn_->Connected()) conn_->Open();
    bool started = !tr->Active();
    tr->StartTransaction();
    try {
        fb::Status st;
        auto c = std::make_unique<Compiled>();
        Firebird::IStatement* s = conn_->Handle()->prepare(&st, tr->Handle(), 0, preparedText_.c_str(), 3,
                                                           Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        if (st.Failed()) {
            EDbError e = fb::MakeError(st.get());
            Fail(std::move(e));
        }
        stmt_ = s;
        inMeta_ = stmt_->getInputMetadata(&st);
        if (!st.Failed()) outMeta_ = stmt_->getOutputMetadata(&st);
        if (!st.Failed()) c->stmtType = stmt_->getType(&st);
        if (!st.Failed()) hasCursor_ = (stmt_->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
        if (st.Failed()) {
            EDbError e = fb::MakeError(st.get());
            UnPrepare();
            Fail(std::move(e));
        }
        unsigned nIn = inMeta_->getCount(&st);
        if (nIn != paramOfInput_.size()) {
            UnPrepare();
            RaiseNoDataset("Parameter count mismatch: the statement has " + std::to_string(nIn) +
                           " parameters, the text names " + std::to_string(paramOfInput_.size()));
        }
        for (unsigned i = 0; i < nIn; ++i) {
            InDesc d;
            d.type = inMeta_->getType(&st, i) & ~1u;
            d.sub = inMeta_->getSubType(&st, i);
            d.len = inMeta_->getLength(&st, i);
            d.scale = inMeta_->getScale(&st, i);
            d.cs = inMeta_->getCharSet(&st, i);
            c->prepared.push_back(d);
        }
        unsigned nOut = outMeta_->getCount(&st);
        c->outLength = outMeta_->getMessageLength(&st);
        c->outBuf.assign(c->outLength, 0);
        for (unsigned i = 0; i < nOut; ++i) {
            TColumnDef col;
            col.name = outMeta_->getAlias(&st, i);
            col.relation = outMeta_->getRelation(&st, i);
            col.origin = outMeta_->getField(&st, i);
            col.fbType = outMeta_->getType(&st, i) & ~1u;
            col.fbLength = outMeta_->getLength(&st, i);
            col.msgOffset = outMeta_->getOffset(&st, i);
            col.nullOffset = outMeta_->getNullOffset(&st, i);
            int scale = outMeta_->getScale(&st, i);
            unsigned cs = outMeta_->getCharSet(&st, i);
            int sub = outMeta_->getSubType(&st, i);
            switch (col.fbType) {
                case SQL_TEXT:
                    col.type = TFieldType::ftString;
                    col.fixedChar = cs != kCsOctets;
                    col.size = col.fbLength / BytesPerChar(cs);
                    break;
                case SQL_VARYING:
                    col.type = TFieldType::ftString;
                    col.size = col.fbLength / BytesPerChar(cs);
                    break;
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                    if (scale < 0) {
                        col.type = TFieldType::ftFMTBcd;
                        col.scale = -scale;
                    } else if (conn_->IsBooleanDomainField(col.relation, col.origin)) {
                        col.type = TFieldType::ftBoolean;
                    } else {
                        col.type = col.fbType == SQL_SHORT  ? TFieldType::ftSmallint
                                   : col.fbType == SQL_LONG ? TFieldType::ftInteger
                                                            : TFieldType::ftLargeint;
                    }
                    break;
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT: col.type = TFieldType::ftFloat; break;
                case SQL_TIMESTAMP: col.type = TFieldType::ftDateTime; break;
                case SQL_TYPE_DATE: col.type = TFieldType::ftDate; break;
                case SQL_TYPE_TIME: col.type = TFieldType::ftTime; break;
                case SQL_BLOB: col.type = sub == 1 ? TFieldType::ftMemo : TFieldType::ftBlob; break;
                case SQL_BOOLEAN: col.type = TFieldType::ftBoolean; break;
                case SQL_NULL: col.type = TFieldType::ftString; break;
                default: col.type = TFieldType::ftBlob; break;  // arrays: the id only
            }
            c->outCols.push_back(std::move(col));
        }
        if (st.Failed()) {
            EDbError e = fb::MakeError(st.get());
            UnPrepare();
            Fail(std::move(e));
        }
        compiled_ = std::move(c);
        BuildFields();
    } catch (...) {
        if (started) tr->RollbackQuietly();
        throw;
    }
    // A prepared statement outlives its transaction: one started only for
    // preparing ends here, so a later execution still commits by itself.
    if (started) {
        tr->Commit();
    }
}

void TIBCQueryEx::BuildFields() {
    std::vector<TColumnDef> cols = compiled_->outCols;
    // A repeated column name gets "_1", "_2"... as the dataset fields do.
    std::unordered_map<std::string, size_t> seen;
    for (auto& c : cols) {
        std::string k = SqlNameKey(c.name);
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

// --- binding ---

void TIBCQueryEx::BindInput(std::vector<unsigned char>& buf, Firebird::IMessageMetadata*& meta) {
    Compiled& c = *compiled_;
    size_t n = c.prepared.size();
    meta = nullptr;
    if (n == 0) return;
    // The message carries each value in its own type; the server converts.
    std::vector<InDesc> want(n);
    std::vector<std::string> texts(n);
    for (size_t i = 0; i < n; ++i) {
        const TParam& p = *params_[size_t(paramOfInput_[i])];
        const InDesc& pd = c.prepared[i];
        InDesc d = pd;
        const Value& v = p.value_;
        switch (v.kind()) {
            case ValueKind::Null: break;
            case ValueKind::Boolean:
                if (pd.type != SQL_BOOLEAN) d = InDesc{SQL_INT64, 0, 8, 0, 0};
                break;
            case ValueKind::Integer: d = InDesc{SQL_INT64, 0, 8, 0, 0}; break;
            case ValueKind::Float: d = InDesc{SQL_DOUBLE, 0, 8, 0, 0}; break;
            case ValueKind::Decimal: d = InDesc{SQL_INT64, 0, 8, -v.decimal().scale, 0}; break;
            case ValueKind::DateTime:
                if (p.asDate_ || pd.type == SQL_TYPE_DATE)
                    d = InDesc{SQL_TYPE_DATE, 0, 4, 0, 0};
                else if (pd.type == SQL_TYPE_TIME)
                    d = InDesc{SQL_TYPE_TIME, 0, 4, 0, 0};
                else
                    d = InDesc{SQL_TIMESTAMP, 0, 8, 0, 0};
                break;
            case ValueKind::Text:
                if (pd.type == SQL_BLOB) break;
                {
                    unsigned len = unsigned(std::max<size_t>(v.text().size(), 1));
                    if (len > 32765) RaiseNoDataset("Parameter '" + p.name_ + "': text too long");
                    unsigned cs = IsTextType(pd.type) ? pd.cs : kCsUtf8;
                    unsigned base = IsTextType(pd.type) ? pd.len : 32;
                    while (base < len) base *= 2;
                    d = InDesc{SQL_VARYING, 0, std::min(base, 32765u), 0, cs};
                }
                break;
        }
        want[i] = d;
    }
    fb::Status st;
    if (!c.inMeta || want != c.current) {
        fb::Ref<Firebird::IMetadataBuilder> b(fb::Master()->getMetadataBuilder(&st, unsigned(n)));
        st.Check();
        for (unsigned i = 0; i < n; ++i) {
            const InDesc& d = want[i];
            b->setType(&st, i, d.type | 1);
            b->setSubType(&st, i, d.sub);
            b->setLength(&st, i, d.len);
            b->setScale(&st, i, d.scale);
            b->setCharSet(&st, i, d.cs);
        }
        fb::Ref<Firebird::IMessageMetadata> m(b->getMetadata(&st));
        if (st.Failed()) conn_->RaiseError(st.get());
        c.inMeta = std::move(m);
        c.inOffset.resize(n);
        c.inNullOffset.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            c.inOffset[i] = c.inMeta->getOffset(&st, i);
            c.inNullOffset[i] = c.inMeta->getNullOffset(&st, i);
        }
        c.inLength = c.inMeta->getMessageLength(&st);
        if (st.Failed()) conn_->RaiseError(st.get());
        c.current = want;
    }
    buf.assign(c.inLength, 0);
    for (size_t i = 0; i < n; ++i) {
        const TParam& p = *params_[size_t(paramOfInput_[i])];
        const Value& v = p.value_;
        unsigned char* dst = buf.data() + c.inOffset[i];
        int16_t nul = v.isNull() ? -1 : 0;
        std::memcpy(buf.data() + c.inNullOffset[i], &nul, 2);
        if (v.isNull()) continue;
        const InDesc& d = want[i];
        switch (d.type) {
            case SQL_INT64: {
                int64_t x = v.kind() == ValueKind::Decimal ? v.decimal().mantissa
                            : v.kind() == ValueKind::Boolean ? (v.boolean() ? 1 : 0)
                                                             : v.integer();
                std::memcpy(dst, &x, 8);
                break;
            }
            case SQL_DOUBLE: {
                double x = v.floating();
                std::memcpy(dst, &x, 8);
                break;
            }
            case SQL_BOOLEAN: {
                unsigned char x = dbconv::ToBool(v) ? 1 : 0;
                *dst = x;
                break;
            }
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_TIMESTAMP: {
                int32_t dd;
                uint32_t tt;
                fbdate::FromDateTime(v.dateTime(), dd, tt);
                if (d.type == SQL_TYPE_DATE)
                    std::memcpy(dst, &dd, 4);
                else if (d.type == SQL_TYPE_TIME)
                    std::memcpy(dst, &tt, 4);
                else {
                    std::memcpy(dst, &dd, 4);
                    std::memcpy(dst + 4, &tt, 4);
                }
                break;
            }
            case SQL_VARYING: {
                const std::string& s = v.text();
                uint16_t len = uint16_t(s.size());
                std::memcpy(dst, &len, 2);
                std::memcpy(dst + 2, s.data(), s.size());
                break;
            }
            case SQL_BLOB: {
                BlobId id = WriteBlob(Transaction(), dbconv::ToText(v));
                std::memcpy(dst, &id.high, 4);
                std::memcpy(dst + 4, &id.low, 4);
                break;
            }
            default:
                RaiseNoDataset("Parameter '" + p.name_ + "': unsupported value for its type");
        }
    }
    meta = c.inMeta.get();
}

// --- running ---

void TIBCQueryEx::AssignByPosition(const std::vector<Value>& values) {
    if (ParamCount() == 0) Prepare();
    if (values.size() > params_.size())
        RaiseNoDataset("List index out of bounds (" + std::to_string(params_.size()) + ")");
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
    Run(true);
    if (!localOrder_.empty()) rows_.SortBy(localOrder_);
    state_ = TDataSetState::dsBrowse;
    visibleCount_.reset();
    // Decimal fields with a display format get an edit format without the
    // grouping characters.
    for (auto& f : fields_) {
        if (f->DataType() == TFieldType::ftFMTBcd && !f->DisplayFormat.empty() && f->EditFormat.empty()) {
            std::string e = f->DisplayFormat;
            e.erase(0, e.find_first_not_of(' ') == std::string::npos ? e.size() : e.find_first_not_of(' '));
            e.erase(std::remove_if(e.begin(), e.end(), [](char ch) { return ch == '#' || ch == ','; }), e.end());
            f->EditFormat = e;
        }
    }
    pos_ = NextVisible(0);
    if (pos_ == npos) pos_ = rows_.Count();
    bof_ = true;
    eof_ = pos_ >= rows_.Count();
    if (AfterOpen) AfterOpen(*this);
    if (HasCurrent()) Scrolled();
}

void TIBCQueryEx::ExecSQL() { Run(false); }

void TIBCQueryEx::Run(bool open) {
    if (!conn_) RaiseNoDataset("Connection not defined");
    TDbTransaction* tr = Transaction();
    if (!tr) RaiseNoDataset("Transaction not defined");
    bool started = !tr->Active();
    try {
        EnsurePrepared();
        tr->StartTransaction();
        Compiled& c = *compiled_;
        std::vector<unsigned char>& in = c.inBuf;
        Firebird::IMessageMetadata* inMeta = nullptr;
        BindInput(in, inMeta);
        fb::Status st;
        rowsAffected_ = 0;
        if (open) rows_.Clear();
        if (hasCursor_) {
            Firebird::IResultSet* rs =
                stmt_->openCursor(&st, tr->Handle(), inMeta, in.empty() ? nullptr : in.data(), outMeta_, 0);
            if (st.Failed()) conn_->RaiseError(st.get());
            bool first = true;
            while (true) {
                int r = rs->fetchNext(&st, c.outBuf.data());
                if (r != Firebird::IStatus::RESULT_OK) break;
                if (open)
                    rows_.AppendMessage(c.outBuf.data());
                else if (first)
                    StoreOutputs(c.outBuf.data());
                first = false;
                ++rowsAffected_;
            }
            if (st.Failed()) {
                EDbError e = fb::MakeError(st.get());
                rs->release();
                conn_->Raise(std::move(e));
            }
            rs->close(&st);
            if (st.Failed()) {
                rs->release();
                conn_->RaiseError(st.get());
            }
        } else {
            stmt_->execute(&st, tr->Handle(), inMeta, in.empty() ? nullptr : in.data(), outMeta_,
                           c.outBuf.empty() ? nullptr : c.outBuf.data());
            if (st.Failed()) conn_->RaiseError(st.get());
            rowsAffected_ = int64_t(stmt_->getAffectedRecords(&st));
            if (!rows_.Columns().empty()) {
                StoreOutputs(c.outBuf.data());
                if (open) rows_.AppendMessage(c.outBuf.data());
            }
        }
        if (!open && started && autoCommit_) tr->Commit();
    } catch (...) {
        if (started) tr->RollbackQuietly();
        if (open) rows_.Clear();
        throw;
    }
}

void TIBCQueryEx::StoreOutputs(const unsigned char* msg) {
    // Output values go to parameters of the column names (added when absent).
    TRowSet tmp;
    tmp.Reset(compiled_->outCols);
    tmp.AppendMessage(msg);
    for (size_t i = 0; i < tmp.Columns().size(); ++i) {
        std::string k = SqlNameKey(tmp.Columns()[i].name);
        TParam* p = nullptr;
        for (auto& q : params_)
            if (q->name_ == k) p = q.get();
        if (!p) {
            params_.push_back(std::make_unique<TParam>(k));
            p = params_.back().get();
            p->output_ = true;
        }
        TFieldType t = tmp.Columns()[i].type;
        if (t == TFieldType::ftMemo || t == TFieldType::ftBlob) {
            if (tmp.IsNull(0, i))
                p->value_ = Value();
            else {
                TBlobStream s(Transaction(), tmp.GetBlobId(0, i));
                p->value_ = Value(s.ReadAll());
            }
        } else {
            p->value_ = tmp.Get(0, i);
        }
    }
}

void TIBCQueryEx::Close() {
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
    UnPrepare();
}

void TIBCQueryEx::ConnectionDestroyed() {
    Close();
    UnPrepare();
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
    displayFormats_[SqlNameKey(field)] = format;
    if (TField* f = FindField(field)) f->DisplayFormat = format;
}

// --- navigation ---

void TIBCQueryEx::CheckActive() const {
    if (!Active()) RaiseNoDataset("Cannot perform this operation on a closed dataset");
}

void TIBCQueryEx::CheckBrowse() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

uint32_t TIBCQueryEx::CurrentId() const {
    if (!HasCurrent()) RaiseNoDataset("Cannot perform this operation on an empty dataset");
    return rows_.IdAt(pos_);
}

bool TIBCQueryEx::Visible(uint32_t id) const {
    if (!filtered_ || filterCol_ < 0) return true;
    if (rows_.IsNull(id, size_t(filterCol_))) return false;
    int64_t v = rows_.GetInt(id, size_t(filterCol_));
    bool in = std::find(filterValues_.begin(), filterValues_.end(), v) != filterValues_.end();
    return in != filterNegate_;
}

size_t TIBCQueryEx::NextVisible(size_t from) const {
    for (size_t i = from; i < rows_.Count(); ++i)
        if (Visible(rows_.IdAt(i))) return i;
    return npos;
}

size_t TIBCQueryEx::PriorVisible(size_t from) const {
    if (rows_.Count() == 0) return npos;
    for (size_t i = std::min(from, rows_.Count() - 1) + 1; i-- > 0;)
        if (Visible(rows_.IdAt(i))) return i;
    return npos;
}

void TIBCQueryEx::Scrolled() {
    if (AfterScroll) AfterScroll(*this);
}

size_t TIBCQueryEx::RecordCount() {
    if (!Active()) return 0;
    if (!filtered_ || filterCol_ < 0) return rows_.Count();
    if (!visibleCount_) {
        size_t n = 0;
        for (size_t i = 0; i < rows_.Count(); ++i)
            if (Visible(rows_.IdAt(i))) ++n;
        visibleCount_ = n;
    }
    return *visibleCount_;
}

void TIBCQueryEx::First() {
    CheckBrowse();
    size_t p = NextVisible(0);
    pos_ = p == npos ? rows_.Count() : p;
    bof_ = true;
    eof_ = p == npos;
    Scrolled();
}

void TIBCQueryEx::Last() {
    CheckBrowse();
    size_t p = rows_.Count() ? PriorVisible(rows_.Count() - 1) : npos;
    pos_ = p == npos ? rows_.Count() : p;
    eof_ = true;
    bof_ = p == npos;
    Scrolled();
}

void TIBCQueryEx::Next() {
    CheckBrowse();
    if (!HasCurrent()) {
        eof_ = true;
        return;
    }
    size_t p = NextVisible(pos_ + 1);
    if (p == npos) {
        eof_ = true;
        return;
    }
    pos_ = p;
    bof_ = eof_ = false;
    Scrolled();
}

void TIBCQueryEx::Prior() {
    CheckBrowse();
    if (!HasCurrent() || pos_ == 0) {
        bof_ = true;
        return;
    }
    size_t p = PriorVisible(pos_ - 1);
    if (p == npos) {
        bof_ = true;
        return;
    }
    pos_ = p;
    bof_ = eof_ = false;
    Scrolled();
}

int64_t TIBCQueryEx::RecNo() {
    if (!HasCurrent()) return 0;
    if (!filtered_ || filterCol_ < 0) return int64_t(pos_) + 1;
    int64_t n = 0;
    for (size_t i = 0; i <= pos_; ++i)
        if (Visible(rows_.IdAt(i))) ++n;
    return n;
}

void TIBCQueryEx::SetRecNo(int64_t n) {
    CheckBrowse();
    if (n < 1 || size_t(n) > RecordCount()) return;
    if (!filtered_ || filterCol_ < 0) {
        pos_ = size_t(n - 1);
    } else {
        int64_t k = 0;
        for (size_t i = 0; i < rows_.Count(); ++i)
            if (Visible(rows_.IdAt(i)) && ++k == n) {
                pos_ = i;
                break;
            }
    }
    bof_ = eof_ = false;
    Scrolled();
}

namespace {
bool SameValue(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.isNumeric() && b.isNumeric()) {
        if (a.kind() == ValueKind::Float || b.kind() == ValueKind::Float)
            return dbconv::ToDouble(a) == dbconv::ToDouble(b);
        int scale = std::max(a.kind() == ValueKind::Decimal ? a.decimal().scale : 0,
                             b.kind() == ValueKind::Decimal ? b.decimal().scale : 0);
        return dbconv::ToDecimal(a, scale) == dbconv::ToDecimal(b, scale);
    }
    if (a.kind() == ValueKind::DateTime || b.kind() == ValueKind::DateTime)
        return dbconv::ToDateTime(a) == dbconv::ToDateTime(b);
    return dbconv::ToText(a) == dbconv::ToText(b);
}
}  // namespace

bool TIBCQueryEx::Locate(const std::string& field, const Value& value) {
    CheckBrowse();
    size_t col = FieldByName(field).Index();
    for (size_t i = 0; i < rows_.Count(); ++i) {
        uint32_t id = rows_.IdAt(i);
        if (!Visible(id)) continue;
        if (SameValue(rows_.Get(id, col), value)) {
            pos_ = i;
            bof_ = eof_ = false;
            Scrolled();
            return true;
        }
    }
    return false;
}

// --- local rows ---

void TIBCQueryEx::CheckEditable(const TField&) const {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        RaiseNoDataset("Dataset not in edit or insert mode");
}

void TIBCQueryEx::Append() {
    CheckBrowse();
    uint32_t id = rows_.NewRow();
    rows_.OrderInsert(rows_.Count(), id);
    pos_ = rows_.Count() - 1;
    state_ = TDataSetState::dsInsert;
    bof_ = eof_ = false;
    visibleCount_.reset();
    Scrolled();
}

void TIBCQueryEx::Insert() {
    CheckBrowse();
    uint32_t id = rows_.NewRow();
    size_t at = HasCurrent() ? pos_ : rows_.Count();
    rows_.OrderInsert(at, id);
    pos_ = at;
    state_ = TDataSetState::dsInsert;
    bof_ = eof_ = false;
    visibleCount_.reset();
    Scrolled();
}

void TIBCQueryEx::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    editBackup_ = rows_.CopyRow(CurrentId());
    state_ = TDataSetState::dsEdit;
}

void TIBCQueryEx::Post() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit && editBackup_) {
        // An edit that changed no field before the first blob is dropped.
        uint32_t cur = CurrentId();
        bool changed = false;
        for (size_t i = 0; i < rows_.Columns().size(); ++i) {
            TFieldType t = rows_.Columns()[i].type;
            if (t == TFieldType::ftMemo || t == TFieldType::ftBlob) break;
            if (!rows_.SameValue(cur, *editBackup_, i)) {
                changed = true;
                break;
            }
        }
        if (!changed) {
            Cancel();
            return;
        }
    }
    state_ = TDataSetState::dsBrowse;
    editBackup_.reset();
    visibleCount_.reset();
}

void TIBCQueryEx::Cancel() {
    if (state_ == TDataSetState::dsInsert) {
        rows_.OrderErase(pos_);
        if (pos_ >= rows_.Count() && rows_.Count() > 0) pos_ = rows_.Count() - 1;
        eof_ = rows_.Count() == 0;
    } else if (state_ == TDataSetState::dsEdit && editBackup_) {
        rows_.CopyValues(CurrentId(), *editBackup_);
    }
    if (Active()) state_ = TDataSetState::dsBrowse;
    editBackup_.reset();
    visibleCount_.reset();
}

void TIBCQueryEx::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    CurrentId();
    state_ = TDataSetState::dsBrowse;
    editBackup_.reset();
    rows_.OrderErase(pos_);
    visibleCount_.reset();
    size_t p = NextVisible(pos_);
    if (p == npos) p = PriorVisible(pos_ == 0 ? 0 : pos_ - 1);
    pos_ = p == npos ? rows_.Count() : p;
    eof_ = p == npos;
    Scrolled();
}

// --- filter ---

void TIBCQueryEx::SetFilter(const std::string& f) {
    filter_ = f;
    filterCol_ = -1;
    filterValues_.clear();
    filterNegate_ = false;
    visibleCount_.reset();
    std::string s = SqlNameKey(f);
    auto trim = [](std::string t) {
        size_t a = t.find_first_not_of(" \t\r\n");
        size_t b = t.find_last_not_of(" \t\r\n");
        return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    s = trim(s);
    if (s.empty()) return;
    size_t nameEnd = 0;
    while (nameEnd < s.size() && (std::isalnum(static_cast<unsigned char>(s[nameEnd])) || s[nameEnd] == '_'))
        ++nameEnd;
    std::string field = s.substr(0, nameEnd);
    std::string rest = trim(s.substr(nameEnd));
    std::string list;
    if (rest.rfind("IN", 0) == 0) {
        rest = trim(rest.substr(2));
        if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
            RaiseNoDataset("Unsupported filter: " + f);
        list = rest.substr(1, rest.size() - 2);
    } else if (rest.rfind("<>", 0) == 0) {
        filterNegate_ = true;
        list = rest.substr(2);
    } else if (rest.rfind("=", 0) == 0) {
        list = rest.substr(1);
    } else {
        RaiseNoDataset("Unsupported filter: " + f);
    }
    size_t p = 0;
    while (p <= list.size()) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        std::string item = trim(list.substr(p, q - p));
        char* end = nullptr;
        long long v = std::strtoll(item.c_str(), &end, 10);
        if (item.empty() || *end) RaiseNoDataset("Unsupported filter: " + f);
        filterValues_.push_back(v);
        p = q + 1;
    }
    if (!fields_.empty()) {
        TField& fld = FieldByName(field);
        TFieldType t = fld.DataType();
        if (t != TFieldType::ftSmallint && t != TFieldType::ftInteger && t != TFieldType::ftLargeint &&
            t != TFieldType::ftBoolean)
            RaiseNoDataset("Filter field '" + field + "' is not an integer column");
        filterCol_ = int(fld.Index());
    }
}

void TIBCQueryEx::SetFiltered(bool on) {
    if (on == filtered_) return;
    if (Active()) CheckBrowse();
    filtered_ = on;
    visibleCount_.reset();
    if (Active()) First();
}

}  // namespace lgx
