// What an export run takes from its pattern besides the export objects: the
// output format, the upload target, the switches of "Настройки" and the
// checks of the id lists that later reach SQL text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "infra/export_params.h"

namespace lgx {

// Output format codes of the pattern's root attribute "PATTERNTYPE".
enum : int16_t {
    kFrmtUnknown = -1,
    kFrmtDBF = 1,
    kFrmtXML1C8 = 2,
    kFrmtXLS = 3,
    kFrmtTXT = 4,
};
inline constexpr std::string_view kPatternTypeByDocs = "ПоДокументам";

// The format code of a "PATTERNTYPE" value, compared exactly.
int16_t GetOutputFrmt(std::string_view Text);

// Upload target and FTP parameters from "ПараметрыВыгрузки" (null: none).
// Returns the warnings to log; Target ends as "FTP" or empty.
std::vector<std::string> ReadUploadTarget(pugi::xml_node ParamNode, TExpParams& P);

// "КодСправочника" of "СтартоваяИнвентаризация"; -1000 when not given.
int32_t ReadStartInventoryCode(pugi::xml_node ParamNode);

// The switches of "Настройки": each true exactly when its attribute is "Да",
// a missing attribute taking its default.
void ReadRunSwitches(pugi::xml_node SetupNode, TExpParams& P);

// Turns off switches that cannot go together; returns the warnings in order.
std::vector<std::string> ResolveIncompatibleSwitches(TExpParams& P);

// Whether the goods reports are checked: "НеПроверятьТО" is "Нет" or absent.
bool GoodsReportCheckWanted(pugi::xml_node SetupNode);
// "ИгнорироватьНеактуальностьТО" is "Да".
bool IgnoreBadReports(pugi::xml_node SetupNode);

// --- id lists that reach SQL text ---

// The department codes of a comma list, empty words skipped. Raises naming
// the list when a word is not a 16-bit integer.
std::vector<int16_t> ParseDepList(std::string_view SDeps);
// Raises naming the list when it is not empty and not a comma list of
// integers (blanks around the numbers allowed). What is the list's name in the
// genitive ("списка отделов").
void CheckIdList(std::string_view Value, const std::string& What, bool AllowEmptyWords = false);

}  // namespace lgx
