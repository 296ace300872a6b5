// Export patterns for whole runs of the program: the XML text of a pattern
// with the given root, type, settings, export objects and parameters.
#pragma once

#include <string>

namespace lgx::test {

// A pattern with the given root, type, settings attributes, export objects and
// the inner XML of "ПараметрыВыгрузки".
struct PatternText {
    std::string settings{};
    std::string params = "<КодВыгрузки>4</КодВыгрузки>";
    std::string type = "ПоДокументам";
    std::string objects{};
    std::string root = "BUHPATTERN";
    std::string deps = "900";
    std::string fileName{};

    std::string Xml() const {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + root +
               " NAME=\"Тестовая схема\" VERSION=\"1.2\" EDIT_DATE=\"01.03.2024\" DEPS=\"" + deps +
               "\" PATTERNTYPE=\"" + type + "\" FILENAME=\"" + fileName + "\"><Настройки " + settings +
               "/><ОбъектыВыгрузки>" + objects + "</ОбъектыВыгрузки><ПараметрыВыгрузки>" + params +
               "</ПараметрыВыгрузки></" + root + ">";
    }
};

}  // namespace lgx::test
