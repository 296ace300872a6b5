// Whole runs of the program with a pattern of the test's own: the XML text of
// a pattern with the given root, type, settings, export objects and
// parameters, and a fixture that stores it as "Тест" and names it in the
// program's INI file with a period in March 2024.
#pragma once

#include <string>

#include "app_process.h"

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

inline constexpr const char* kNoReports = "НеПроверятьТО=\"Да\"";

// A text pattern writing docs.txt from the receipts of department 900.
inline PatternText DocsTxt() {
    PatternText p;
    p.settings = kNoReports;
    p.type = "TXT формат";
    p.fileName = "docs.txt";
    p.objects = "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"900\"><Операция/></Приход>";
    p.params = "<Кодировка>UTF-8</Кодировка><Документы>[ДокНом];[ОтделИД]</Документы>";
    return p;
}

class PatternRunTest : public AppProcessTest {
protected:
    void SetUp() override {
        AppProcessTest::SetUp();
        if (IsSkipped()) return;
        out_ = tmp_ / "out/";
        WriteIni("");
    }
    // The program's INI file: the run's user, pattern, period and output
    // folder, then the extra lines.
    void WriteIni(const std::string& extra) {
        tmp_.Write("app/Ledgrix.ini",
                   "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=masterkey\nPATTERN=Тест\nTYPE_ID=3\nTYPE_V1=01.03.2024\n"
                   "TYPE_V2=11.03.2024\nOUTDIR=" + out_ + "\n" + extra);
    }
    // The pattern as the only one of the database.
    void Store(const PatternText& p, const std::string& name = "Тест") {
        Exec("delete from PRINT_FORMS");
        Exec("insert into PRINT_FORMS (REP_NAME, REP_XML, CREATOR, CHANGE_TIME, DELETED) "
             "values (:N, :X, 0, current_timestamp, 0)",
             {Value("Office\\Экспорт в БП\\" + name), Value(p.Xml())});
    }

    std::string out_;
};

}  // namespace lgx::test
