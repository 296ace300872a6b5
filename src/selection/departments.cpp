// The run's departments and the department and period parameters of the
// operations query and of the customer exporters' statements.
#include <algorithm>
#include <climits>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/setting_int.h"
#include "infra/text_utils.h"
#include "selection/deps_filter.h"
#include "selection/export_selection.h"
#include "selection/int_list.h"

namespace lgx {
namespace {

// The comma-separated words of a list; blanks belong to the words.
std::vector<std::string> Words(const std::string& s) {
    // An empty string gives one empty word and "1,,2" gives three, so callers must expect empty
    // words.
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t comma = s.find(',', pos);
        out.push_back(s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos) return out;
        pos = comma + 1;
    }
}

}  // namespace

// Rebuilds FDeps from the department list of the parameters, in list order. Empty words are
// skipped, so an empty list leaves no departments. Name and start date are looked up one
// department at a time.
void TExportSelection::BuildDeps() {
    FDeps.clear();
    for (const std::string& w : Words(FParams.SDeps)) {
        if (w.empty()) continue;
        TDepartment d;
        d.DepId = SettingIntOf<int16_t>(w, "списка отделов");
        d.DepName = GetDepName(d.DepId);
        d.bDate = GetDepBRepDate(d.DepId);
        FDeps.push_back(std::move(d));
    }
}

std::string TExportSelection::GetDepName(int depId) {
    // Opened on first use and left open, as later lookups and KnownDepIds read the same dataset. A
    // department that is not found gets an empty name.
    if (!qrDepartment.Active()) qrDepartment.Open();
    if (qrDepartment.Locate("DEP_ID", Value(depId))) return qrDepartment.FieldByName("DEP_NAME").AsString();
    return "";
}

DateTime TExportSelection::GetDepBRepDate(int depId) {
    // The parameter is set while the query is closed, and every way out closes it again, so the
    // next department gets its own rows. No row or a null START_DATE leaves the date at its
    // default.
    qrRepBDate.ParamByName("DEP_ID").SetValue(Value(depId));
    qrRepBDate.Open();
    DateTime d;
    try {
        if (!qrRepBDate.IsEmpty()) {
            qrRepBDate.First();
            TField& f = qrRepBDate.FieldByName("START_DATE");
            if (!f.IsNull()) d = f.AsDateTime();
        }
    } catch (...) {
        qrRepBDate.Close();
        throw;
    }
    qrRepBDate.Close();
    return d;
}

// Picks the query whose text holds the filter of the included operation at position i. With
// FMultyQuery and one of the two export kinds on, position 8 is still in qrData and position 9 is
// in qrDataExt. FixDepsParamStr and DepsFilter both ask here, so they look in the same text.
TIBCQueryEx& TExportSelection::DepsTarget(int i) {
    if ((FParams.TO_Meds || FParams.ExpenseInvoice) && FMultyQuery && i > 8) return qrDataExt;
    return qrData;
}

void TExportSelection::ClearDepsParam() { FDepIds.clear(); }

// Adds one department to every included operation whose DEPSTR lists it: "3,5" with depId "5" puts
// 5 into FDepIds[n]. Calls add up until ClearDepsParam, and the query texts change only in
// FixDepsParamStr.
void TExportSelection::SetDepsParam(const std::string& depId) {
    const int64_t id = StrToInt(depId);
    // Checked on the wide value, because the casts to int32_t below would otherwise change the
    // number silently.
    if (id < INT32_MIN || id > INT32_MAX) throw EConvertError("'" + depId + "' is not a valid integer value");
    ForIncluded([&](pugi::xml_node obj, int n, int) {
        const std::string deps = selnode::ReadAttrStrDef(obj, "DEPSTR", "0");
        for (const std::string& w : Words(deps)) {
            // Compared as text, not as numbers: "05" in the list does not match "5".
            if (w != depId) continue;
            std::vector<int32_t>& ids = FDepIds[n];
            // The same operation number or department may come up again; an id is kept once.
            if (std::find(ids.begin(), ids.end(), int32_t(id)) == ids.end()) ids.push_back(int32_t(id));
            break;
        }
    });
}

