#include "variables_doc.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "pattern/export_types.h"
#include "pattern/export_types_tables.h"
#include "selection/detail_queries_sql.h"
#include "selection/sql_templates.h"
#include "sql_columns.h"

namespace lgx::docgen {
namespace {

// What the operation kinds of a pattern's export objects run, by base
// template; every base template must have a line here.
struct TTemplateNote {
    std::string_view Name;
    std::string_view Operations;
};
constexpr TTemplateNote kTemplateNotes[] = {
    {"qrBase", "goods-report lines of the object's `DOCTYPE` (receipts, returns, transfers, wholesale, write-offs, "
               "inventories, retail sales 40)"},
    {"qrSYM", "the revaluation pair 2/12 in one row (`ОбработатьСимметричныйТипДвижения=\"ДА\"`)"},
    {"qrSaleAvans", "advance payments and their returns (`DOCTYPE` -4 and -5)"},
    {"qrSaleSmen", "retail sales per cash-register shift (`DOCTYPE` -1)"},
    {"qrSalePart", "retail sales per day, register and supplier party (`DOCTYPE` -2)"},
    {"qrMovePart", "transfers to other departments per party (`DOCTYPE` -3)"},
    {"qrSaleCorrect", "sale corrections (`DOCTYPE` 20 with operation code 74)"},
    {"qrInventDiff", "inventory shortages or surpluses (`DOCTYPE` 19 with codes 71, 72, without `НоменклатураТО`)"},
    {"qrGiftCards", "gift card sales and payments (`DOCTYPE` -6)"},
};

// Values the run itself gives a variable (the expression engine and the
// export run set them); their fields are no column of any statement.
struct TRunValue {
    std::string_view Field;
    std::string_view Type;
    std::string_view Note;
};
constexpr TRunValue kRunValues[] = {
    {"CURRENTDATE", "дата", "today's date, when the expression is evaluated"},
    {"CURRENTTIME", "время", "the time of day, when the expression is evaluated"},
    {"CURRENTDATETIME", "дата", "date and time, when the expression is evaluated"},
    {"B_DATE", "дата", "the first day of the run's period"},
    {"E_DATE", "дата", "the last day of the run's period"},
    {"RECNO", "число", "the number of the current record in the result set"},
};

// Columns the statement builder writes itself (macros of the templates and
// the document total rows of the result preparation).
constexpr TRunValue kBuilderColumns[] = {
    {"OBJ_ID", "число", "every operation: the export object's position among the export objects"},
    {"DOC_TOTAL", "число", "item detail with `Документ=\"ДА\"`: 1 on a goods line, 2 on the document's total row"},
    {"USER_NAME", "текст", "sales with `ДетализироватьПоСотрудникам=\"Да\"`: the cashier"},
};

// Variables the expression engine answers itself whatever their binding.
struct TEngineValue {
    std::string_view Name;
    std::string_view Note;
};
constexpr TEngineValue kEngineValues[] = {
    {"СтавкаНДС0", "every operation: always 0"},
    {"СтавкаНДС10", "every operation: always 10"},
    {"СтавкаНДС20", "every operation: always 20"},
};

// The detail queries by the switch that makes the run load them.
struct TDetailSource {
    std::string_view Label;
    const std::string& (*Sql)();
};
const TDetailSource kDetailSources[] = {
    {"document values", detailsql::DocParams},     {"document values", detailsql::SuplParams},
    {"document values", detailsql::RetParams},     {"document values", detailsql::CorrectParams},
    {"document values", detailsql::KKMParams},     {"document values", detailsql::GiftSum},
    {"document values", detailsql::SmenParams},    {"document values", detailsql::OptRetParams},
    {"invoice values", detailsql::DocInvoiceParams}, {"invoice values", detailsql::InventInvoiceParams},
    {"invoice values", detailsql::BillInvoiceParams}, {"invoice values", detailsql::BillRetInvoiceParams},
    {"category values", detailsql::DocCatParams},  {"category values", detailsql::InventCatParams},
    {"category values", detailsql::BillCatParams}, {"line values", detailsql::GetExtCode},
};

// The wrapper templates by the setting that adds them.
std::string_view WrapperLabel(std::string_view name) {
    if (name.ends_with("_Meds")) return "item detail";
    if (name.ends_with("_Invoice")) return "invoice detail";
    if (name.ends_with("_Category")) return "category detail";
    throw std::runtime_error("no setting known for the wrapper template " + std::string(name));
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Where each field can come from.
struct TFieldSources {
    std::set<std::string> Templates;  // base templates with a non-null column
    std::set<std::string> Labels;     // wrappers and detail queries
    std::string Type;
};

class TSourceIndex {
public:
    TSourceIndex() {
        for (const auto& t : sqltpl::kBaseTemplates) {
            if (std::none_of(std::begin(kTemplateNotes), std::end(kTemplateNotes),
                             [&](const TTemplateNote& n) { return n.Name == t.name; }))
                throw std::runtime_error("no operation note for the base template " + std::string(t.name));
            for (const TSqlColumn& c : SqlColumns(*t.sql)) Add(c, [&](TFieldSources& s) { s.Templates.insert(std::string(t.name)); });
        }
        for (const auto& t : sqltpl::kWrapperTemplates)
            for (const TSqlColumn& c : SqlColumns(*t.sql)) Add(c, [&](TFieldSources& s) { s.Labels.insert(std::string(WrapperLabel(t.name))); });
        for (const std::string_view* fragment : {&sqltpl::R2, &sqltpl::R3, &sqltpl::R4, &sqltpl::EXTDIC})
            for (const TSqlColumn& c : SqlColumns(*fragment)) Add(c, [&](TFieldSources& s) { s.Labels.insert("item detail"); });
        for (const TDetailSource& d : kDetailSources)
            for (const TSqlColumn& c : SqlColumns(d.Sql())) Add(c, [&](TFieldSources& s) { s.Labels.insert(std::string(d.Label)); });
        for (const TSqlColumn& c : SqlColumns(kOrgSQL)) org_.insert(c.Name);
    }

    const TFieldSources* Find(std::string_view field) const {
        auto it = fields_.find(Upper(field));
        return it == fields_.end() ? nullptr : &it->second;
    }
    bool IsOrganisation(std::string_view field) const { return org_.count(Upper(field)) > 0; }

private:
    template <class F>
    void Add(const TSqlColumn& c, F&& mark) {
        TFieldSources& s = fields_[c.Name];
        // A text or date cast says more than a number (sums, ids and the
        // null placeholders of other statements).
        if (s.Type.empty() || (s.Type == "число" && !c.Type.empty())) s.Type = c.Type;
        if (!c.AlwaysNull) mark(s);
    }
    std::map<std::string, TFieldSources> fields_;
    std::set<std::string> org_;
};

// A type for a field whose statements do not say it (a bare column): the
// habit of the host schema's names.
std::string TypeByName(std::string_view field) {
    const std::string u = Upper(field);
    for (std::string_view w : {"NAME", "INN", "KPP", "CODE", "SERIA", "GTD", "COMMENT", "REASON"})
        if (u.find(w) != std::string::npos) return "текст";
    if (u.find("DATE") != std::string::npos || u.ends_with("_START") || u.ends_with("TIME")) return "дата";
    for (std::string_view w : {"SUM", "PRICE", "QTTY", "COUNT", "NDS", "TARA", "MATERIAL"})
        if (u.find(w) != std::string::npos) return "число";
    for (std::string_view w : {"ID", "NUM", "NO"})
        if (u.ends_with(w)) return "число";
    return "текст";
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

struct TRow {
    std::string Type, Offered;
};

TRow Describe(const TParams& p, const TSourceIndex& index) {
    if (p.field == "0") return {"число", "every operation: always 0"};
    for (const TEngineValue& e : kEngineValues)
        if (e.Name == p.name) return {"число", std::string(e.Note)};
    for (const TRunValue& r : kRunValues)
        if (r.Field == p.field) return {std::string(r.Type), "every operation: " + std::string(r.Note)};
    for (const TRunValue& r : kBuilderColumns)
        if (r.Field == p.field) return {std::string(r.Type), std::string(r.Note)};
    const TFieldSources* s = index.Find(p.field);
    std::vector<std::string> parts;
    if (s && s->Templates.size() == std::size(sqltpl::kBaseTemplates)) {
        parts.push_back("every operation");
    } else if (s && 2 * s->Templates.size() > std::size(sqltpl::kBaseTemplates)) {
        std::vector<std::string> missing;
        for (const auto& t : sqltpl::kBaseTemplates)
            if (!s->Templates.count(std::string(t.name))) missing.push_back("`" + std::string(t.name) + "`");
        parts.push_back("every operation but " + Join(missing));
    } else if (s) {
        for (const auto& t : s->Templates) parts.push_back("`" + t + "`");
    }
    if (s)
        for (const auto& l : s->Labels) parts.push_back(l);
    if (index.IsOrganisation(p.field)) parts.push_back("every operation: the organisation's value");
    std::string type = s && !s->Type.empty() ? s->Type : TypeByName(p.field);
    if (p.name.find("СтавкаНДС") != std::string_view::npos) {
        // The engine answers a VAT-rate name without a column itself.
        parts.push_back("elsewhere the text \"Ставка НДС не определена\"");
    } else if (parts.empty()) {
        parts.push_back("none: the variable reads its binding text");
    }
    return {type, Join(parts)};
}

std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

}  // namespace

void PrintVariablesDoc(std::ostream& out) {
    const TSourceIndex index;
    out << "<!-- Generated by `build/ledgrix-docgen variables > docs/variables.md` from the program's own tables; "
           "do not edit by hand. -->\n"
        << "# Pattern variables\n\n"
        << "Every variable a pattern expression may name in square brackets (`[ДокНом]`), as the program's "
           "dictionary holds it. A record variable reads the result column named in \"Reads\" (without regard "
           "to case); when the current row has no such column it reads the detail values of the row (document, "
           "invoice, category, line, in this order), and when none holds it the variable gives the text in "
           "\"Reads\" itself. How expressions use variables: [patterns.md](patterns.md).\n\n"
        << "\"Offered by\" names the operation statements whose rows carry a value in that column (the others "
           "return it empty) and the settings that add it:\n\n"
        << "| Statement | Operations |\n|---|---|\n";
    for (const TTemplateNote& n : kTemplateNotes) out << "| `" << n.Name << "` | " << n.Operations << " |\n";
    out << "| item detail | one row per goods line: `НоменклатураТО=\"Да\"` |\n"
        << "| invoice detail | the incoming invoice behind each line: `РасходПоПриходнымНакладным=\"Да\"` |\n"
        << "| category detail | one row per goods category: `ДетализироватьПоКатегориям=\"Да\"` |\n"
        << "| document values | read per document when `ДопИнфоПоДокументам=\"Да\"` (the default) |\n"
        << "| invoice values | read per incoming invoice under `ДопИнфоПоДокументам` and invoice detail |\n"
        << "| category values | read per category under `ДопИнфоПоДокументам` and category detail |\n"
        << "| line values | read on every row (the start-inventory goods code) |\n\n";

    out << "## Record variables\n\n"
        << "Types: `число` a number, `дата` a date (or date and time), `время` a time of day, `текст` a text; "
           "an empty value is Null.\n\n"
        << "| Variable | Type | Offered by | Holds | Reads |\n|---|---|---|---|---|\n";
    for (const TParams& p : aParams) {
        const TRow r = Describe(p, index);
        out << "| `" << p.name << "` | " << r.Type << " | " << r.Offered << " | " << Escape(p.descr) << " | `"
            << p.field << "` |\n";
    }

    out << "\n## VAT-rate variables\n\n"
        << "An operation split by VAT rate (`ДелитьОперациюПоНДС=\"ДА\"`) is written once per rate; in each "
           "pass these variables read their column with the rate appended (`ПоЗакупке` reads `SSUM10` in the "
           "pass of 10 %):\n\n";
    for (std::string_view s : sumParams) out << "- `" << s << "`\n";

    out << "\n## Global parameters\n\n"
        << "Values of the target accounting system; every operation offers them. They hold the default below "
           "until an expression assigns them.\n\n"
        << "| Variable | Default | Holds |\n|---|---|---|\n";
    for (const TParams1c& p : aParams1c) {
        const std::string_view def = Params1cDefault(p.id);
        out << "| `" << p.name << "` | " << (def.empty() ? std::string("empty") : "`" + std::string(def) + "`")
            << " | " << Escape(p.descr) << " |\n";
    }

    out << "\n## Operation parameters\n\n"
        << "Replaced, before the expression is evaluated, by the value of the attribute of the current export "
           "object's `Операция` element (empty when the attribute is missing); the value may itself name "
           "variables. `[ТипДвиженияСодержание]` and `[ТипДвиженияЗаголовок]` take the texts of the export "
           "object's `Содержание` and `Заголовок`.\n\n"
        << "| Variable | Attribute of `Операция` |\n|---|---|\n";
    std::set<std::string_view> seen;
    for (const TParamsOper& p : aParamsOper) {
        if (!seen.insert(p.Name).second) continue;
        out << "| `" << p.Name << "` | `" << p.PName << "` |\n";
    }
}

}  // namespace lgx::docgen
