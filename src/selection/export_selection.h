// TExportSelection: the data selection of one pattern-driven export run — the
// part of the export module that turns the pattern's export objects and the
// run parameters into the operations query and its department and period
// parameters.
//
// Shape (what the later steps of this module build on):
//   FParams       the run's TExpParams (read here; owned by the export module)
//   FObjNode      the pattern's "ОбъектыВыгрузки" element; its child elements
//                 are the operations, their position n (skipped ones counted)
//                 is the suffix of their macros and parameters and their OBJ_ID
//   FSetupNode    the pattern's "Настройки" element (may be null: defaults)
//   FParamsNode   the pattern's "ПараметрыВыгрузки" element (grouping: row order)
//   FindVarColumn export variable name -> result column name (the variable
//                 dictionary), for the row order
//   qrData        the result query: CreateSQL puts the statement here, with at
//                 most one " #BREAK# " marker where result preparation splits it
//   qrDataExt     the second part of a split statement (FMultyQuery)
//   qrDepartment, qrRepBDate  department list and next goods-report start date
//   FDeps         the run's departments in the order of FParams.SDeps
//   FObjPayments  operation index -> receipt payment filter " and (BL.PAYMENT in (...)) "
//                 for the receipt detail queries
// Progress lines go to the log callback when one is set, else to the
// application log (the WriteLog rule).
//
// One run: SetPattern, BuildDeps, CreateSQL, prepareData (split, prepare,
// order); ClearDepsParam, then per department SetDepsParam, FixDepsParamStr
// and FillData (open, merge the second part, document total rows through the
// after-open step qrDataAfterOpen). Every value that reaches SQL text is checked to be a comma
// list of integers first; period values are always bound, department ids
// reach the text only as integers converted here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "infra/export_params.h"
#include "delivery/progress_log.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/value.h"
#include "selection/pattern_node.h"
#include "selection/sql_templates.h"

namespace lgx {

struct TDepartment {
    int16_t DepId = 0;
    std::string DepName;  // empty when the id is unknown
    DateTime bDate;       // start of the next goods report; the zero date when none
};
using TDeps = std::vector<TDepartment>;

class TExportSelection {
public:
    // Queries read through trRead, or the connection's default transaction when null.
    TExportSelection(TDbConnection* db, TExpParams& params, TDbTransaction* trRead = nullptr);
    TExportSelection(const TExportSelection&) = delete;
    TExportSelection& operator=(const TExportSelection&) = delete;

    void SetPattern(pugi::xml_node objNode, pugi::xml_node setupNode, pugi::xml_node paramsNode = {});
    void SetLogCallback(TUpdateLogEvent cb) { FUpdateLog = std::move(cb); }

    // --- operations query ---
    // Builds qrData's statement from the export objects, sets its macros and
    // gives every department parameter a blank. Errors carry the prefix
    // "Ошибка подготовки запроса : ".
    void CreateSQL();
    // Steps of CreateSQL: a base sub-query wrapped for item, invoice or category detail.
    std::string AddMeds(int16_t code, const std::string& sql) const;
    std::string AddInvoice(int16_t code, const std::string& sql) const;
    std::string AddCategory(int16_t code, const std::string& sql) const;
    void SetMacros();
    void EmptyDepsParam();
    // The base templates the sub-queries come from, by name (as many as
    // sqltpl::kBaseTemplates); another set only to compare statements.
    const sqltpl::TNamedTemplate* BaseTemplates = sqltpl::kBaseTemplates;
    std::string_view BaseTemplate(std::string_view name) const;

    // Whether CreateSQL takes the export object into the statement: its code is
    // not 97 while mixed payments are not separated, its DEPSTR is not empty,
    // and it is not an advance operation (kind -4/-5) while mixed payments are
    // not separated. Raises on a missing DEPSTR.
    bool IsIncluded(pugi::xml_node obj) const;
    // When set, the statement takes this export object alone (its position,
    // macros and OBJ_ID stay as in the whole statement): how a check finds the
    // operation whose part the engine refuses.
    pugi::xml_node FOnlyObject;

