// Pattern storage as the console run uses it: the folder of the patterns, the
// list of the stored ones and loading one by its short name into the pattern
// document.
//
// Names: the root glAppPrintRoot, the folder (given without surrounding "\"),
// the full folder root\folder\ and the short name, which is REP_NAME with the
// full folder cut off and may itself hold "\" (a subfolder path). Short names
// are compared exactly, letter case included.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "infra/db/connection.h"
#include "pattern/pattern_document.h"
#include "pattern/pattern_menu.h"

namespace lgx {

// The folder of export patterns.
inline constexpr const char* kExportPatternFolder = "Экспорт в БП";
// The separator of stored names (the database's, on every platform).
inline constexpr char kStoredNameDelim = '\\';

// root + "\" and, when shortFolder is not empty, shortFolder + "\"; raises
// "Не инициализирована глобальная переменная glAppPrintRoot" when the root is empty.
std::string GetFullFolder(const std::string& shortFolder);
std::string RootFolder();

struct TPatternDesc {
    std::string PatternName;  // short name
    int Creator = 0;          // CREATOR column
    bool Visible = true;      // always true in the console run
};

// An owning list of descriptors.
class TPatternList {
public:
    size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    TPatternDesc& operator[](size_t i) { return *items_.at(i); }
    const TPatternDesc& operator[](size_t i) const { return *items_.at(i); }
    TPatternDesc& Add(TPatternDesc d);
    void Clear() { items_.clear(); }
    // The first descriptor whose short name equals the argument exactly; null when none.
    TPatternDesc* Find(const std::string& patternName) const;

private:
    std::vector<std::unique_ptr<TPatternDesc>> items_;
};

class TPatternManager {
public:
    explicit TPatternManager(TDbConnection* conn);
    ~TPatternManager();
    TPatternManager(const TPatternManager&) = delete;
    TPatternManager& operator=(const TPatternManager&) = delete;

    // Stores the folder without leading and trailing "\".
    void SetFolder(const std::string& value);
    const std::string& Folder() const { return FFolder; }
    // root\folder\; raises "Не инициализировано свойство TFileMenu.Folder" while
    // the folder is empty.
    std::string FullFolder() const;

    // The document patterns are loaded into (owned by the caller).
    void SetPattern(TPatternDocument* doc) { FPattern = doc; }
    TPatternDocument* Pattern() const { return FPattern; }

    TPatternList& PatternList() { return FPatternList; }
    // Empties the list and fills it from the database.
    void BuildPatternList();
    // Loads the pattern of that short name; false for an empty name. The list
    // is built on the first call and kept.
    bool LoadPatternN(const std::string& vPatternName);
    // The same; a stored text that is not well-formed XML is reported to diag.
    bool LoadPatternN(const std::string& vPatternName, TDiagnostics& diag);
    bool LoadPatternI(size_t vPatternIndex);
    const std::string& LastLoadPattern() const { return FLastLoadPattern; }

    // The query module, created on first use.
    TdmPatternMenu& PatternMenu();

private:
    TDbConnection* conn_;
    TPatternList FPatternList;
    std::string FFolder;
    TPatternDocument* FPattern = nullptr;
    std::string FLastLoadPattern;
    std::unique_ptr<TdmPatternMenu> menu_;
};

}  // namespace lgx
