// TdmBuhPirsel (code 8): one record per goods line with the goods' papers.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

// Exports department 900 for 1 to 10 March 2024, reads the dbf back as cp1251 and checks it in two
// passes: the sequence of document kinds over the whole table, then chosen fields of single rows.
// The row positions used in the second pass rest on that sequence, so a document added to the
// fixture can shift them.
class BuhPirselTest : public CustomerRunTest {};

TEST_F(BuhPirselTest, WritesEveryGoodsLineWithItsPapers) {
    const std::string status = Export(8, "900", "", "01.03.2024", "10.03.2024");
    const std::string file = out() + "Ledgrix.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp1251");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    EXPECT_EQ(t.fields.size(), 47u);
    // Receipt 900001 (2 lines), sales 900002, 900003, 900004 (2), 900010, 900014 (2),
    // transfer 900011, repricing 900016; the annulled 900005 is left out.
    std::string kinds;
    // Joining one letter per row lets a single comparison check row count, order and kind
    // together; a two-line document gives its letter twice.
    for (const auto& r : t.rows) kinds += r.at("TYPE_DOC");
    EXPECT_EQ(kinds, "ППРРРРРТРРЦ");
    // The amounts depend on each other: 10 x 40 = 400, with 10% VAT 440, and 10 x 60 = 600 retail.
    // MARGIN sets retail against the price including VAT: 60 / 44 = 1.3636, hence 36.36.
    ExpectFields(t.rows[0],
                 {{"NUM_DOC", "П-1"}, {"DATE_DOC", "2024-03-01"}, {"INN_POST", "7701000001"},
                  {"NAME_POST", "ООО \"Фармпоставка\""}, {"CODE", "90001"}, {"GOOD", "Аскорбинка драже 50мг №200"},
                  {"ENTERP", "АО \"Эталонфарм\""}, {"CODEENTERP", "7703000003"}, {"COUNTRY", "Россия"},
                  {"CODECOUNTR", "643"}, {"QUANT", "10"}, {"NDS", "10"}, {"PRICE", "40"}, {"MARGIN", "36.36"},
                  {"PRICEROZ", "60"}, {"SUMMA", "400"}, {"SUMMA_NDS", "440"}, {"SUMAROZ", "600"}, {"INC_NDS", "1"},
                  {"SUMADOC", "1040"}, {"SERT", "РОСС RU.0001"}, {"SERIAL", "S-0101"}, {"DATEB", "2026-12-31"},
                  {"PV", "1"}, {"EAN13", "4600000900011"}, {"NUM_SF", "Ф-101"}, {"DATE_SF", "2024-02-29"},
                  {"NUMINDOC", "СФ-101"}, {"DATINDOC", "2024-02-29"}, {"NUM_DOG", "ДП-17/2023"},
                  {"DATE_DOG", "2023-01-10"}, {"MNN", "Аскорбиновая кислота"}, {"PRICEENTND", "38"},
                  {"NUM_PLACEN", "Аптека Эталон"}},
                 "receipt line 1");
    ExpectFields(t.rows[2], {{"QUANT", "2"}, {"SUMAROZ", "120"}, {"CASH", "1"}, {"NUM_PLACE", "00109000900"}},
                 "cash sale");
    ExpectFields(t.rows[3], {{"SUMAROZ", "150"}, {"CASH", "0"}}, "card sale");
    ExpectFields(t.rows.back(), {{"NUM_DOC", "ПЦ-1"}, {"PRICEROZ", "180"}, {"PRICEROZOL", "150"}}, "repricing");
}

}  // namespace
}  // namespace lgx::test
