// TdmExportTypes: the export-support module. It owns the expression engine
// with the export variables registered, the variable dictionary with the
// detail dictionaries of the current record, the organisation data, the free
// settings of the pattern and the payment filters of the export objects; it
// evaluates pattern expressions, substitutes operation parameters, reads goods
// properties and checks the user's access to departments.
//
//   TdmExportTypes et(&dmConnect->Connect);    // opens qrOrg, registers the variables
//   et.SetQrData(&qrData);                     // the operations result set
//   et.SetParserVar("НачальнаяДата", Value(B_Date));
//   std::string line = et.ParseExpression("[ДокНом];[ДатаДок%Ddd.mm.yyyy]");
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "delivery/progress_log.h"
#include "infra/db/ibc_query.h"
#include "infra/value.h"
#include "pattern/expr/expression_engine.h"
#include "pattern/variable_dictionary.h"

namespace lgx {

// One row of the variable list.
struct TParamRow {
    std::string PNAME;
    std::string PDESCR;
    std::string PVALUE;  // binding text
};

class TdmExportTypes final : private ExprDatabase {
public:
    // Creates the module on an open (or openable) connection whose default
    // transaction reads: opens the organisation query, builds the variable
    // list and registers its variables with the engine. Database errors pass.
    explicit TdmExportTypes(TDbConnection* conn);
    ~TdmExportTypes() override;
    TdmExportTypes(const TdmExportTypes&) = delete;
    TdmExportTypes& operator=(const TdmExportTypes&) = delete;

    // The organisation settings (one row, kept open).
    TIBCQueryEx qrOrg;
    // The variable list: one row per variable.
    std::vector<TParamRow> qrParams;
    // Detail dictionaries of the current record (column name -> value text).
    TStrDict& DocVars;
    TStrDict& InvoiceVars;
    TStrDict& CategoryVars;
    TStrDict& LineVars;
    // Free settings of the pattern: element name + "_" + attribute name -> value.
    TStrDict FreeVars;
    // Export object number -> payment filter text of the query.
    std::map<int, std::string> FObjPayments;
    // The texts of a boolean goods property: [0] no, [1] yes.
    std::array<std::string, 2> BoolStr;

    // Fills qrParams from the three fixed tables.
    void CreateParamList();
    // Registers a Variant variable (Null) per row and sets its binding text.
    void AddParserVars(const std::vector<TParamRow>& qrVars);
    // Variable name -> binding text.
    const TStrDict& FParams() const { return vars_.Bindings(); }

    // The operations result set the variables read (may be null).
    void SetQrData(TIBCQueryEx* qrData);
    TIBCQueryEx* FqrData() const { return vars_.QrData(); }

    // Assigns a value to an expression variable.
    void SetParserVar(std::string_view VarName, const Value& VarValue);
    // Evaluates one pattern expression against the current record; failures
    // raise EExpressionError ("Ошибка!. Разбор выражения ...").
    std::string ParseExpression(std::string_view exprStr);
    // The value a variable has in the current record (dictionary resolution).
    Value VariableValue(std::string_view name) const;

    // Substitutes the operation parameters of OperNode in Param. With isTotal,
    // a Param of exactly "[ОперацияИД]" gives "ДокументИтогиИд" (or, when empty,
    // "ИдОперации").
    std::string ConvertOperParam(pugi::xml_node OperNode, std::string_view Param, bool isTotal) const;

    // Operation code of an export object element (adds "КодОперацииВК").
    static int GetOperId(pugi::xml_node docNode);

    // Removes from SDeps (comma-separated department codes) the departments
    // the connected user may not access and those that do not exist, and
    // reports them. A code that is not an integer raises before any query.
    void TestDepAccess(std::string& SDeps, const TUpdateLogEvent& UpdateLog = {});

    // Value of property PROP_ID of goods MED_ID; empty when it has none.
    std::string GetPropVal(int64_t MED_ID, int64_t PROP_ID) override;

    // Organisation settings used by the run.
    int OrgInterval();
    bool OrgMonthAlign();

    ExpressionEngine& Engine() { return engine_; }
    TExportVariables& Variables() { return vars_; }

private:
    TExportVariables vars_;
    ExpressionEngine engine_;
    TIBCQueryEx qrDepAccess;
    TIBCQueryEx qrGetPropValue;
};

// The process's module; created by the run when absent.
extern TdmExportTypes* dmExportTypes;

// The organisation row whose columns the variables of the same field name read.
extern const char* const kOrgSQL;

}  // namespace lgx
