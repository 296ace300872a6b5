// TdmBuhDunmar (code 9) exported by the program from the generated host
// database and read back by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

class BuhDunmarTest : public CustomerRunTest {};

const char* kCodes = "<КодАптеки>12</КодАптеки><КодУчётный>7</КодУчётный>";

TEST_F(BuhDunmarTest, WritesSumsPerDocumentDayAndClientWithThePharmacyCodes) {
    const std::string status = Export(9, "900", kCodes, "01.03.2024", "10.03.2024");
    const std::string file = out() + "Dunmar.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp1251");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);  // dBase IV without memo writes 0x03 as well
    EXPECT_EQ(t.fields.front(), "DISTRIBID:N:9:0");
    EXPECT_EQ(t.fields.size(), 15u);
    ASSERT_FALSE(t.rows.empty());
    for (const auto& r : t.rows) {
        EXPECT_EQ(r.at("UZEL_ID"), "12");
        EXPECT_EQ(r.at("ID"), "7");
    }
    // The receipt 900001 of 01.03: 400 + 40 + 500 + 100 purchase with VAT.
    auto receipts = t.Where("TYPE", "1");
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].at("DISTRIBID"), "9001");
    EXPECT_EQ(receipts[0].at("DISTRIB"), "ООО \"Фармпоставка\"");
    EXPECT_EQ(receipts[0].at("NDOC"), "П-1");
    EXPECT_EQ(receipts[0].at("DOC_DATE"), "2024-03-01");
    EXPECT_EQ(receipts[0].at("INV_DATE"), "2024-02-29");
    EXPECT_EQ(receipts[0].at("SUM_ZAK"), "1040");
    EXPECT_EQ(receipts[0].at("SUM_NDS"), "140");
    EXPECT_EQ(receipts[0].at("SUM_ROZN"), "1350");
    // Cash sales of 02.03 on register 900: 120 sold, 60 sold and annulled.
    auto cash = t.Where("TYPE", "40");
    ASSERT_FALSE(cash.empty());
    EXPECT_EQ(cash[0].at("DOC_DATE"), "2024-03-02");
    EXPECT_EQ(cash[0].at("NKKM"), "900");
    EXPECT_EQ(cash[0].at("SUM_ROZN"), "120");
    // Card sales of 02.03: 150 with a discount of 15.
    auto card = t.Where("TYPE", "41");
    ASSERT_FALSE(card.empty());
    EXPECT_EQ(card[0].at("SUM_ROZN"), "150");
    EXPECT_EQ(card[0].at("SUM_SK"), "15");
    // Sorted by TYPE, then date.
    for (size_t i = 1; i < t.rows.size(); ++i)
        EXPECT_LE(std::stoi(t.rows[i - 1].at("TYPE")), std::stoi(t.rows[i].at("TYPE")));
}

}  // namespace
}  // namespace lgx::test
