/*
 * Checks how TPatternManager finds and loads XML patterns kept in the database, by short name, by
 * list index and through PatternMenu(). The fixture stores rows that differ in folder, letter case
 * and a deletion mark, closes the connection, and binds a manager to one document, so a successful
 * load shows in doc. Failures are compared by the message text that Msg takes from the exception.
 * The last test needs no database: it works on folder names and the global glAppPrintRoot.
 */
#include <gtest/gtest.h>

#include <string>

#include "host_db_fixture.h"
#include "pattern/pattern_manager.h"

namespace lgx {
namespace {

// Gives "<no error>" when nothing is thrown, so a comparison with an expected message fails in
// that case too.
std::string Msg(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

const std::string kFolder = "Office\\Экспорт в БП\\";

std::string Doc(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n<BUHPATTERN NAME=\"" + name +
           "\"/>\r\n";
}

class PatternStorage : public testing::HostDb {
protected:
    void SetUp() override {
        HostDb::SetUp();
        Store(kFolder + "Банк\\Выгрузка", Doc("Выгрузка банка"));
        Store(kFolder + "Банк", Doc("Банк"));
        Store(kFolder + "банк", Doc("банк строчными"));
        // The trailing 1 marks the row as deleted; the tests expect it to be absent from the list
        // and from both ways of loading.
        Store(kFolder + "Старый", Doc("Старый"), 1);
        Store("Office\\Накладные\\Банк", Doc("Накладная"));
        // The inner element is never closed, so the parser meets the wrong end tag on the third
        // line, the line number LookupFailures expects.
        Store(kFolder + "Битый", "<BUHPATTERN NAME=\"Битый\">\r\n<Настройки>\r\n</BUHPATTERN>");
        // LookupFailures depends on starting disconnected to see whether a call opened the
        // database.
        db.Close();
        pm.SetFolder("\\Экспорт в БП\\");
        pm.SetPattern(&doc);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        for (size_t i = 0; i < pm.PatternList().Count(); ++i) v.push_back(pm.PatternList()[i].PatternName);
        return v;
    }

    // Declared before pm, so it is destroyed after the manager that was given its address.
    TPatternDocument doc;
    TPatternManager pm{&db};
};

TEST_F(PatternStorage, ListsLiveRowsOfTheFolderByShortName) {
    // The expected order follows character codes: "Б" (U+0411) comes before "б" (U+0431), so
    // "банк" is last.
    pm.BuildPatternList();
    // Deleted rows and other folders are not listed; "\" inside a short name stays.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Банк", "Банк\\Выгрузка", "Битый", "банк"}));
    EXPECT_EQ(pm.PatternList()[0].Creator, 0);
    EXPECT_TRUE(pm.PatternList()[0].Visible);
}

TEST_F(PatternStorage, LoadsByShortNameWithSubfolderAndExactCase) {
    struct Case {
        const char* shortName;
        const char* title;
    } cases[] = {
        {"Банк\\Выгрузка", "Выгрузка банка"},
        {"Банк", "Банк"},
        {"банк", "банк строчными"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pm.LoadPatternN(c.shortName)) << c.shortName;
        EXPECT_EQ(doc.Root().ReadAttrStrDef("NAME", ""), c.title);
        EXPECT_EQ(pm.LastLoadPattern(), c.shortName);
    }
    // Two stored names equal this one when case is ignored, so a search that ignored case would
    // load one of them instead of failing.
    EXPECT_EQ(Msg([&] { pm.LoadPatternN("БАНК"); }), "Ошибка загрузки шаблона : Не найден шаблон БАНК");
    ASSERT_TRUE(pm.LoadPatternI(0));
    EXPECT_EQ(doc.Root().ReadAttrStrDef("NAME", ""), "Банк");
}

TEST_F(PatternStorage, DeletedRowIsNeitherFoundNorLoaded) {
    EXPECT_EQ(Msg([&] { pm.LoadPatternN("Старый"); }), "Ошибка загрузки шаблона : Не найден шаблон Старый");
    TPatternDocument other;
    EXPECT_EQ(Msg([&] { pm.PatternMenu().LoadPattern(kFolder + "Старый", other); }),
              "Схема настройки " + kFolder + "Старый не найдена");
    // A failed lookup must leave the query closed as well.
    EXPECT_FALSE(pm.PatternMenu().qrPattern.Active());
}

TEST_F(PatternStorage, LookupFailures) {
    // An empty name is refused before the database is touched.
    EXPECT_FALSE(pm.LoadPatternN(""));
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(pm.PatternList().Empty());

    EXPECT_NE(Msg([&] { pm.LoadPatternN("Битый"); }).find("Ошибка разбора XML : Start-end tags mismatch (строка 3"),
              std::string::npos);

    TPatternManager noDoc(&db);
    noDoc.SetFolder(kExportPatternFolder);
    EXPECT_EQ(Msg([&] { noDoc.LoadPatternN("Банк"); }), "Ошибка загрузки шаблона : Хранилище не определено");

    // The load of "Битый" above has filled this list. The refusal below relies on LoadPatternN
    // using the list as it stands instead of rebuilding it.
    pm.PatternList()[0].Visible = false;
    EXPECT_EQ(Msg([&] { pm.LoadPatternN("Банк"); }), "Ошибка загрузки шаблона : Шаблон не активен : Банк");
    EXPECT_EQ(Msg([&] { pm.LoadPatternI(99); }), "List index out of bounds (99)");
}

TEST(PatternNames, FolderTrimmingAndUninitialisedNames) {
    glAppPrintRoot = "Office";
    TPatternManager pm(nullptr);
    struct Case {
        const char* folder;
        const char* full;
    } cases[] = {
        {"Экспорт в БП", "Office\\Экспорт в БП\\"},
        {"\\\\Экспорт в БП\\", "Office\\Экспорт в БП\\"},
        {"Отчёты\\Банк", "Office\\Отчёты\\Банк\\"},
    };
    for (const auto& c : cases) {
        pm.SetFolder(c.folder);
        EXPECT_EQ(pm.FullFolder(), c.full) << c.folder;
    }
    EXPECT_EQ(RootFolder(), "Office\\");
    EXPECT_EQ(GetFullFolder("Банк"), "Office\\Банк\\");

    // Nothing is left once the separators are trimmed, so the folder counts as not set.
    pm.SetFolder("\\\\");
    EXPECT_EQ(Msg([&] { pm.FullFolder(); }), "Не инициализировано свойство TFileMenu.Folder");
    glAppPrintRoot.clear();
    pm.SetFolder("Экспорт в БП");
    EXPECT_EQ(Msg([&] { pm.FullFolder(); }), "Не инициализирована глобальная переменная glAppPrintRoot");
    // The global outlives this test, so it is put back for whatever runs next.
    glAppPrintRoot = "Office";
}

}  // namespace
}  // namespace lgx
