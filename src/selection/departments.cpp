// The run's departments and the department and period parameters of the
// operations query and of the customer exporters' statements.
#include <climits>

#include "infra/errors.h"
#include "infra/format.h"
#include "selection/export_selection.h"
#include "selection/int_list.h"

namespace lgx {
namespace {

// The statements declare the department list parameter as varchar(8191)
// (the longest a UTF-8 varchar can be); a longer list would stop the
// opening with a bare truncation error, so it is refused here by name.
constexpr size_t kMaxDepsParamChars = 8191;

// The comma-separated words of a list; blanks belong to the words.
std::vector<std::string> Words(const std::string& s) {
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

void TExportSelection::BuildDeps() {
    FDeps.clear();
    for (const std::string& w : Words(FParams.SDeps)) {
        if (w.empty()) continue;
        int64_t id = StrToInt(w);
        if (id < SHRT_MIN || id > SHRT_MAX) throw EConvertError("'" + w + "' is not a valid integer value");
        TDepartment d;
        d.DepId = int16_t(id);
        d.DepName = GetDepName(d.DepId);
        d.bDate = GetDepBRepDate(d.DepId);
        FDeps.push_back(std::move(d));
    }
}

std::string TExportSelection::GetDepName(int depId) {
    if (!qrDepartment.Active()) qrDepartment.Open();
    if (qrDepartment.Locate("DEP_ID", Value(depId))) return qrDepartment.FieldByName("DEP_NAME").AsString();
    return "";
}

DateTime TExportSelection::GetDepBRepDate(int depId) {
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

TIBCQueryEx& TExportSelection::DepsTarget(int i) {
    if ((FParams.TO_Meds || FParams.ExpenseInvoice) && FMultyQuery && i > 8) return qrDataExt;
    return qrData;
}

void TExportSelection::ClearDepsParam() {
    ForIncluded([&](pugi::xml_node, int n, int i) {
        DepsTarget(i).ParamByName("DEPSTR" + std::to_string(n)).SetValue(std::string());
    });
}

void TExportSelection::SetDepsParam(const std::string& depId) {
    ForIncluded([&](pugi::xml_node obj, int n, int i) {
        const std::string deps = selnode::ReadAttrStrDef(obj, "DEPSTR", "0");
        for (const std::string& w : Words(deps)) {
            if (w != depId) continue;
            TParam& p = DepsTarget(i).ParamByName("DEPSTR" + std::to_string(n));
            std::string v = p.IsNull() ? std::string() : p.AsString();
            if (!v.empty()) v += ",";
            p.SetValue(v + depId);
            break;
        }
    });
}

void TExportSelection::FixDepsParamStr() {
    auto fix = [](TIBCQueryEx& q) {
        for (size_t k = 0; k < q.ParamCount(); ++k) {
            TParam& p = q.Params(k);
            if (p.Name().find("DEPSTR") == std::string::npos || p.IsNull()) continue;
            std::string v = p.AsString();
            if (v.empty()) continue;
            v = "," + v + ",";
            if (v.size() > kMaxDepsParamChars)
                throw ELgxError("Слишком длинный список отделов операции " + p.Name().substr(6) + " : " +
                                std::to_string(v.size()) + " символов, допустимо не более " +
                                std::to_string(kMaxDepsParamChars));
            p.SetValue(v);
        }
    };
    fix(qrData);
    if (FParams.TO_Meds || FParams.ExpenseInvoice) fix(qrDataExt);
}

void TExportSelection::SetQrDocParams(TIBCQueryEx* qrDocSum) {
    qrData.ParamByName("B_date").SetAsDate(FParams.B_Date);
    qrData.ParamByName("E_date").SetAsDate(FParams.E_Date);
    auto both = [&](const char* macro, const std::string& value) {
        qrData.TrySetMacro(macro, value);
        if (qrDocSum) qrDocSum->TrySetMacro(macro, value);
    };
    if (!FParams.SDeps.empty()) {
        CheckIntList(FParams.SDeps, {}, "списка отделов");
        both("SDEPS", " and D.DEP_ID in (" + FParams.SDeps + ")");
    }
    if (!FParams.SMedKinds.empty()) {
        CheckIntList(FParams.SMedKinds, {}, "списка видов номенклатуры");
        both("SMEDKINDS", " and MED.KIND_ID in (" + FParams.SMedKinds + ")");
    }
    if (!FParams.SKkmsExclude.empty()) {
        CheckIntList(FParams.SKkmsExclude, {}, "списка исключаемых касс");
        both("SKKM_EXCLUDE", " and not KS.KKM_ID in (" + FParams.SKkmsExclude + ")");
    }
}

}  // namespace lgx
