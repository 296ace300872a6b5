// TdmBuhVornelta (code 14): one table per document in the working folder,
// copied to the output folder, warnings for transfers without their other side.
#include <gtest/gtest.h>

#include <regex>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

class BuhVorneltaTest : public CustomerRunTest {
protected:
    std::string WorkFolder() const { return TempFolder() + "ZRV/Ledgrix/"; }
};

TEST_F(BuhVorneltaTest, WritesOneTablePerDocumentAndShift) {
    // A stale file of an earlier run in the working folder must not travel.
    tmp_.Write("tmp/ZRV/Ledgrix/old.dbf", "stale");
    const std::string status = Export(14, "900", "", "01.03.2024", "10.03.2024");
    ASSERT_EQ(status, "Выполнено (Выгружено файлов : 8)") << LogText();
    EXPECT_NE(LogText().find("  Выгружено 8 документов.\n"), std::string::npos);
    const std::vector<std::string> files = Files(out());
    ASSERT_EQ(files.size(), 8u);
    // Every name holds the same run time; a retail shift has no date part.
    const std::regex doc("(ПП|СП|ИН|ДР|ПЦ)_(\\d{12})_(\\d{8})_(\\d+)\\.dbf"), shift("РТ_(\\d{12})_(S\\d+)\\.dbf");
    std::set<std::string> stamps, keys;
    for (const std::string& f : files) {
        std::smatch m;
        if (std::regex_match(f, m, doc)) {
            stamps.insert(m[2]);
            keys.insert(m[1].str() + " " + m[3].str() + " " + m[4].str());
        } else if (std::regex_match(f, m, shift)) {
            stamps.insert(m[1]);
            keys.insert("РТ " + m[2].str());
        } else {
            ADD_FAILURE() << f;
        }
    }
    EXPECT_EQ(stamps.size(), 1u);
    EXPECT_EQ(keys, (std::set<std::string>{"ПП 01032024 900001", "СП 04032024 900008", "ИН 05032024 900009",
                                           "ДР 07032024 900011", "ПЦ 10032024 900016", "РТ S9001", "РТ S9003",
                                           "РТ S9005"}));
    // The shift of 02.03: three sales (the annulled one left out), four lines.
    const std::string stamp = *stamps.begin();
    const DbfRead shift1 = ReadDbf(out() + "РТ_" + stamp + "_S9001.dbf", "cp1251");
    ASSERT_TRUE(shift1.error.empty()) << shift1.error;
    EXPECT_EQ(shift1.rows.size(), 4u);
    EXPECT_EQ(shift1.fields.size(), 55u);
    const DbfRead receipt = ReadDbf(out() + "ПП_" + stamp + "_01032024_900001.dbf", "cp1251");
    ASSERT_EQ(receipt.rows.size(), 2u);
    ExpectFields(receipt.rows[0],
                 {{"P001", "П-1"}, {"P002", "A900"}, {"P004", "2024-03-01"}, {"P008", "ООО \"Фармпоставка\""},
                  {"P009", "7709000900"}, {"P015", "Поступление"}, {"P017", "90001"}, {"P021", "990001"},
                  {"P028", "True"}, {"P030", "10"}, {"P031", "400"}, {"P033", "600"}, {"P036", "10"},
                  {"P042", "900001"}, {"P043", "None"}},
                 "receipt line");
    // The working folder is emptied after the copy.
    EXPECT_TRUE(Files(WorkFolder()).empty());
}

TEST_F(BuhVorneltaTest, TransferWithoutItsOtherSideIsAWarning) {
    EXPECT_EQ(Export(14, "902"), "Выполнено (Выгружено файлов : 4)") << LogText();
    EXPECT_NE(LogText().find("  Выгружено 4 документов. ВНИМАНИЕ!!! Не найден документ \"Переброска\" для документа "
                             "\"Поступление\" №ПР-9(ИД 900102)"),
              std::string::npos)
        << LogText();
}

TEST_F(BuhVorneltaTest, WarningsOfSeveralTransfersAreJoined) {
    // A second transfer of 07.03 whose receiving side is missing too.
    Exec("INSERT INTO DOCS (DOC_ID, DOCTYPE, DOCNO, DOCDATE, DEP_ID, PARTNER_ID, STATUS, CLOSEDATE) "
         "VALUES (900104, 13, 'ПР-10', '2024-03-07', 902, 903, 2, '2024-03-07 16:00:00')");
    Exec("INSERT INTO DOCITEM (DOC_ID, NUM, IID, ZNAK, QTTY, FLOATQTTY, NDS, SSUM, SNDSSUM, SALLSUM, RSUM, DISCSUM, "
         "ASUM, NDSSUM) VALUES (900104, 1, 990011, -1, -1, -1, 10, -52.00, -5.20, -57.2000, -82.00, 0, -82.00, -7.45)");
    EXPECT_EQ(Export(14, "902"), "Выполнено (Выгружено файлов : 5)") << LogText();
    const std::string warning = "Не найден документ \"Переброска\" для документа \"Поступление\" №";
    EXPECT_NE(LogText().find("  Выгружено 5 документов. ВНИМАНИЕ!!! " + warning + "ПР-9(ИД 900102) ." + warning +
                             "ПР-10(ИД 900104)\n"),
              std::string::npos)
        << LogText();
}

TEST_F(BuhVorneltaTest, NoDocumentsWriteNothing) {
    EXPECT_EQ(Export(14, "902", "", "01.02.2024", "29.02.2024"), "Выполнено ()") << LogText();
    EXPECT_NE(LogText().find("  Нет данных для выгрузки\n"), std::string::npos);
    EXPECT_TRUE(Files(out()).empty());
}

}  // namespace
}  // namespace lgx::test
