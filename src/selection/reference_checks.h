// Reference checks of an opened export result, before it is written: the
// partners and departments its rows refer to must be linked to accounting codes
// (and suppliers must have an INN) where the pattern exports those codes
// (ControlDicLink, stops the run), and goods without a unit of measure are
// reported when the pattern exports units (ControlDic, a warning only).
//
// What the pattern exports is decided on its text: the XML of
// "ОбъектыВыгрузки", for a DBF pattern followed by a blank and the XML of
// "ПараметрыВыгрузки" (where the DBF layout names its variables), searched for
// variable names as plain substrings ("ОтделКод" matches inside "КонтрОтделКод").
//
// Wiring into the export module: construct with the module's connection and
// trRead; after the result is opened call SetPattern(FObjNode, FParamNode,
// FOutFrmt), then ControlDicLink(qrData) unless NotControlDicLink, then ControlDic().
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "delivery/progress_log.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx {

// Output format code of DBF patterns.
constexpr int kOutFormatDbf = 1;

// The text the checks search: objNode's XML, plus " " and paramNode's XML when
// outFormat is DBF.
std::string ReferenceCheckText(pugi::xml_node objNode, pugi::xml_node paramNode, int outFormat);

// Findings kept sorted without letter case and without duplicates (a repeated
// text, in any letter case, is kept once).
class TFindingList {
public:
    void Add(const std::string& text);
    const std::vector<std::string>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<std::string> items_;
};

class TReferenceChecks {
public:
    explicit TReferenceChecks(TDbConnection* db, TDbTransaction* trRead = nullptr);
    TReferenceChecks(const TReferenceChecks&) = delete;
    TReferenceChecks& operator=(const TReferenceChecks&) = delete;

    void SetLogCallback(TUpdateLogEvent cb) { FUpdateLog = std::move(cb); }
    void SetPattern(pugi::xml_node objNode, pugi::xml_node paramNode, int outFormat) {
        FText = ReferenceCheckText(objNode, paramNode, outFormat);
    }
    void SetPatternText(std::string text) { FText = std::move(text); }
    const std::string& PatternText() const { return FText; }

    // Walks the whole result (columns DOCTYPE, PARTNER_CODE, PARTNER_NAME,
    // PARTNER_INN, DEP_ID, DEP_CODE, DEP_NAME) and logs every finding; raises
    // "Проверка привязок справочников. Есть Ошибки : см. лог" when there is one.
    // The result is back on its first row afterwards, whatever happened.
    void ControlDicLink(TIBCQueryEx& qrData);
    // Warns when goods without a unit exist and the pattern exports units;
    // database errors pass unchanged.
    void ControlDic();

    TIBCQueryEx qrTestMedUnit;

private:
    void Log(const std::string& text) const;
    bool Uses(const char* name) const { return FText.find(name) != std::string::npos; }
    void CollectFindings(TIBCQueryEx& qrData, TFindingList& list) const;

    std::string FText;
    TUpdateLogEvent FUpdateLog;
};

}  // namespace lgx
