// The export-support module on a host database with the fixture data:
// variable resolution over a real result set, operation parameters, goods
// properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "export_types_db.h"
#include "infra/format.h"
#include "pattern/export_types.h"

namespace lgx {
namespace {

// A fixed clock makes the current date variable give 15.03.2024 on any day the tests run.
DateTime FixedNow() { return EncodeDateTime(2024, 3, 15, 10, 30, 0, 0); }

class ExportTypesTest : public test::FixtureDbTest {
protected:
    void SetUp() override {
        FixtureDbTest::SetUp();
        // The module is built on an open connection, and the organisation's values can be read
        // from it straight afterwards.
        AttachAdmin();
        et = std::make_unique<TdmExportTypes>(&admin);
        et->Engine().SetClock(FixedNow);
    }
    void TearDown() override {
        // The module holds a plain pointer to the query and both use the admin connection, so they
        // go in this order, before the base class closes it.
        et.reset();
        qr.reset();
        FixtureDbTest::TearDown();
    }
    TIBCQueryEx& Open(const std::string& sql) {
        // The assignment destroys the previous query, to which the module may still point, so
        // SetQrData has to follow before anything is evaluated.
        qr = std::make_unique<TIBCQueryEx>(&admin, "qrData");
        qr->SetSQL(sql);
        qr->Open();
        et->SetQrData(qr.get());
        return *qr;
    }
    std::string Eval(const std::string& e) { return et->ParseExpression(e); }

