/*
 * Supplies the expression engine with named export parameters and answers the database questions
 * that go with them. Construction opens the organisation query, builds the parameter rows from the
 * static tables and registers each row both as an engine variable and as a binding in vars_.
 * Expressions then run through the engine, which looks values up through vars_, while operation
 * placeholders are replaced directly from the XML element. Department access and property values
 * come from two further queries, opened with bound values and closed again on every exit.
 */
#include "pattern/export_types.h"

#include <optional>
#include <unordered_map>

#include "infra/errors.h"
#include "infra/logger.h"
#include "infra/text_utils.h"
#include "pattern/export_types_tables.h"
#include "pattern/expr/oper_id.h"

namespace lgx {

// Not owned here; the destructor only resets it when it still points to the object being
// destroyed.
TdmExportTypes* dmExportTypes = nullptr;

// CreateParamList looks these columns up by name, and a column dropped from the list would
// silently turn its parameter's value into the field name. The OrgInterval and OrgMonthAlign
// methods read two of them as well.
const char* const kOrgSQL =
    "select PRED_ID, NODE_ID, PRED_NAME, NODE_NAME, FULL_NAME, INN, KPP, OKPO, OKONH, OKUD, UADDR, FADDR, "
    "TOV_INTERVAL, TOV_MONTH_ALIGN, TOV_CLOSE_DELAY, TOV_CLOSE_DELAY_CO,TOV_RETURN_SEPARATE, ISOFFICE "
    "from ORGANIZATION";

namespace {

// DEPSTR holds only parameter markers made here; the codes are bound. A
// department without a name still gets its refusal text.
constexpr const char* kDepAccessSQL =
    "select dep.Dep_id, IIF(ud.dep_id is not null, '' , dep.dep_id|| ' '||coalesce(dep.dep_name, '')|| ' : '"
    "||iif(ud.dep_id is null, 'Нет прав на отдел',null)) as SDepDenited "
    "from department dep left outer join userdeps_v ud on ud.dep_id=dep.dep_id "
    "where dep.dep_id in (&DEPSTR)";

// A stored flag property (its row exists) gives the yes text.
constexpr const char* kPropValueSQL =
    "select case P.PROPTYPE when 1 then iif(MP.MED_ID is not null, cast(:BOOL_T as varchar(50)), "
    "cast(:BOOL_F as varchar(50))) when 2 then cast(MP.VAL_NUM as varchar(50)) when 3 then MP.VAL_STR "
    "when 4 then FDT(MP.VAL_DATE, 'dd.mm.yyyy') end as PVALUE "
    "from MEDPROPS MP inner join PROPS P on P.PROP_ID = MP.PROP_ID "
    "where MP.MED_ID = :MED_ID and MP.PROP_ID = :PROP_ID";

// Department codes per statement, well below the server's limit for an IN list.
constexpr size_t kDepBatch = 500;

void Report(const std::string& text, const TUpdateLogEvent& UpdateLog) { WriteLog(text, UpdateLog); }

// The element's own character data (text and CDATA children).
std::string OwnText(pugi::xml_node n) {
    std::string s;
    // Only direct children are joined, so text inside nested elements is left out; a null node has
    // no children and gives an empty string.
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    return s;
}

std::string AttrText(pugi::xml_node n, std::string_view name) {
    // The copy into std::string supplies the terminating zero that pugixml needs and a string_view
    // does not promise.
    pugi::xml_attribute a = n.attribute(std::string(name).c_str());
    return a ? a.value() : std::string();
}

// Searches the original text and builds the result aside, so an inserted text that contains the
// searched one is not replaced again. The searched text must not be empty, as the position would
// then never advance.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
    size_t pos = s.find(what);
    if (pos == std::string::npos) return;
    std::string out;
    size_t from = 0;
    for (; pos != std::string::npos; pos = s.find(what, from)) {
        out.append(s, from, pos - from);
        out.append(with);
        from = pos + what.size();
    }
    out.append(s, from);
    s = std::move(out);
}

// Adapts an XML node to the interface GetOperId works on. A pugixml node is a light handle, so an
// added attribute lands in the caller's document, which must outlive the adapter.
class PugiOperElement final : public OperElement {
public:
    explicit PugiOperElement(pugi::xml_node n) : n_(n) {}
    std::string TagName() const override { return n_.name(); }
    std::optional<std::string> Attribute(std::string_view name) const override {
        pugi::xml_attribute a = n_.attribute(std::string(name).c_str());
        // A missing attribute stays distinct from one that is present but empty, unlike in
        // AttrText.
        if (!a) return std::nullopt;
        return std::string(a.value());
    }
    void AddAttribute(std::string_view name, std::string_view value) override {
        n_.append_attribute(std::string(name).c_str()).set_value(std::string(value).c_str());
    }

private:
    pugi::xml_node n_;
};

// A department code: optional sign and decimal digits within the 32-bit range.
std::optional<int32_t> DepCode(std::string_view word) {
    size_t i = 0;
    bool neg = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) neg = word[i++] == '-';
    if (i == word.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return std::nullopt;
        v = v * 10 + (word[i] - '0');
        // Stops long before the 64-bit sum could overflow. The extra 1 lets the digits of
        // -2147483648 through; the check after the sign is applied then refuses +2147483648.
        if (v > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (neg) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// Each comma starts a new word, so there is always at least one: "1001, 1002," gives "1001",
// "1002" and an empty word.
std::vector<std::string> SplitCommas(std::string_view s) {
    std::vector<std::string> words;
    size_t from = 0;
    for (;;) {
        size_t comma = s.find(',', from);
        words.push_back(Trim(s.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)));
        if (comma == std::string_view::npos) return words;
        from = comma + 1;
    }
}

}  // namespace

TdmExportTypes::TdmExportTypes(TDbConnection* conn)
    : qrOrg(conn, "qrOrg"),
      DocVars(vars_.DocVars),
      InvoiceVars(vars_.InvoiceVars),
      CategoryVars(vars_.CategoryVars),
      LineVars(vars_.LineVars),
      qrDepAccess(conn, "qrDepAccess"),
      qrGetPropValue(conn, "qrGetPropValue") {
    // The engine keeps referring to this object from here on, which is why the destructor detaches
    // both links.
    engine_.SetResolver(&vars_);
    engine_.SetDatabase(this);
    qrOrg.SetSQL(kOrgSQL);
    qrDepAccess.SetSQL(kDepAccessSQL);
    qrGetPropValue.SetSQL(kPropValueSQL);
    // Must be open before CreateParamList, which copies the organisation's column values into the
    // rows.
    qrOrg.Open();
    CreateParamList();
    AddParserVars(qrParams);
}

TdmExportTypes::~TdmExportTypes() {
    engine_.SetResolver(nullptr);
    engine_.SetDatabase(nullptr);
    if (dmExportTypes == this) dmExportTypes = nullptr;
}

void TdmExportTypes::CreateParamList() {
    qrParams.clear();
    qrParams.reserve(Params1cCount + ParamsCount + ParamsOperCount);
    for (const TParams1c& p : aParams1c)
        qrParams.push_back({std::string(p.name), std::string(p.descr), std::string(Params1cDefault(p.id))});
    for (const TParams& p : aParams) {
        // Organisation columns carry their value; any other field is its own binding.
        TField* org = qrOrg.Active() ? qrOrg.FindField(std::string(p.field)) : nullptr;
        qrParams.push_back({std::string(p.name), std::string(p.descr), org ? org->AsString() : std::string(p.field)});
    }
    // Operation parameters get a name only; their texts depend on the XML element at hand and are
    // filled in by ConvertOperParam.
    for (const TParamsOper& p : aParamsOper) qrParams.push_back({std::string(p.Name), {}, {}});
}

// Both registrations use the same name: the engine needs it to know the variable, starting at
// Null, and vars_ needs it to find the binding when the value is asked for.
void TdmExportTypes::AddParserVars(const std::vector<TParamRow>& qrVars) {
    for (const TParamRow& r : qrVars) {
        engine_.AddVariable(r.PNAME, VarType::Variant, Value());
        vars_.SetBinding(r.PNAME, r.PVALUE);
    }
}

void TdmExportTypes::SetQrData(TIBCQueryEx* qrData) { vars_.SetQrData(qrData); }

void TdmExportTypes::SetParserVar(std::string_view VarName, const Value& VarValue) {
    engine_.SetParserVar(VarName, VarValue);
}

std::string TdmExportTypes::ParseExpression(std::string_view exprStr) { return engine_.ParseExpression(exprStr); }

Value TdmExportTypes::VariableValue(std::string_view name) const {
    std::optional<Value> own = engine_.VariableValue(name);
    // The engine's own value, or Null for a name it does not know, is handed to vars_, which has
    // the final word.
    return vars_.Resolve(name, own ? *own : Value());
}

std::string TdmExportTypes::ConvertOperParam(pugi::xml_node OperNode, std::string_view Param, bool isTotal) const {
    if (!OperNode) return std::string(Param);
    // Applies only when the whole parameter is this placeholder. The totals identifier is
    // preferred, with the ordinary operation identifier used when that attribute is missing or
    // empty.
    if (isTotal && Param == "[ОперацияИД]") {
        std::string total = AttrText(OperNode, "ДокументИтогиИд");
        return total.empty() ? AttrText(OperNode, "ИдОперации") : total;
    }
    std::string s(Param);
    // Only a bracketed operation name can match; inserted texts come from matches.
    if (s.find("[Операция") == std::string::npos && s.find("[ТипДвижения") == std::string::npos) return s;
    pugi::xml_node obj = OperNode.parent();
    if (s.find("[ТипДвижения") != std::string::npos) {
        // These two texts come from child elements of the operation's parent, not from attributes;
        // a missing child inserts an empty text.
        ReplaceAll(s, "[ТипДвиженияСодержание]", OwnText(obj.child("Содержание")));
        ReplaceAll(s, "[ТипДвиженияЗаголовок]", OwnText(obj.child("Заголовок")));
    }
    for (const TParamsOper& p : aParamsOper) {
        std::string key = "[" + std::string(p.Name) + "]";
        // Name is the placeholder in the parameter and PName the attribute that fills it; a
        // missing attribute removes the placeholder.
        if (s.find(key) != std::string::npos) ReplaceAll(s, key, AttrText(OperNode, p.PName));
    }
    return s;
}

int TdmExportTypes::GetOperId(pugi::xml_node docNode) {
    // The lgx:: prefix is needed because the method hides the free function of the same name.
    // Without a node the free function is still asked, with nullptr.
    if (!docNode) return lgx::GetOperId(nullptr);
    PugiOperElement e(docNode);
    return lgx::GetOperId(&e);
}

// Filters the list in place. Every word is parsed before the first query, so a single bad word
// throws with SDeps unchanged.
void TdmExportTypes::TestDepAccess(std::string& SDeps, const TUpdateLogEvent& UpdateLog) {
    if (Trim(SDeps).empty()) return;
    std::vector<std::string> words = SplitCommas(SDeps);
    // Empty words between adjacent commas name no department ("1001,,1002").
    std::erase_if(words, [](const std::string& w) { return w.empty(); });
    std::vector<int32_t> codes;
    codes.reserve(words.size());
    for (const std::string& w : words) {
        auto c = DepCode(w);
        if (!c) throw ELgxError("Ошибка в списке отделов \"" + SDeps + "\" : \"" + w + "\" не является кодом отдела");
        codes.push_back(*c);
    }
    // Repeats are dropped for the queries only; the final loop walks all words, so a repeated
    // permitted code stays repeated in the list.
    std::vector<int32_t> distinct;
    {
        std::unordered_map<int32_t, bool> seen;
        for (int32_t c : codes)
            if (seen.emplace(c, true).second) distinct.push_back(c);
    }

    // Department code -> refusal text (empty: allowed).
    std::unordered_map<int64_t, std::string> rows;
    // 1200 distinct codes run as statements of 500, 500 and 200, and the answers gather in rows.
    for (size_t from = 0; from < distinct.size(); from += kDepBatch) {
        size_t n = std::min(kDepBatch, distinct.size() - from);
        std::string markers;
        std::vector<Value> values;
        for (size_t i = 0; i < n; ++i) {
            if (i) markers += ',';
            // Marker i pairs with values[i], so both are filled in the same pass; two codes give
            // ":DEP0,:DEP1".
            markers += ":DEP" + std::to_string(i);
            values.emplace_back(int64_t{distinct[from + i]});
        }
        // Closes the query at the end of each batch, even when opening or reading throws.
        struct Closer {
            TIBCQueryEx& q;
            ~Closer() { q.Close(); }
        } closer{qrDepAccess};
        qrDepAccess.Close();
        qrDepAccess.SetMacro("DEPSTR", markers);
        qrDepAccess.OpenWP(values);
        for (qrDepAccess.First(); !qrDepAccess.Eof(); qrDepAccess.Next())
            rows[qrDepAccess.Fields(0).AsInteger()] = qrDepAccess.Fields(1).AsString();
    }
    if (rows.empty()) return;

    std::string kept;
    bool warned = false;
    // The heading is written just before the first warning, so a list without refusals logs
    // nothing.
    auto warn = [&](const std::string& line) {
        if (!warned) Report("ВНИМАНИЕ!", UpdateLog);
        warned = true;
        Report("   " + line, UpdateLog);
    };
    for (size_t i = 0; i < words.size(); ++i) {
        auto it = rows.find(codes[i]);
        if (it == rows.end()) {
            warn(words[i] + ".Отдел не найден");
        } else if (!it->second.empty()) {
            warn(it->second);
        } else {
            if (!kept.empty()) kept += ',';
            // The word is kept as the user typed it. If 1002 is refused, "1001, 1002,+5" becomes
            // "1001,+5".
            kept += words[i];
        }
    }
    SDeps = kept;
}

std::string TdmExportTypes::GetPropVal(int64_t MED_ID, int64_t PROP_ID) {
    struct Closer {
        TIBCQueryEx& q;
        ~Closer() { q.Close(); }
    } closer{qrGetPropValue};
    qrGetPropValue.Close();
    // Both texts are bound because the statement names both markers, whatever the type of the
    // property.
    qrGetPropValue.ParamByName("BOOL_T").SetValue(Value(BoolStr[1]));
    qrGetPropValue.ParamByName("BOOL_F").SetValue(Value(BoolStr[0]));
    qrGetPropValue.ParamByName("MED_ID").SetValue(Value(MED_ID));
    qrGetPropValue.ParamByName("PROP_ID").SetValue(Value(PROP_ID));
    qrGetPropValue.Open();
    // No row means the property is not set for this MED_ID. The result is then empty even for a
    // flag, not the "no" text.
    if (qrGetPropValue.IsEmpty()) return {};
    return qrGetPropValue.Fields(0).AsString();
}

// Opens the query again if it was closed meanwhile and reads the current row; without an
// organisation the interval is 0.
int TdmExportTypes::OrgInterval() {
    if (!qrOrg.Active()) qrOrg.Open();
    return qrOrg.IsEmpty() ? 0 : static_cast<int>(qrOrg.FBN("TOV_INTERVAL").AsInteger());
}

bool TdmExportTypes::OrgMonthAlign() {
    if (!qrOrg.Active()) qrOrg.Open();
    // The row check comes first so that no field is read from an empty result, which counts as no
    // alignment.
    return !qrOrg.IsEmpty() && qrOrg.FBN("TOV_MONTH_ALIGN").AsInteger() != 0;
}

}  // namespace lgx
