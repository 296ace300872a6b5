// Reference checks over a result opened from literal rows, and the unit check
// on the goods table of a host database copy.
#include "selection/reference_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "selection/host_db.h"

namespace lgx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The texts go through Lit, but depId is pasted into the statement as it stands, so it may be "5",
// "0" or "null".
struct Row {
    int docType;
    const char* partnerCode;  // null: NULL
    const char* partnerName;
    const char* partnerInn;
    const char* depId;  // SQL literal
    const char* depCode;
    const char* depName;
};

// Null becomes SQL null and "" becomes '', which keeps a missing code apart from an empty one.
// Quotes are not doubled, so a row text must not contain an apostrophe.
std::string Lit(const char* s) { return s ? "'" + std::string(s) + "'" : "null"; }

class ReferenceChecksTest : public HostDb {
protected:
    // Builds one select per row over rdb$database, which holds a single record, and joins them
    // with "union all" so that repeated rows survive. The casts give every column one type in all
    // branches, null literals included. At least one row is needed, since an empty vector leaves
    // the statement empty.
    void OpenRows(const std::vector<Row>& rows) {
        std::string sql;
        for (const Row& r : rows) {
            if (!sql.empty()) sql += " union all ";
            sql += "select cast(" + std::to_string(r.docType) + " as smallint) as DOCTYPE, cast(" + Lit(r.partnerCode) +
                   " as varchar(20)) as PARTNER_CODE, cast(" + Lit(r.partnerName) +
                   " as varchar(60)) as PARTNER_NAME, cast(" + Lit(r.partnerInn) +
                   " as varchar(20)) as PARTNER_INN, cast(" + r.depId + " as integer) as DEP_ID, cast(" +
                   Lit(r.depCode) + " as varchar(20)) as DEP_CODE, cast(" + Lit(r.depName) +
                   " as varchar(60)) as DEP_NAME from rdb$database";
        }
        qrData.SetSQL(sql);
        qrData.Open();
    }
    // Runs the link check on the pattern text; the error text or "".
    std::string Link(const std::string& text) {
        log.clear();
        checks.SetPatternText("<ОбъектыВыгрузки><Объект Текст=\"" + text + "\"/></ОбъектыВыгрузки>");
        // Starting from the last row gives the RecNo checks below their meaning: with several
        // rows, position 1 shows that the check moved the cursor back, whether it passed or threw.
        qrData.Last();
        try {
            checks.ControlDicLink(qrData);
        } catch (const std::exception& e) {
            EXPECT_EQ(qrData.RecNo(), 1);
            return e.what();
        }
        EXPECT_EQ(qrData.RecNo(), 1);
        return "";
    }

    TIBCQueryEx qrData{&db, "qrData"};
    TReferenceChecks checks{&db, &trRead};
    std::vector<std::string> log;
    void SetUp() override {
        HostDb::SetUp();
        // Messages are appended in call order, so the tests can compare the log as a sequence.
        // Link clears it before each run.
        checks.SetLogCallback([this](const std::string& s) { log.push_back(s); });
    }
};

const std::string kFail = "Проверка привязок справочников. Есть Ошибки : см. лог";

TEST_F(ReferenceChecksTest, RepeatedSupplierGivesOneFindingAndFindingsAreSorted) {
    // Ten equal rows with an empty code must collapse into one finding. Of the rows added later,
    // the NULL code counts as not linked, just like the empty one, and the supplier with code "П1"
    // gives no finding.
    std::vector<Row> rows(10, Row{1, "", "ООО Бета", "1", "5", "D5", "Аптека 5"});
    rows.push_back({11, nullptr, "ООО Альфа", "1", "5", "D5", "Аптека 5"});
    rows.push_back({1, "П1", "ООО Гамма", "1", "5", "D5", "Аптека 5"});
    rows.push_back({1, "", "ооо бета", "1", "5", "D5", "Аптека 5"});  // same text in another case
    OpenRows(rows);
    EXPECT_EQ(Link("[КонтрПоставщикКод]"), kFail);
    // "ООО Альфа" comes first although its row follows ten others, and "ооо бета" adds no line of
    // its own.
    EXPECT_THAT(log, ElementsAre("   Проверка привязок справочников ...", "Не привязан поставщик : ООО Альфа",
                                 "Не привязан поставщик : ООО Бета"));
}