    std::unique_ptr<TdmExportTypes> et;
    std::unique_ptr<TIBCQueryEx> qr;
};

// Two rows in a fixed order. The amounts are written into the query, so they do not depend on the
// document data: 900001 gives 54.55 and 400, 900002 gives 10.91 and 80. REF_ID is Null in both
// rows, to tell an empty column from an absent one.
const char* kDocsSQL =
    "select d.DOC_ID, d.DOCNO, d.DOCDATE, d.INVOICE_DATE, cast(10 as integer) as NDS, "
    "cast(iif(d.DOC_ID = 900001, 54.55, 10.91) as numeric(15,2)) as NDSSUM10, "
    "cast(iif(d.DOC_ID = 900001, 400, 80) as numeric(15,2)) as SSUM, cast(null as integer) as REF_ID "
    "from DOCS d where d.DOC_ID in (900001, 900002) order by d.DOC_ID";

TEST_F(ExportTypesTest, VariableListFromTheThreeTablesWithTheOrganisation) {
    // The list is the three tables end to end: globals from 0, record variables from 31, operation
    // parameters from 322. PVALUE holds a default in the first part, a column name in the second
    // and nothing in the third.
    ASSERT_EQ(et->qrParams.size(), 31u + 291u + 58u);
    EXPECT_EQ(et->qrParams[0].PNAME, "ТоварыНДС0");
    EXPECT_EQ(et->qrParams[6].PVALUE, "товары (НДС 10%)");
    EXPECT_EQ(et->qrParams[31].PNAME, "ОбъектИД");
    EXPECT_EQ(et->qrParams[31].PVALUE, "OBJ_ID");
    EXPECT_EQ(et->qrParams[31 + 291].PNAME, "ОперацияСуммаНДС20");
    EXPECT_EQ(et->qrParams[31 + 291].PVALUE, "");
    // The organisation's data has taken the place of the column name here, while the document
    // number below still maps to its column.
    EXPECT_EQ(et->FParams().at("ИНН"), "7701234567");
    EXPECT_EQ(et->FParams().at("ОКУД"), "0315001");
    EXPECT_EQ(et->FParams().at("КодПредприятия"), "1");
    EXPECT_EQ(et->FParams().at("ДокНом"), "DocNO");
    EXPECT_EQ(et->OrgInterval(), 10);
    EXPECT_TRUE(et->OrgMonthAlign());
}

TEST_F(ExportTypesTest, ResolvesColumnsDefaultsOrganisationAndFieldNames) {
    TIBCQueryEx& q = Open(kDocsSQL);
    // A variable whose column is absent gives the column's name, so the shift number reads
    // "SMENNO"; a column that is present but Null gives empty text. The "0" binding gives zero.
    // Column names match without regard to case, as DocNO finds DOCNO. Text after %D is the date
    // format, and text outside brackets is copied as it stands.
    struct Case {
        const char* expr;
        const char* first;
        const char* second;
    } cases[] = {
        {"[ДокНом]", "П-1", "1"},  // binding DocNO, column DOCNO
        {"[ДатаДок%Ddd.mm.yyyy]", "01.03.2024", "02.03.2024"},
        {"[ДатаПост%Ddd.mm.yyyy]", "29.02.2024", ""},  // Null date
        {"[НДС10]", "54,55", "10,91"},
        {"[НДС0]", "0", "0"},
        {"[СтавкаНДС]", "10", "10"},
        {"[ТоварыНДС10Наименование]", "товары (НДС 10%)", "товары (НДС 10%)"},
        {"[Поставщики]", "", ""},
        {"[ИНН]", "7701234567", "7701234567"},
        {"[НаименованиеПредприятия]", "ООО \"Аптечная сеть Велтарика\"", "ООО \"Аптечная сеть Велтарика\""},
        {"[НомерСмены]", "SMENNO", "SMENNO"},
        {"[ВозврИДПост]", "", ""},  // Null column
        {"[ОперацияСумма]", "", ""},
        {"[НомерЗаписи]", "1", "2"},
        {"[ТекущаяДата%Ddd.mm.yyyy]", "15.03.2024", "15.03.2024"},
        {"№[ДокНом] на [ПоЗакупке]", "№П-1 на 400", "№1 на 80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), c.first) << c.expr;
    // The module is not told about the move, so the second pass shows that values are read from
    // the current row and not kept from the first.
    q.Next();
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), c.second) << c.expr;
}

TEST_F(ExportTypesTest, DetailDictionariesInTheirOrderAfterTheResultSet) {
    Open(kDocsSQL);
    // nullptr leaves a dictionary without the key. Each row adds a source that outranks the
    // earlier ones, giving the order document, invoice, category, line; with none set, the column
    // name is the answer.
    struct Case {
        const char* doc;
        const char* invoice;
        const char* category;
        const char* line;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "SMENNO"},
        {nullptr, nullptr, nullptr, "строка", "строка"},
        {nullptr, nullptr, "категория", "строка", "категория"},
        {nullptr, "накладная", "категория", "строка", "накладная"},
        {"документ", "накладная", "категория", "строка", "документ"},
    };
    for (const auto& c : cases) {
        et->DocVars.clear();
        et->InvoiceVars.clear();
        et->CategoryVars.clear();
        et->LineVars.clear();
        // Dictionaries are keyed by the column name, not by the Russian variable name used in the
        // expression.
        if (c.doc) et->DocVars["SMENNO"] = c.doc;
        if (c.invoice) et->InvoiceVars["SMENNO"] = c.invoice;
        if (c.category) et->CategoryVars["SMENNO"] = c.category;
        if (c.line) et->LineVars["SMENNO"] = c.line;
        EXPECT_EQ(Eval("[НомерСмены]"), c.expected);
    }
    // The result set's column comes first; dictionary keys are exact.
    for (TStrDict* d : {&et->DocVars, &et->InvoiceVars, &et->CategoryVars, &et->LineVars}) d->clear();
    et->DocVars["DOCNO"] = "из словаря";
    // The lower-case key is not found, although result set columns match in any case.
    et->DocVars["smenno"] = "другой регистр";
    EXPECT_EQ(Eval("[ДокНом]"), "П-1");
    EXPECT_EQ(Eval("[НомерСмены]"), "SMENNO");
}

TEST_F(ExportTypesTest, AssignedValuesYieldToColumnsAndDetails) {
    // Assigned before a query exists, the value must survive SetQrData. The steps below raise the
    // precedence one at a time: assigned value, then document dictionary, then a real B_DATE
    // column.
    et->SetParserVar("НачальнаяДата", Value(EncodeDate(2024, 3, 1)));
    Open("select DOCNO from DOCS where DOC_ID = 900001");
    EXPECT_EQ(Eval("[НачальнаяДата%Ddd.mm.yyyy]"), "01.03.2024");
    et->DocVars["B_DATE"] = "из документа";
    EXPECT_EQ(Eval("[НачальнаяДата]"), "из документа");
    Open("select cast('2024-02-01' as date) as B_DATE from rdb$database");
    EXPECT_EQ(Eval("[НачальнаяДата%Ddd.mm.yyyy]"), "01.02.2024");
}

TEST_F(ExportTypesTest, ColumnNamedLikeTheOrganisationValueWins) {
    // The organisation's number stands where a column name would, so a column with exactly that
    // name is found and used first.
    Open("select 'из набора' as \"7701234567\" from rdb$database");
    EXPECT_EQ(Eval("[ИНН]"), "из набора");
    // The VAT rate is an exception: without an NDS column it gives a message and not the column
    // name.
    EXPECT_EQ(Eval("[СтавкаНДС]"), "Ставка НДС не определена");
}

TEST_F(ExportTypesTest, BindingsFollowAnotherResultSetAndAReopenedOne) {
    TIBCQueryEx& q = Open(kDocsSQL);
    EXPECT_EQ(Eval("[ДокНом]/[ПоЗакупке]"), "П-1/400");
    TIBCQueryEx other(&admin, "qrOther");
    other.SetSQL("select 'x' as PAD, 'Другой' as DOCNO from rdb$database");
    other.Open();
    et->SetQrData(&other);
    // The second query has no SSUM, so its name appears; a value left from the first query would
    // show 400.
    EXPECT_EQ(Eval("[ДокНом]/[ПоЗакупке]"), "Другой/SSUM");
    et->SetQrData(&q);
    EXPECT_EQ(Eval("[ДокНом]"), "П-1");
    // The same query reopened with other columns, without telling the module.
    q.Close();
    // DOCNO moves from the second column to the third and SSUM from the seventh to the first. A
    // column position remembered from the old statement would read 'Z' as the document number.
    q.SetSQL("select cast(7 as numeric(15,2)) as SSUM, 'Z' as A, 'Новый' as DOCNO from rdb$database");
    q.Open();
    EXPECT_EQ(Eval("[ДокНом]/[ПоЗакупке]"), "Новый/7");
    // Without a result set the bindings fall back to their names and the record number is 0. It
    // also leaves the module with no pointer to the local query, which ends with this test.
    et->SetQrData(nullptr);
    EXPECT_EQ(Eval("[ДокНом]/[НомерЗаписи]"), "DocNO/0");
}

TEST_F(ExportTypesTest, OperationParameters) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<Объект><Содержание>Поступление товара</Содержание><Заголовок>Приход</Заголовок>"
        "<Операция ИдОперации='OP1' ДокументИтогиИд='TOT1' Сумма='[ПоЗакупке]' Свободный30='c30' Свободный31='c31'/>"
        "<Операция ИдОперации='OP2' ДокументИтогиИд=''/></Объект>"));
    pugi::xml_node op1 = doc.first_child().child("Операция");
    pugi::xml_node op2 = op1.next_sibling("Операция");
    // With the total flag, a parameter that is exactly the operation id takes the totals id, TOT1.
    // If that is empty the ordinary id is used, OP2, and one trailing space is enough to switch
    // the replacement off. An absent attribute gives empty text. Names are case-sensitive, and
    // unknown ones stay in brackets for the expression parser. An empty node leaves the whole text
    // alone.
    struct Case {
        pugi::xml_node node;
        const char* param;
        bool total;
        const char* expected;
    } cases[] = {
        {pugi::xml_node(), "[ОперацияИД] [ОперацияСумма]", false, "[ОперацияИД] [ОперацияСумма]"},
        {op1, "[ОперацияИД]", true, "TOT1"},
        {op2, "[ОперацияИД]", true, "OP2"},
        {op1, "[ОперацияИД] ", true, "OP1 "},
        {op1, "[ОперацияИД]", false, "OP1"},
        {op2, "[ОперацияСумма]", false, ""},
        {op1, "[ОперацияСумма]+[ОперацияСумма]", false, "[ПоЗакупке]+[ПоЗакупке]"},
        {op1, "[ТипДвиженияСодержание]: [ТипДвиженияЗаголовок]", false, "Поступление товара: Приход"},
        {op1, "[ОперацияСвободный30];[ОперацияСвободный31];[ОперацияСвободный40]", false, "c30;c31;"},
        {op1, "[операцияИД][ОперацияИд]", false, "[операцияИД][ОперацияИд]"},
        {op1, "[ДокНом]", true, "[ДокНом]"},
    };
    for (const auto& c : cases) EXPECT_EQ(et->ConvertOperParam(c.node, c.param, c.total), c.expected) << c.param;

    Open(kDocsSQL);
    // The two stages in sequence: the attribute puts [ПоЗакупке] into the text, and evaluation
    // then replaces it with 400 from the first row. The other order would have no column name to
    // resolve.
    EXPECT_EQ(Eval(et->ConvertOperParam(op1, "Сумма [ОперацияСумма]", false)), "Сумма 400");
}

