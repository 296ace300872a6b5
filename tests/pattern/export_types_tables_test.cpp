/*
 * Pins the rows of the export parameter tables by index, so a row that is inserted, removed or
 * moved shows up as a mismatch further down. The global parameters come first with their defaults,
 * then the record variables with the column each is bound to, then the operation parameters and
 * the sum list. The tables are only read, so the tests share no changing state and may run in any
 * order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pattern/export_types_tables.h"

namespace lgx {
namespace {

TEST(ExportTypesTables, GlobalParametersInOrderWithTheirDefaults) {
    EXPECT_EQ(aParams1c[0].id, 1);
    EXPECT_EQ(aParams1c[0].name, "ТоварыНДС0");
    // Position and id are separate things: index 3 holds id 30 and index 22 holds id 15. Defaults
    // are therefore asked for by id, not by index.
    EXPECT_EQ(aParams1c[3].id, 30);
    EXPECT_EQ(aParams1c[22].id, 15);
    EXPECT_EQ(aParams1c[22].name, "ДоговорРозн");
    // Two neighbouring rows share this name, so a name does not identify a global parameter; the
    // id does.
    EXPECT_EQ(aParams1c[21].name, "ДоговорРозн");
    EXPECT_EQ(aParams1c[30].id, 29);
    EXPECT_EQ(aParams1c[30].name, "Договоры_ДатаПогашенияОбязательства");
    std::set<int> ids;
    int withDefault = 0;
    for (const auto& p : aParams1c) {
        ids.insert(p.id);
        if (!Params1cDefault(p.id).empty()) ++withDefault;
    }
    // 31 different integers with 1 as the smallest and 31 as the largest can only be 1 to 31
    // without a gap.
    EXPECT_EQ(ids.size(), 31u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 31);
    EXPECT_EQ(withDefault, 5);
    EXPECT_EQ(Params1cDefault(19), "товары (НДС 10%)");
    EXPECT_EQ(Params1cDefault(23), "товары ВМН");
    // An id without a default gives empty text and no error.
    EXPECT_EQ(Params1cDefault(4), "");
}

TEST(ExportTypesTables, RecordVariablesAtTheirPlaces) {
    // Two variables may share one column, as rows 6 and 7 do with DocDate. Rows 59, 99 and 104
    // hold "0", a value in place of a column name.
    struct Case {
        int index;
        const char* name;
        const char* field;
    } cases[] = {
        {0, "ОбъектИД", "OBJ_ID"},
        {6, "ДатаДок", "DocDate"},
        {7, "ДокДата", "DocDate"},
        {16, "ВозврИДПост", "REF_ID"},
        {17, "КонтрПоставщикИД", "Partner_ID"},
        {37, "КонтрАптекаНаименование", "Partner_NodeName"},
        {49, "СтавкаНДС", "NDS"},
        {53, "ПоЗакупке", "SSUM"},
        {56, "ПоЗакупке18", "SSUM18"},
        {58, "НДСПоЗакупке", "SNDSSUM"},
        {59, "НДСПоЗакупке0", "0"},
        {60, "НДСПоЗакупке10", "SNDSSUM10"},
        {98, "НДС", "NDSSUM"},
        {99, "НДС0", "0"},
        {104, "НДССим0", "0"},
        {117, "ВМ20", "HELP_MATERIAL20"},
        {118, "Продажа_АВАНС", "AVANS_PAY_SUM"},
        {129, "Продажа_ЭЛЕТРОННЫМИ20", "BNAL_PAY_SUM20"},
        {130, "ТекущаяДата", "CURRENTDATE"},
        {147, "Сотрудник", "USER_NAME"},
        {150, "ИНН", "INN"},
        {167, "НомерСмены", "SMENNO"},
        {204, "ВидТовара", "KIND_NAME"},
        {205, "ТоварКолВо", "MED_FLOATQTTY"},
        {231, "ТоварСуммаНДСПоРознице_СД", "MED_NDSSUM_REF"},
        {232, "ПриходнаяНакладная_ДокИД", "INVOICE_DOCID"},
        {262, "ПриходнаяНакладная_СуммаНДСПоРознице20", "INVOICE_NDSSUM20"},
        {263, "Категория_ИД", "CAT_ID"},
        {290, "Категория_СуммаНДСПоРознице20", "CAT_NDSSUM20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Comparing name and field together catches a row whose name is right but whose binding
        // has slipped by one.
        EXPECT_EQ(aParams[c.index].name, c.name);
        EXPECT_EQ(aParams[c.index].field, c.field);
        EXPECT_FALSE(aParams[c.index].descr.empty());
    }
    EXPECT_EQ(aParams[53].descr, "Сумма по закупке");
    EXPECT_EQ(aParams[196].descr, "Признак итоговой строки по документу");
}

TEST(ExportTypesTables, RecordVariableNamesAreUniqueAndOnlyThreeRowsCarryAValue) {
    std::set<std::string_view> names;
    int values = 0;
    for (const auto& p : aParams) {
        // Unlike the global parameters, record variables are told apart by name, so a repeated one
        // would be ambiguous.
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        if (p.field == "0") ++values;
    }
    // These are the three zero-rate rows checked by index above. Another "0" row would be
    // evaluated as a constant, so the count guards against adding one by accident.
    EXPECT_EQ(values, 3);
}

TEST(ExportTypesTables, OperationParameters) {
    EXPECT_EQ(aParamsOper[0].Name, "ОперацияСуммаНДС20");
    // PName is the attribute looked up on an operation node, and Name is what a pattern writes in
    // brackets; here they differ by the prefix.
    EXPECT_EQ(aParamsOper[0].PName, "СуммаНДС20");
    EXPECT_EQ(aParamsOper[4].Name, "ОперацияСумма");
    EXPECT_EQ(aParamsOper[11].PName, "ИдОперации");
    EXPECT_EQ(aParamsOper[17].Name, "ОперацияДокументИтогиИд");
    EXPECT_EQ(aParamsOper[47].Name, "ОперацияСвободный30");
    // Free fields 30 to 40 take the eleven rows 47 to 57, one each.
    EXPECT_EQ(aParamsOper[57].Name, "ОперацияСвободный40");
    EXPECT_EQ(aParamsOper[57].PName, "Свободный40");
    EXPECT_EQ(sumParams[0], "ПоЗакупке");
    // Reading the last element through the count ties sumParamsCount to the real end of the list.
    EXPECT_EQ(sumParams[sumParamsCount - 1], "СуммаОплатыБезНалПодарочнойКартой");
    EXPECT_EQ(ExcludeFileNameChars.size(), 14u);
}

}  // namespace
}  // namespace lgx