void TExportSelection::FixDepsParamStr() {
    static const std::vector<int32_t> kNone;
    ForIncluded([&](pugi::xml_node, int n, int i) {
        TIBCQueryEx& q = DepsTarget(i);
        auto found = FDepIds.find(n);
        // Read afresh for each operation, since several share one query and the text already
        // carries the filters replaced before.
        std::string text = q.SQL();
        // An operation that no department was assigned to still has its filter replaced, with the
        // empty list, so ids from an earlier run do not linger.
        if (!ReplaceDepsFilter(text, n, found == FDepIds.end() ? kNone : found->second, KnownDepIds()))
            throw ELgxError("Нет фильтра отделов операции " + std::to_string(n) + " в запросе " + q.Name());
        // A changed text is prepared again at the opening; the same one is kept.
        if (text != q.SQL()) q.SetSQL(std::move(text));
    });
}

// The sorted, distinct ids of the department table, read once and then served from FKnownDepIds.
// The filter builders take them as the full set against which a selection is shortened.
const std::vector<int32_t>& TExportSelection::KnownDepIds() {
    if (FKnownDepIds) return *FKnownDepIds;
    std::vector<int32_t> ids;
    if (qrDepartment.Connection()) {
        if (!qrDepartment.Active()) qrDepartment.Open();
        TField& id = qrDepartment.FieldByName("DEP_ID");
        for (qrDepartment.First(); !qrDepartment.Eof(); qrDepartment.Next())
            if (!id.IsNull()) ids.push_back(int32_t(id.AsInteger()));
        std::sort(ids.begin(), ids.end());
        // unique removes only equal neighbours, hence the sort before it.
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    // The assignment yields the member, so the reference returned is to the stored list, not to
    // the local one.
    return *(FKnownDepIds = std::move(ids));
}

// The filter text now standing in the query for operation n, or empty when n is not included or
// has none; call it after FixDepsParamStr to see the current departments.
std::string TExportSelection::DepsFilter(int n) {
    std::string filter;
    ForIncluded([&](pugi::xml_node, int k, int i) {
        if (k != n) return;
        if (auto f = FindDepsFilter(DepsTarget(i).SQL(), n)) filter = *f;
    });
    return filter;
}

void TExportSelection::SetQrDocParams(TIBCQueryEx* qrDocSum) {
    qrData.ParamByName("B_date").SetAsDate(FParams.B_Date);
    qrData.ParamByName("E_date").SetAsDate(FParams.E_Date);
    auto both = [&](const char* macro, const std::string& value) {
        // Both queries get the same condition, so the sums are restricted like the documents;
        // without a sum query only qrData is set. An empty parameter leaves its macro untouched.
        qrData.TrySetMacro(macro, value);
        if (qrDocSum) qrDocSum->TrySetMacro(macro, value);
    };
    if (!FParams.SDeps.empty()) {
        CheckIntList(FParams.SDeps, {}, "списка отделов");
        // Ranges, the complement or lists, as in the operations query.
        std::vector<int32_t> ids;
        for (const std::string& w : Words(FParams.SDeps))
            ids.push_back(SettingIntOf<int32_t>(Trim(w), "списка отделов"));
        both("SDEPS", " and " + CompactDepsFilterSql("D.DEP_ID", std::move(ids), KnownDepIds()));
    }
    if (!FParams.SMedKinds.empty()) {
        // The list is pasted into the SQL as it stands, so it is checked first; "2,7" becomes "
        // and MED.KIND_ID in (2,7)".
        CheckIntList(FParams.SMedKinds, {}, "списка видов номенклатуры");
        both("SMEDKINDS", " and MED.KIND_ID in (" + FParams.SMedKinds + ")");
    }
    if (!FParams.SKkmsExclude.empty()) {
        CheckIntList(FParams.SKkmsExclude, {}, "списка исключаемых касс");
        both("SKKM_EXCLUDE", " and not KS.KKM_ID in (" + FParams.SKkmsExclude + ")");
    }
}

}  // namespace lgx