TEST_F(ReferenceChecksTest, FindingsByDocumentKindAndPatternVariables) {
    // Types 1, 3, 13 and 16 feed the supplier, source department, receiving department and
    // wholesale client findings. The two type 40 rows lack both codes and still stay silent under
    // all the variables below; their DEP_ID of 0 or null keeps them out of the department finding.
    OpenRows({
        {1, "П1", "Поставщик без ИНН", "", "5", "D5", "Аптека 5"},
        {3, "", "Склад", "", "5", "D5", "Аптека 5"},
        {13, nullptr, "Аптека 2", "", "5", "D5", "Аптека 5"},
        {16, "", "Оптовик", "", "6", "", "Аптека 6"},
        {40, "", "Покупатель", "", "0", "", "Нулевой отдел"},
        {40, "", "Покупатель", "", "null", "", "Пустой отдел"},
    });
    struct Case {
        std::string vars;
        std::vector<std::string> findings;  // empty: the check passes
    };
    const Case cases[] = {
        {"[ДокНом]", {}},
        {"[КонтрПоставщикКод]", {}},
        {"[КонтрПоставщикИНН]", {"Не указан ИНН поставщика : Поставщик без ИНН"}},
        // "ОтделКод" inside "КонтрОтделКод" checks the departments of the rows too
        {"[КонтрОтделКод]",
         {"Не привязан отдел : Аптека 6", "Не привязан отдел источник : Склад", "Не привязан отдел приёмник : Аптека 2"}},
        {"[ОтделКод]", {"Не привязан отдел : Аптека 6"}},
        {"[КонтрОптКлиентКод]", {"Не привязан оптовый клиент : Оптовик"}},
    };
    for (const Case& c : cases) {
        const std::string err = Link(c.vars);
        // Without a reference variable in the pattern the check logs this one message, with
        // neither the heading nor the closing line.
        if (c.vars == "[ДокНом]") {
            EXPECT_EQ(err, "");
            EXPECT_THAT(log, ElementsAre("Не требуется проверка привязок справочников"));
        } else if (c.findings.empty()) {
            EXPECT_EQ(err, "") << c.vars;
            EXPECT_THAT(log, ElementsAre("   Проверка привязок справочников ...", "   Выполнено")) << c.vars;
        } else {
            EXPECT_EQ(err, kFail) << c.vars;
            std::vector<std::string> expected{"   Проверка привязок справочников ..."};
            expected.insert(expected.end(), c.findings.begin(), c.findings.end());
            EXPECT_THAT(log, ElementsAreArray(expected)) << c.vars;
        }
    }
}

TEST_F(ReferenceChecksTest, MissingColumnIsReportedWithThePrefix) {
    qrData.SetSQL("select 1 as DOCTYPE from rdb$database");
    qrData.Open();
    EXPECT_THAT(Link("[ОтделКод]"), ::testing::StartsWith("Проверка привязок справочников. Есть Ошибки : "));
}

TEST_F(ReferenceChecksTest, PatternTextTakesTheOutputParametersOnlyForDbf) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<R><ОбъектыВыгрузки><Объект Имя=\"Приход\"/></ОбъектыВыгрузки>"
                                "<ПараметрыВыгрузки><Поле Имя=\"UNIT\" Значение=\"[ЕдИзм]\"/></ПараметрыВыгрузки></R>"));
    auto obj = doc.child("R").child("ОбъектыВыгрузки"), par = doc.child("R").child("ПараметрыВыгрузки");
    EXPECT_EQ(ReferenceCheckText(obj, par, 3), "<ОбъектыВыгрузки><Объект Имя=\"Приход\"/></ОбъектыВыгрузки>");
    EXPECT_EQ(ReferenceCheckText(obj, par, kOutFormatDbf),
              "<ОбъектыВыгрузки><Объект Имя=\"Приход\"/></ОбъектыВыгрузки> "
              "<ПараметрыВыгрузки><Поле Имя=\"UNIT\" Значение=\"[ЕдИзм]\"/></ПараметрыВыгрузки>");

    // Goods of the whole table: two without a unit; a group and the root entry are not counted.
    TDbTransaction trSetup{&db, TIsolation::Snapshot};
    TIBCQueryEx q(&db, "qrSetup");
    q.SetTransaction(&trSetup);
    // The first statement gives every existing entry a unit, so the count below depends on the
    // inserted rows alone: 990101 and 990102 count, while 990103 is a group and -7 is the root.
    for (const char* sql : {"update MEDICINE set UNIT_ID = 900 where UNIT_ID is null",
                            "insert into MEDICINE (MED_ID, MED_NAME, ISGROUP) values (990101, 'Без единицы 1', 0)",
                            "insert into MEDICINE (MED_ID, MED_NAME, ISGROUP) values (990102, 'Без единицы 2', 0)",
                            "insert into MEDICINE (MED_ID, MED_NAME, ISGROUP) values (990103, 'Группа', 1)",
                            "insert into MEDICINE (MED_ID, MED_NAME, ISGROUP) values (-7, 'Корень', 0)"}) {
        q.SetSQL(sql);
        q.ExecSQL();
    }

    // Format 3 leaves the output parameters out of the searched text, so "[ЕдИзм]" is not found
    // and the goods without a unit go unreported.
    checks.SetPattern(obj, par, 3);
    checks.ControlDic();
    EXPECT_THAT(log, ElementsAre("Не требуется проверка справочников"));

    log.clear();
    checks.SetPattern(obj, par, kOutFormatDbf);
    checks.ControlDic();
    EXPECT_THAT(log, ElementsAre("Внимание! Не указаны единицы измерения у товаров : 2. Данные могут быть некорректны."));
    EXPECT_FALSE(checks.qrTestMedUnit.Active());

    log.clear();
    // Only the group still lacks a unit after this, and with a count of zero the check logs
    // nothing at all.
    q.SetSQL("update MEDICINE set UNIT_ID = 900 where UNIT_ID is null and ISGROUP = 0");
    q.ExecSQL();
    checks.ControlDic();
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace lgx::testing
