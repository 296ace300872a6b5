// TdmBuhVornel (code 11): one record per goods line named by today's date; a
// transfer needs its other side, checked after the record is posted.
#include <gtest/gtest.h>

#include "customers/customer_run.h"
#include "infra/clock.h"
#include "infra/format.h"

namespace lgx::test {
namespace {

class BuhVornelTest : public CustomerRunTest {
protected:
    // Today's file name, taken before and after the run (a run across midnight).
    std::string TodaysFile(const std::string& before) const {
        const std::string after = FormatDateTime("yyyymmdd", Today()) + ".dbf";
        return fs::exists(out() + before) ? out() + before : out() + after;
    }
};

TEST_F(BuhVornelTest, WritesEveryLineWithTheOperationAndTheOtherSideOfTransfers) {
    const std::string name = FormatDateTime("yyyymmdd", Today()) + ".dbf";
    const std::string status = Export(11, "900,901", "", "01.03.2024", "10.03.2024");
    const std::string file = TodaysFile(name);
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp1251");
    ASSERT_TRUE(t.error.empty()) << t.error;
    std::vector<std::string> ops;
    for (const auto& r : t.rows) ops.push_back(r.at("P001") + " " + r.at("P011"));
    EXPECT_EQ(ops, (std::vector<std::string>{
                       "П-1 Поступление", "П-1 Поступление", "1 РозничнаяПродажа", "2 РозничнаяПродажа",
                       "3 РозничнаяПродажа", "3 РозничнаяПродажа", "1 ВозвратОтПокупателя", "И-1 Инвентаризация",
                       "И-1 Инвентаризация", "1 РозничнаяПродажа", "ПР-1 ПеремещениеТиУПриход",
                       "ПР-1 ПеремещениеТиУРасход",
                       "1 РозничнаяПродажа", "1 РозничнаяПродажа", "ПЦ-1 ПереоценкаПриход", "ПЦ-1 ПереоценкаРасход"}))
        << "the write-off 301 and the advance 40/47 are left out";
    ExpectFields(t.rows[0],
                 {{"P002", "2024-03-01"}, {"P003", "ООО \"Фармпоставка\""}, {"P004", "7701000001"},
                  {"P005", "Аптека Эталон"}, {"P006", "A900"}, {"P008", "90001"}, {"P009", "АО \"Эталонфарм\""},
                  {"P010", "уп"}, {"P012", "40"}, {"P013", "10"}, {"P014", "400"}, {"P015", "40"}, {"P016", "600"},
                  {"P017", "None"}, {"P019", "10"}, {"P020", "СФ-101"}, {"P021", "2024-02-29"}, {"P022", "S-0101"},
                  {"P023", "2026-12-31"}, {"P024", "2023-12-01"}, {"P025", "Эталонный приход"}},
                 "receipt line");
    // Inventory: one short of 990001, one over of 990002.
    ExpectFields(t.rows[7], {{"P013", "-1"}, {"P014", "-40"}, {"P016", "-60"}}, "shortage");
    ExpectFields(t.rows[8], {{"P013", "1"}, {"P014", "100"}, {"P016", "150"}}, "surplus");
    // Both sides of the transfer name the other's retail sum.
    EXPECT_EQ(t.Where("P011", "ПеремещениеТиУПриход").at(0).at("P017"), "150");
    EXPECT_EQ(t.Where("P011", "ПеремещениеТиУРасход").at(0).at("P017"), "150");
}

TEST_F(BuhVornelTest, TransferWithoutItsOtherSideStopsAfterItsRecord) {
    const std::string name = FormatDateTime("yyyymmdd", Today()) + ".dbf";
    EXPECT_EQ(Export(11, "902"),
              "Данные не выгружены : Ошибка :Не найден документ \"Переброска\" для документа \"Поступление\" №ПР-9")
        << LogText();
    EXPECT_TRUE(Files(out()).empty());
    // Receipts 900100 and 900101, then the transfer's record that failed the check.
    const DbfRead t = ReadDbf(TempFolder() + name, "cp1251");
    ASSERT_TRUE(t.error.empty()) << t.error;
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[2].at("P001"), "ПР-9");
}

}  // namespace
}  // namespace lgx::test
