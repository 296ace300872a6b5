// TdmBuhTavor (code 5): one record per document with its sums by VAT rate,
// every value set from its text form, the partner's INN and KPP checked
// before a supplier document's record is appended.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

class BuhTavorTest : public CustomerRunTest {};

TEST_F(BuhTavorTest, WritesOneRecordPerDocumentAndRetailDay) {
    const std::string status = Export(5, "900", "", "01.03.2024", "10.03.2024");
    const std::string file = out() + "01100324.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.fields.size(), 46u);
    EXPECT_EQ(t.fields[44], "NDSSUM10:N:16:2");

    auto receipt = t.Where("DOC_ID", "900001");
    ASSERT_EQ(receipt.size(), 1u);
    ExpectFields(receipt[0],
                 {{"DEP_NAME", "Аптека Эталон"}, {"DOC_DATE", "2024-03-01"}, {"DOC_NUM", "П-1"},
                  {"SUP_PRICE", "900"}, {"SUP_NDS", "140"}, {"NDS10", "40"}, {"NDS18", "0"}, {"RATE_APT", "310"},
                  {"RETAIL_PR", "1350"}, {"SPRICE_NDS", "1040"}, {"NPSUM", "0"}, {"DEP_ID", "900"},
                  {"MOVETYPE", "Приход от поставщика"}, {"MOVETYPE_I", "1"}, {"DETAIL_NAM", "ООО \"Фармпоставка\""},
                  {"KOD_CONTR", "П9001"}, {"RSUM10", "600"}, {"RSUM18", "0"}, {"NAKL_NUM", "СФ-101"},
                  {"INN_CONTR", "7701000001"}, {"KPP_CONTR", "770101001"}, {"FNUM", "Ф-101"},
                  {"CONTRN", "ДП-17/2023"}, {"CONTRTD", "10.01.2023"}, {"SSUM10", "400"}, {"RSUM", "1350"},
                  {"ASUM", "1350"}, {"ASUM10", "600"}, {"NDSSUM", "179.55"}, {"NDSSUM10", "54.55"}},
                 "receipt 900001");

    // The inventory: 990001 one short (-40 purchase), 990002 one over (+100).
    auto inventory = t.Where("DOC_ID", "900009");
    ASSERT_EQ(inventory.size(), 1u);
    ExpectFields(inventory[0], {{"MOVETYPE_I", "19"}, {"SUP_PRICE", "60"}, {"RETAIL_PR", "90"}, {"SSUM10", "-40"}},
                 "inventory 900009");
    // A write-off carries its subtype's name.
    auto writeOff = t.Where("DOC_ID", "900008");
    ASSERT_EQ(writeOff.size(), 1u);
    EXPECT_EQ(writeOff[0].at("MOVETYPE"), "Бой, порча");

    // Retail of 02.03 on register 900: cash 120 (the annulled sale nets out),
    // card 150 less 15 discount; the mixed payment (kind 8) is not exported.
    std::vector<std::string> retail;
    for (const auto& r : t.Where("MOVETYPE_I", "40"))
        retail.push_back(r.at("DOC_DATE") + " " + r.at("KKM_ID") + " " + r.at("KKM_NUM") + " " + r.at("RETAIL_PR") +
                         " " + r.at("DISC") + " " + r.at("ASUM"));
    EXPECT_EQ(retail, (std::vector<std::string>{"2024-03-02 900 00109000900 150 15 135",
                                                "2024-03-02 900 00109000900 120 0 120",
                                                "2024-03-03 900 00109000900 -60 0 -60",
                                                "2024-03-06 900 00109000900 120 60 60"}));
    // 900001, 900008, 900009, 900011, 900015, 900016 and the four retail records.
    EXPECT_EQ(t.rows.size(), 10u);
}

// Characters the OEM table's code page 866 lacks, put into the host data:
// each is written as its nearest equivalent ("?" where it has none, "№" kept
// as 866 has it), the run succeeds, and one warning line names how many
// values were changed and the first of them by field and record.
TEST_F(BuhTavorTest, CharactersCode866LacksBecomeTheirNearestEquivalentNamedInOneWarning) {
    struct Case {
        std::string sql;
        std::string field, read;  // the record 900001 as read back in cp866
    };
    const Case cases[] = {
        {"update PARTNERS set PARTNER_NAME = 'ООО «Фарм» – №2™ €…§' where PARTNER_ID = 9001",
         "DETAIL_NAM", "ООО \"Фарм\" - №2TM EUR...?"},
        {"update DEPARTMENT set DEP_NAME = 'Аптека „Эталон“' where DEP_ID = 900", "DEP_NAME", "Аптека \"Эталон\""},
    };
    for (const Case& c : cases) Exec(c.sql);
    const std::string status = Export(5, "900", "", "01.03.2024", "10.03.2024");
    const std::string file = out() + "01100324.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    auto receipt = t.Where("DOC_ID", "900001");
    ASSERT_EQ(receipt.size(), 1u);
    for (const Case& c : cases) ExpectFields(receipt[0], {{c.field, c.read}}, "receipt 900001");

    const std::string log = LogText();
    const std::string warning = "Внимание! Заменены символы, которых нет в кодировке файла";
    const size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    // Every record names the department; the receipt also its partner.
    EXPECT_NE(line.find("значений " + std::to_string(t.rows.size() + 1) + ", первые: CP866 поле DEP_NAME запись 1 "
                        "\"Аптека „Эталон“\"; CP866 поле DETAIL_NAM запись 1 \"ООО «Фарм» – №2™ €…§\""),
              std::string::npos)
        << line;
}

TEST_F(BuhTavorTest, SupplierWithoutTaxNumbersStopsBeforeItsRecord) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
        const char* tempFile;
    } cases[] = {
        {"01.03.2024", "31.03.2024", "не указан ИНН контрагента ООО \"Безинн\"", "01310324.dbf"},
        {"06.03.2024", "06.03.2024", "не указан КПП контрагента ООО \"Безкпп\"", "06060324.dbf"},
    };
    for (const Case& c : cases) {
        fs::remove_all(out());
        const std::string status = Export(5, "902", "", c.from, c.to);
        EXPECT_EQ(status, std::string("Данные не выгружены : Ошибка :") + c.message) << LogText();
        EXPECT_TRUE(Files(out()).empty()) << c.message;
        // The failing row was the first: the table in the temporary folder has no record.
        const DbfRead t = ReadDbf(TempFolder() + c.tempFile, "cp866");
        EXPECT_TRUE(t.error.empty()) << t.error;
        EXPECT_TRUE(t.rows.empty()) << c.message;
    }
}

}  // namespace
}  // namespace lgx::test
