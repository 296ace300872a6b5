// Steps of the run that other parts of the program provide. A step that is
// not part of this build stops the run with a message naming it, so that no
// run reports an export it did not make.
#include "app/export_pattern.h"
#include "infra/errors.h"

namespace lgx {

namespace {

[[noreturn]] void NotBuilt(const std::string& step) { throw ELgxError("Выгрузка не реализована : " + step); }

}  // namespace

void TdmExportPattern::TestTO() { NotBuilt("контроль товарных отчетов (TestTO)"); }

void TdmExportPattern::PrepareData() { NotBuilt("подготовка результата (prepareData)"); }

int32_t TdmExportPattern::FillData() { NotBuilt("отбор данных (FillData)"); }

void TdmExportPattern::ControlDicLink() { NotBuilt("контроль привязок справочников (ControlDicLink)"); }

void TdmExportPattern::ControlDic() { NotBuilt("контроль справочников (ControlDic)"); }

std::string TdmExportPattern::ExportToFormat(int16_t Frmt) {
    // Writers report through their result text, never by raising.
    const char* writer = Frmt == 1 ? "ExportToDBF" : Frmt == 3 ? "ExportToXLS" : "ExportToTXT";
    return "Ошибка. Выгрузка не реализована : " + std::string(writer);
}

}  // namespace lgx