TEST_F(ExportTypesTest, OperationCodeOfAnExportObject) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<a><Объект DOCTYPE='40' PAYMENTSSTR='1,2'/><Объект DOCTYPE='40' PAYMENTSSTR='12'/></a>"));
    pugi::xml_node a = doc.first_child().first_child(), b = a.next_sibling();
    // The payment list "1,2" gives 99, while "12" gives 98, so the separator counts.
    EXPECT_EQ(TdmExportTypes::GetOperId(a), 99);
    // The call also writes the code into the node, so it changes the document it is given.
    EXPECT_STREQ(a.attribute("КодОперацииВК").value(), "99");
    EXPECT_EQ(TdmExportTypes::GetOperId(b), 98);
    // An empty node gives -999 and no exception.
    EXPECT_EQ(TdmExportTypes::GetOperId(pugi::xml_node()), -999);
}

TEST_F(ExportTypesTest, GoodsPropertiesByTypeAndThroughAnExpression) {
    // PROPTYPE decides where the value is found: type 1 needs just the row in MEDPROPS, type 2
    // reads VAL_NUM, type 3 VAL_STR and type 4 VAL_DATE.
    Exec("insert into PROPS (PROP_ID, PROP_NAME, PROPTYPE) values (1, 'Рецептурный', 1)");
    Exec("insert into PROPS (PROP_ID, PROP_NAME, PROPTYPE) values (2, 'Количество в упаковке', 2)");
    Exec("insert into PROPS (PROP_ID, PROP_NAME, PROPTYPE) values (3, 'Форма выпуска', 3)");
    Exec("insert into PROPS (PROP_ID, PROP_NAME, PROPTYPE) values (4, 'Дата регистрации', 4)");
    Exec("insert into MEDPROPS (MED_ID, PROP_ID) values (90001, 1)");
    Exec("insert into MEDPROPS (MED_ID, PROP_ID, VAL_NUM) values (90001, 2, 12.5)");
    Exec("insert into MEDPROPS (MED_ID, PROP_ID, VAL_STR) values (90001, 3, 'драже')");
    Exec("insert into MEDPROPS (MED_ID, PROP_ID, VAL_DATE) values (90001, 4, '2020-06-15')");
    // Index 0 is the text for no and index 1 for yes; it is set before the first property is read.
    et->BoolStr = {"Нет", "Да"};
    // The number comes out as "12.5000", with a dot and four places, unlike the comma text of
    // ValueToStr. Goods without the property give empty text even for the yes/no type, not "Нет",
    // and so does an unknown property id.
    struct Case {
        int64_t med, prop;
        const char* expected;
    } cases[] = {
        {90001, 1, "Да"}, {90001, 2, "12.5000"}, {90001, 3, "драже"}, {90001, 4, "15.06.2020"},
        {90002, 1, ""},   {90002, 3, ""},        {90001, 99, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(et->GetPropVal(c.med, c.prop), c.expected) << c.med << "/" << c.prop;

    Open("select MED_ID from MEDICINE where MED_ID in (90001, 90002) order by MED_ID");
    // The first argument is a variable bound to MED_ID, so the property follows the current row:
    // after Next it is asked for 90002, which has none.
    EXPECT_EQ(Eval("[GetPropVal(ТоварКод, 3)]|[GetPropVal(ТоварКод, 4)]"), "драже|15.06.2020");
    qr->Next();
    EXPECT_EQ(Eval("[GetPropVal(ТоварКод, 3)]|"), "|");
}

TEST_F(ExportTypesTest, DatabaseErrorOfAPropertyStopsTheExpression) {
    // The table is dropped in this test's own copy of the database, so no other test is affected.
    Exec("drop table MEDPROPS");
    Open("select 90001 as MED_ID from rdb$database");
    try {
        Eval("[GetPropVal(ТоварКод, 4)]");
        FAIL() << "evaluated without the table";
    } catch (const EExpressionError& e) {
        // The database error must arrive as an expression error with this prefix, and not pass as
        // an empty property value.
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка!. Разбор выражения ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace lgx
