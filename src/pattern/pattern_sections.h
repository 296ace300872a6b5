// The three sections every export run reads, taken from a loaded pattern in the
// order the run checks them.
#pragma once

#include <string>

#include "infra/diagnostics.h"
#include "pattern/pattern_document.h"

namespace lgx {

struct TPatternSections {
    TXmlNode root;
    TXmlNode setup;    // "Настройки"
    TXmlNode objects;  // "ОбъектыВыгрузки"
    TXmlNode params;   // "ПараметрыВыгрузки"
    TXmlNode other;    // "Прочие" inside the parameters; null when absent
    std::string objectsXml;  // the serialised export objects (searched as text)
};

// Raises " Схема не предназначена для выгрузки данных в БП" for another root
// and "Не найден узел " + name for a missing section.
TPatternSections ReadPatternSections(const TPatternDocument& doc);
// The same problems reported to diag (EPatternError when it stops at the
// first); a collecting sink receives every missing section, and the sections
// found are filled in (none after a wrong root).
TPatternSections ReadPatternSections(const TPatternDocument& doc, TDiagnostics& diag);

}  // namespace lgx
