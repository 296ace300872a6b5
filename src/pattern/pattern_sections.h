// The three sections every export run reads, taken from a loaded pattern in the
// order the run checks them.
#pragma once

#include <string>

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

}  // namespace lgx
