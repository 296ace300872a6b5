// TdmBuhOlvan (code 6): receipts and transfers per document with sums by the
// rates 0, 10, 18 and 20; a receipt needs the supplier's INN.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

class BuhOlvanTest : public CustomerRunTest {};

TEST_F(BuhOlvanTest, WritesReceiptsAndBothSidesOfATransfer) {
    const std::string status = Export(6, "900,901", "", "01.03.2024", "10.03.2024");
    const std::string file = out() + "01032024-10032024.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp1251");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.fields[9], "SUMP20:N:12:2");
    ASSERT_EQ(t.rows.size(), 3u);
    ExpectFields(t.rows[0],
                 {{"TYPE", "1"}, {"NTYPE", "Приход от поставщика"}, {"NDOC", "П-1"}, {"DDOC", "2024-03-01"},
                  {"CONTR", "ООО \"Фармпоставка\""}, {"INN", "7701000001"}, {"SUMP0", "0"}, {"SUMP10", "440"},
                  {"SUMP18", "0"}, {"SUMP20", "600"}, {"SUMR10", "600"}, {"SUMR20", "750"}, {"NDSP10", "40"},
                  {"NDSP20", "100"}, {"SKLAD", "Аптека Эталон"}, {"SKLAD1", ""}, {"INDATE", "2024-02-29"},
                  {"INNUM", "СФ-101"}, {"FACNUM", "Ф-101"}},
                 "receipt");
    // Both sides of the transfer 900012 / 900011 of 07.03, by type.
    ExpectFields(t.rows[1],
                 {{"TYPE", "3"}, {"NDOC", "ПР-1"}, {"SUMP20", "120"}, {"SUMR20", "150"}, {"SKLAD", "Склад Эталон"},
                  {"SKLAD1", "Аптека Эталон"}, {"SKLAD2", "Склад Эталон"}},
                 "transfer in");
    ExpectFields(t.rows[2],
                 {{"TYPE", "13"}, {"SUMP20", "120"}, {"SKLAD", "Аптека Эталон"}, {"SKLAD1", "Аптека Эталон"},
                  {"SKLAD2", "Склад Эталон"}},
                 "transfer out");
}

TEST_F(BuhOlvanTest, NamesTheWholeMonthAndStopsAtAReceiptWithoutInn) {
    // March of department 902: its first receipt's supplier has no INN.
    EXPECT_EQ(Export(6, "902"), "Данные не выгружены : Ошибка :не указан ИНН контрагента ООО \"Безинн\"") << LogText();
    EXPECT_TRUE(Files(out()).empty());
    EXPECT_TRUE(fs::exists(TempFolder() + "01032024-31032024.dbf"));
}

}  // namespace
}  // namespace lgx::test
