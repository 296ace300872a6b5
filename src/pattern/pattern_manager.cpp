/*
 * Joins the root, the folder and a short pattern name into the full stored name and has the query
 * module load that row into the caller's document. SetFolder and SetPattern must come before
 * LoadPatternN, which checks the name against the list before any XML is read. A filled list
 * outlives a change of folder, so BuildPatternList has to follow SetFolder then.
 */
#include "pattern/pattern_manager.h"

#include "infra/app_globals.h"

namespace lgx {

std::string GetFullFolder(const std::string& shortFolder) {
    if (glAppPrintRoot.empty()) throw EPatternError("Не инициализирована глобальная переменная glAppPrintRoot");
    std::string s = glAppPrintRoot + kStoredNameDelim;
    if (!shortFolder.empty()) s += shortFolder + kStoredNameDelim;
    return s;
}

std::string RootFolder() { return GetFullFolder(""); }

TPatternDesc& TPatternList::Add(TPatternDesc d) {
    // Descriptors sit on the heap, so the returned reference survives later Add calls and ends
    // with Clear.
    items_.push_back(std::make_unique<TPatternDesc>(std::move(d)));
    return *items_.back();
}

TPatternDesc* TPatternList::Find(const std::string& patternName) const {
    for (const auto& d : items_)
        if (d->PatternName == patternName) return d.get();
    return nullptr;
}

TPatternManager::TPatternManager(TDbConnection* conn) : conn_(conn) {}
TPatternManager::~TPatternManager() = default;

void TPatternManager::SetFolder(const std::string& value) {
    size_t b = value.find_first_not_of(kStoredNameDelim);
    if (b == std::string::npos) {
        FFolder.clear();
        return;
    }
    size_t e = value.find_last_not_of(kStoredNameDelim);
    FFolder = value.substr(b, e - b + 1);
}

std::string TPatternManager::FullFolder() const {
    if (FFolder.empty()) throw EPatternError("Не инициализировано свойство TFileMenu.Folder");
    return GetFullFolder(FFolder);
}

TdmPatternMenu& TPatternManager::PatternMenu() {
    if (!menu_) menu_ = std::make_unique<TdmPatternMenu>(conn_);
    return *menu_;
}

void TPatternManager::BuildPatternList() {
    FPatternList.Clear();
    PatternMenu().LoadPatternList(FullFolder(), FPatternList);
}

bool TPatternManager::LoadPatternN(const std::string& vPatternName) {
    TDiagnostics firstRaises;
    return LoadPatternN(vPatternName, firstRaises);
}

bool TPatternManager::LoadPatternN(const std::string& vPatternName, TDiagnostics& diag) {
    if (vPatternName.empty()) return false;
    // A folder without patterns leaves the list empty, so the next call queries it again.
    if (FPatternList.Empty()) BuildPatternList();
    if (!FPattern) throw EPatternError("Ошибка загрузки шаблона : Хранилище не определено");
    TPatternDesc* d = FPatternList.Find(vPatternName);
    if (!d) throw EPatternError("Ошибка загрузки шаблона : Не найден шаблон " + vPatternName);
    if (!d->Visible) throw EPatternError("Ошибка загрузки шаблона : Шаблон не активен : " + vPatternName);
    PatternMenu().LoadPattern(FullFolder() + vPatternName, *FPattern, diag);
    FLastLoadPattern = vPatternName;
    return true;
}

bool TPatternManager::LoadPatternI(size_t vPatternIndex) {
    // An index is valid only against a filled list, so LoadPatternN does not rebuild it and the
    // name passed by reference stays alive.
    if (vPatternIndex >= FPatternList.Count())
        throw EPatternError("List index out of bounds (" + std::to_string(vPatternIndex) + ")");
    return LoadPatternN(FPatternList[vPatternIndex].PatternName);
}

}  // namespace lgx