    // --- result preparation ---
    // Splits the statement at " #BREAK# ", prepares it and gives it the
    // pattern's row order: an order the program applies after fetching when
    // the order's columns are numbers or dates, else an ORDER BY.
    void prepareData();
    // 0-based result column positions of the pattern's grouping.
    std::vector<size_t> OrderColumns();
    // The same, 1-based and comma-separated.
    std::string GetOrderFldList();
    // Opens the result for the run's period, appends the second part's rows,
    // and returns the row count, positioned on the first row.
    int64_t FillData();
    // After opening with item detail: one total row (DOC_TOTAL 2) after the
    // lines of each document of each operation whose "Документ" is "ДА".
    void qrDataAfterOpen(TIBCQueryEx& q);

    // Installs a customer exporter's statement: the lines become the query's
    // text, which is prepared; failures read "Ошибка подготовки запроса :  "
    // + the query's name + " " + the error.
    static void SetQr(TIBCQueryEx& q, const std::vector<std::string>& lines);

    // --- departments and period ---
    // FDeps from FParams.SDeps: ids in the order written, empty words skipped.
    void BuildDeps();
    std::string GetDepName(int depId);
    DateTime GetDepBRepDate(int depId);
    // The department filters of the operations: ClearDepsParam empties every
    // list, SetDepsParam adds the department to the lists of the operations
    // whose DEPSTR names it, FixDepsParamStr puts the lists into the
    // statement (deps_filter.h), which is then prepared again.
    void ClearDepsParam();
    void SetDepsParam(const std::string& depId);
    void FixDepsParamStr();
    // The department filter of operation n as the statement holds it; empty
    // when the operation is not in the statement.
    std::string DepsFilter(int n);
    // Every department id of the database, sorted, read once through
    // qrDepartment (the run's transaction); empty without a connection.
    const std::vector<int32_t>& KnownDepIds();
    // Period parameters and the SDEPS/SMEDKINDS/SKKM_EXCLUDE filter macros of a
    // customer exporter's statements in qrData and qrDocSum (null: none).
    void SetQrDocParams(TIBCQueryEx* qrDocSum);

    TExpParams& FParams;
    pugi::xml_node FObjNode;
    pugi::xml_node FSetupNode;
    pugi::xml_node FParamsNode;
    std::function<std::optional<std::string>(const std::string&)> FindVarColumn;
    TExportProgressEvent FProgress;
    TIBCQueryEx qrData;
    TIBCQueryEx qrDataExt;
    TIBCQueryEx qrDepartment;
    TIBCQueryEx qrRepBDate;
    TDeps FDeps;
    bool FMultyQuery = false;
    std::map<int, std::string> FObjPayments;
    // Operation index -> the departments of the run it selects, in the order added.
    std::map<int, std::vector<int32_t>> FDepIds;

private:
    void Log(const std::string& text) const;
    // The query holding the department parameter of the i-th included object.
    TIBCQueryEx& DepsTarget(int i);
    // Calls f(obj, n, i) for every included export object.
    template <class F>
    void ForIncluded(F&& f) const;
    void ClearBuffSum();
    void AddTotalRec(TIBCQueryEx& q, int64_t LastLine);

    std::vector<Decimal> FBuffSum;
    int FTotalCount = 0;
    std::optional<std::vector<int32_t>> FKnownDepIds;

    TUpdateLogEvent FUpdateLog;
};

template <class F>
void TExportSelection::ForIncluded(F&& f) const {
    int n = -1, i = 0;
    for (pugi::xml_node obj : selnode::Elements(FObjNode)) {
        ++n;
        if (!IsIncluded(obj)) continue;
        f(obj, n, i);
        ++i;
    }
}

}  // namespace lgx
