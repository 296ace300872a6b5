// TdmBuhRadvik (code 19) exported by the program from the generated host
// database (departments 909 and 910 of hostdb/fixture_xlsx.sql, two nodes) and
// read back by openpyxl and by LibreOffice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "customers/customer_run.h"
#include "customers/member_call.h"
#include "customers/members/members.h"
#include "support/scoped_env.h"

namespace lgx::test {
namespace {

const std::string kPartner3 = "Перемещение между узлами";
const std::string kFileName = "909_Узел Радвик-Север_01.03.2024-31.03.2024.xlsx";
const std::string kAllDocs =
    "<Документы ПриходОтПоставщика=\"Да\" ВозвратПоставщику=\"Да\" ИзъятиеНаПереоценку=\"Да\" "
    "ПоступлениеПослеПереоценки=\"Да\" ПередачаВДругойОтдел=\"Да\" ПоступлениеИзДругогОтдела=\"Да\" "
    "ОптовыйОтпуск=\"Да\" СписаниеТовара=\"Да\" ПродажаПокупателю=\"Да\"/>";

// The free settings: the sheet, the supplier of transfers and the document flags.
std::string Settings(const std::string& sheetAttrs, const std::string& docs, bool partner = true) {
    return "<Прочие><Лист " + sheetAttrs + "/>" +
           (partner ? "<Переброска Поставщик=\"" + kPartner3 + "\"/>" : std::string()) + docs + "</Прочие>";
}
const std::string kSheet = "ПерваяСтрокаДанных=\"3\" ПерваяКолонкаДанных=\"2\" НазваниеЛиста=\"Движение\"";

struct XlsxCell {
    std::string type, value, format;
    std::vector<std::string> border;  // left, top, right, bottom
};

struct XlsxRead {
    std::vector<std::string> sheets;
    std::vector<int> dim;
    std::map<std::string, double> widths;
    std::map<std::string, XlsxCell> cells;
    std::string error;

    XlsxCell At(const std::string& ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? XlsxCell{} : it->second;
    }
};

std::vector<std::string> SplitUs(const std::string& line) {
    std::vector<std::string> parts;
    size_t p = 0;
    for (size_t us; (us = line.find('\x1f', p)) != std::string::npos; p = us + 1) parts.push_back(line.substr(p, us - p));
    parts.push_back(line.substr(p));
    return parts;
}

XlsxRead ReadXlsx(const std::string& path) {
    const std::string script = std::string(LGX_SOURCE_DIR) + "/tests/customers/read_xlsx.py";
    int code = 0;
    const std::string out = CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1", &code);
    XlsxRead r;
    if (code != 0) {
        r.error = out;
        return r;
    }
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const auto f = SplitUs(out.substr(start, nl - start));
        if (f[0] == "sheets") r.sheets.assign(f.begin() + 1, f.end());
        else if (f[0] == "dim") for (size_t i = 1; i < f.size(); ++i) r.dim.push_back(std::stoi(f[i]));
        else if (f[0] == "width") r.widths[f[1]] = std::stod(f[2]);
        else if (f[0] == "cell" && f.size() == 9) r.cells[f[1]] = {f[2], f[3], f[4], {f[5], f[6], f[7], f[8]}};
    }
    return r;
}

class BuhRadvikTest : public CustomerRunTest {
protected:
    std::string Run19(const std::string& settings) { return Export(19, "909,910", settings); }

    // The sheet as LibreOffice shows it, converted to CSV (UTF-8), one line per row.
    std::vector<std::string> LibreOfficeCsv(const std::string& xlsx) {
        const std::string dir = tmp_ / "lo";
        fs::create_directories(dir);
        const std::string copy = dir + "/book.xlsx";
        fs::copy_file(xlsx, copy, fs::copy_options::overwrite_existing);
        const std::string cmd = "/usr/bin/soffice -env:UserInstallation=file://" + dir +
                                "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' "
                                "--outdir '" + dir + "' '" + copy + "' > '" + dir + "/soffice.log' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadFileText(dir + "/soffice.log");
        std::vector<std::string> lines;
        const std::string csv = ReadFileText(dir + "/book.csv");
        size_t start = 0;
        for (size_t nl; (nl = csv.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string line = csv.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

// Data rows B4:X11 in the order of the query (type, date, node, goods):
// column letter -> expected "type|value" for the columns checked per row.
struct RowCase {
    int row;
    const char* what;
    std::map<std::string, std::string> cells;
};

TEST_F(BuhRadvikTest, WritesTheMovementsAsTypedCellsUnderTheHeader) {
    const std::string status = Run19(Settings(kSheet, kAllDocs));
    const std::string file = out() + kFileName;
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    EXPECT_NE(LogText().find("Выгружено 8 записей"), std::string::npos) << LogText();
    EXPECT_EQ(Files(out()), std::vector<std::string>{kFileName});

    const XlsxRead x = ReadXlsx(file);
    ASSERT_TRUE(x.error.empty()) << x.error;
    EXPECT_EQ(x.sheets, std::vector<std::string>{"Движение"});
    EXPECT_EQ(x.dim, (std::vector<int>{3, 2, 11, 24}));  // B3:X11, nothing above or to the left

    // Header: 23 columns from B, medium borders, no NODE_ID or NODE_NAME.
    const std::vector<std::string> headers = {
        "Код товара", "Название товара", "Название производителя", "Кол-во товара", "Сумма закупки без НДС",
        "Сумма закупки с НДС", "Сумма НДС по закупке", "Сумма розничная", "Сумма розничная с учетом скидки",
        "Сумма скидки", "Ставка НДС", "Дата документа", "Номер накладной", "Поставщик", "Партия",
        "Тип документа", "Подтип документа", "ИД Подтипа", "Знак", "Узел", "Вид оплаты", "Номер смены",
        "Номер ККМ"};
    for (size_t i = 0; i < headers.size(); ++i) {
        const std::string ref = std::string(1, char('B' + i)) + "3";
        const XlsxCell c = x.At(ref);
        EXPECT_EQ(c.type + "|" + c.value, "s|" + headers[i]) << ref;
        EXPECT_EQ(c.border, (std::vector<std::string>{"medium", "medium", "medium", "medium"})) << ref;
    }

    // Number formats by column, on every data row; thin borders on every data cell.
    const std::map<char, std::string> formats = {{'E', "0.000"},  {'F', "0.0000"}, {'G', "0.0000"},
                                                  {'H', "0.0000"}, {'I', "0.00"},   {'J', "0.00"},
                                                  {'K', "0.00"},   {'M', "dd.mm.yyyy"}};
    for (int row = 4; row <= 11; ++row)
        for (char col = 'B'; col <= 'X'; ++col) {
            const std::string ref = col + std::to_string(row);
            const XlsxCell c = x.At(ref);
            EXPECT_EQ(c.border, (std::vector<std::string>{"thin", "thin", "thin", "thin"})) << ref;
            EXPECT_EQ(c.format, formats.count(col) ? formats.at(col) : "General") << ref;
        }

    const std::vector<RowCase> rows = {
        {4, "receipt, first lot",
         {{"B", "n|90040"}, {"C", "s|Ромашка чай №20"}, {"D", "s|АО \"Эталонфарм\""}, {"E", "n|10"},
          {"F", "n|400"}, {"G", "n|440"}, {"H", "n|40"}, {"I", "n|600"}, {"J", "n|600"}, {"K", "n|0"},
          {"L", "n|10"}, {"M", "d|2024-03-01"}, {"N", "s|СН-40"}, {"O", "s|ООО \"Северфарм\""},
          {"P", "n|900400"}, {"Q", "n|1"}, {"R", "e|"}, {"S", "e|"}, {"T", "n|1"}, {"U", "n|909"},
          {"V", "e|"}, {"W", "e|"}, {"X", "e|"}}},
        {5, "receipt, second lot", {{"B", "n|90041"}, {"E", "n|4"}, {"G", "n|480"}, {"L", "n|20"}}},
        {6, "transfer received from the other node: a supplier receipt",
         {{"B", "n|90040"}, {"E", "n|2"}, {"M", "d|2024-03-04"}, {"N", "s|900402"}, {"O", "s|" + kPartner3},
          {"P", "n|900402"}, {"Q", "n|1"}, {"T", "n|1"}, {"U", "n|910"}}},
        {7, "transfer to the other node: a wholesale release",
         {{"B", "n|90040"}, {"E", "n|-2"}, {"F", "n|-80"}, {"G", "n|-88"}, {"I", "n|-120"},
          {"M", "d|2024-03-04"}, {"N", "s|900401"}, {"O", "s|" + kPartner3}, {"P", "n|900401"}, {"Q", "n|16"},
          {"T", "n|-1"}, {"U", "n|909"}}},
        {8, "wholesale release, party of the receipt",
         {{"B", "n|90041"}, {"E", "n|-1"}, {"N", "s|СН-40"}, {"O", "s|ООО \"Северфарм\""}, {"P", "n|900400"},
          {"Q", "n|16"}}},
        {9, "write-off with its subtype",
         {{"E", "n|-1"}, {"F", "n|-40"}, {"Q", "n|20"}, {"R", "s|Бой, порча"}, {"S", "n|301"}, {"V", "e|"}}},
        {10, "cash sale with a discount",
         {{"B", "n|90040"}, {"E", "n|-3"}, {"I", "n|-180"}, {"J", "n|-161.55"}, {"K", "n|-18.45"},
          {"M", "d|2024-03-06"}, {"Q", "n|40"}, {"R", "s|Продажа покупателю"}, {"S", "n|40"}, {"T", "n|-1"},
          {"V", "n|1"}, {"W", "n|12"}, {"X", "n|3"}}},
        {11, "card sale", {{"B", "n|90041"}, {"J", "n|-150"}, {"V", "n|2"}, {"W", "n|12"}, {"X", "n|3"}}},
    };
    for (const RowCase& rc : rows)
        for (const auto& [col, want] : rc.cells) {
            const XlsxCell c = x.At(col + std::to_string(rc.row));
            EXPECT_EQ(c.type + "|" + c.value, want) << rc.what << ", column " << col;
        }

    // Fitted widths: every used column has one, wide enough for its longest text.
    for (char col = 'B'; col <= 'X'; ++col) EXPECT_GT(x.widths.count(std::string(1, col)), 0u) << col;
    EXPECT_EQ(x.widths.count("A"), 0u);
    EXPECT_GT(x.widths.at("J"), x.widths.at("Q"));  // "Сумма розничная с учетом скидки" against "Тип документа"

    // LibreOffice reads the same workbook and shows the values in their formats.
    const std::vector<std::string> csv = LibreOfficeCsv(file);
    ASSERT_GE(csv.size(), 11u);
    EXPECT_EQ(csv[0], ",,,,,,,,,,,,,,,,,,,,,,,");
    EXPECT_EQ(csv[2].rfind(",\"Код товара\",\"Название товара\",", 0), 0u) << csv[2];
    EXPECT_EQ(csv[6], ",90040,\"Ромашка чай №20\",\"АО \"\"Эталонфарм\"\"\",-2.000,-80.0000,-88.0000,-8.0000,"
                      "-120.00,-120.00,0.00,10,04.03.2024,\"900401\",\"" + kPartner3 + "\",900401,16,,,-1,909,,,");
    EXPECT_EQ(csv[9], ",90040,\"Ромашка чай №20\",\"АО \"\"Эталонфарм\"\"\",-3.000,-120.0000,-132.0000,-12.0000,"
                      "-180.00,-161.55,-18.45,10,06.03.2024,\"СН-40\",\"ООО \"\"Северфарм\"\"\",900400,40,"
                      "\"Продажа покупателю\",40,-1,909,1,12,3");
}

// Runs that stop before a workbook is made: the status names the reason and
// the output folder stays empty.
TEST_F(BuhRadvikTest, MissingSettingsAndNoDataStopTheExportWithoutAFile) {
    struct Case {
        const char* what;
        std::string settings;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no header row", Settings("ПерваяКолонкаДанных=\"2\" НазваниеЛиста=\"Движение\"", kAllDocs),
         "Ошибка конфигурации не указан параметр : Лист_ПерваяСтрокаДанных"},
        {"no first column", Settings("ПерваяСтрокаДанных=\"3\" НазваниеЛиста=\"Движение\"", kAllDocs),
         "Ошибка конфигурации не указан параметр : Лист_ПерваяКолонкаДанных"},
        {"no sheet name", Settings("ПерваяСтрокаДанных=\"3\" ПерваяКолонкаДанных=\"2\"", kAllDocs),
         "Ошибка конфигурации не указан параметр : НазваниеЛиста"},
        {"no supplier of transfers", Settings(kSheet, kAllDocs, false),
         "В схеме Не указан поставщик для документов Переброски"},
        {"no document flag", Settings(kSheet, "<Документы ОптовыйОтпуск=\"Нет\"/>"),
         "Ошибка :  Нет данных для выгрузки"},
        {"a sheet name Excel refuses", Settings("ПерваяСтрокаДанных=\"3\" ПерваяКолонкаДанных=\"2\" "
                                                "НазваниеЛиста=\"Движение: март\"",
                                                kAllDocs),
         "Ошибка :Название листа \"Движение: март\" содержит недопустимый символ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out());
        fs::create_directories(out());
        const std::string status = Run19(c.settings);
        EXPECT_NE(status.find("Данные не выгружены"), std::string::npos) << status;
        EXPECT_NE(status.find(c.message), std::string::npos) << status;
        EXPECT_TRUE(Files(out()).empty());
    }
}

// The document flags choose the rows; a transfer is shown as a receipt or a
// release only when the other department belongs to another node.
TEST_F(BuhRadvikTest, DocumentFlagsAndTransfersBetweenNodes) {
    struct Case {
        const char* what;
        std::string docs;
        bool sameNode;
        std::vector<std::string> rows;  // "DOCTYPE|INVOICE|SUPPLIER|PARTY" per data row
        std::string file = kFileName;   // named after the node of the first row
    };
    const std::vector<Case> cases = {
        {"only wholesale releases, flag in lower case", "<Документы ОптовыйОтпуск=\"да\"/>", false,
         {"16|СН-40|ООО \"Северфарм\"|900400"}},
        {"transfers between nodes", "<Документы ПередачаВДругойОтдел=\"ДА\" ПоступлениеИзДругогОтдела=\"дА\"/>",
         false, {"1|900402|" + kPartner3 + "|900402", "16|900401|" + kPartner3 + "|900401"},
         "910_Узел Радвик-Юг_01.03.2024-31.03.2024.xlsx"},
        {"transfers inside one node", "<Документы ПередачаВДругойОтдел=\"Да\" ПоступлениеИзДругогОтдела=\"Да\"/>",
         true, {"3|СН-40|ООО \"Северфарм\"|900400", "13|СН-40|ООО \"Северфарм\"|900400"}},
        {"only sales", "<Документы ПродажаПокупателю=\"да\" ОптовыйОтпуск=\"нет\"/>", false,
         {"40|СН-40|ООО \"Северфарм\"|900400", "40|СН-40|ООО \"Северфарм\"|900400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out());
        if (c.sameNode) Exec("UPDATE DEPARTMENT SET NODE_ID = 909 WHERE DEP_ID = 910");
        const std::string status = Run19(Settings(kSheet, c.docs));
        ASSERT_EQ(status, "Выполнено (" + out() + c.file + ")") << LogText();
        const XlsxRead x = ReadXlsx(out() + c.file);
        ASSERT_TRUE(x.error.empty()) << x.error;
        std::vector<std::string> rows;
        for (int row = 4; x.cells.count("B" + std::to_string(row)); ++row) {
            const std::string r = std::to_string(row);
            rows.push_back(x.At("Q" + r).value + "|" + x.At("N" + r).value + "|" + x.At("O" + r).value + "|" +
                           x.At("P" + r).value);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// A value the sheet cannot hold (Excel has no dates before 1900) stops the
// export with the row it came from.
TEST_F(BuhRadvikTest, AFailingRowIsNamedInTheFailure) {
    Exec("UPDATE DOCS SET DOCDATE = '1899-06-01' WHERE DOC_ID = 900406");
    Exec("UPDATE DOCS SET TOV_STATE = 1 WHERE DOC_ID = 900406");  // still counted in a goods report
    fs::create_directories(out());
    const std::string status = Export(19, "909,910", Settings(kSheet, kAllDocs), "01.01.1899", "31.03.2024");
    EXPECT_NE(status.find("Ошибка : Строка Doctype=20 DocDate=01.06.1899 PART_ID=900400 MED_ID=90040 : "),
              std::string::npos)
        << status;
    EXPECT_TRUE(Files(out()).empty());
}

// The header may stand anywhere; the file reaches the output folder whole or
// not at all.
TEST_F(BuhRadvikTest, HeaderPositionAndAnOutputFolderThatCannotTakeTheFile) {
    const std::string status =
        Run19(Settings("ПерваяСтрокаДанных=\"1\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"Лист1\"",
                       "<Документы ОптовыйОтпуск=\"Да\"/>"));
    ASSERT_EQ(status, "Выполнено (" + out() + kFileName + ")") << LogText();
    const XlsxRead x = ReadXlsx(out() + kFileName);
    ASSERT_TRUE(x.error.empty()) << x.error;
    EXPECT_EQ(x.dim, (std::vector<int>{1, 1, 2, 23}));
    EXPECT_EQ(x.At("A1").value, "Код товара");
    EXPECT_EQ(x.At("A1").border[3], "medium");
    EXPECT_EQ(x.At("A2").value, "90041");
    EXPECT_EQ(x.At("A2").border[0], "thin");

    // A folder of the file's name stands where the file should go.
    fs::remove_all(out());
    fs::create_directories(out() + kFileName);
    const std::string failed = Run19(Settings(kSheet, kAllDocs));
    EXPECT_NE(failed.find("Данные не выгружены"), std::string::npos) << failed;
    EXPECT_NE(failed.find("Ошибка копирования файла"), std::string::npos) << failed;
    EXPECT_EQ(Files(out()), std::vector<std::string>{});  // no partial or temporary file beside it
    EXPECT_TRUE(fs::is_directory(out() + kFileName));
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(out())) entries += e.path().filename() != kFileName;
    EXPECT_EQ(entries, 0u);
}

// A number format the sheet cannot use stops the export before a workbook is
// begun, naming the column by its header. The layout's own formats are all
// usable (the run above); the member is given another one here.
TEST_F(BuhRadvikTest, AFormatTheSheetRefusesIsNamedWithItsColumn) {
    test::ScopedEnv env("TMPDIR", TempFolder());
    fs::create_directories(out());
    MemberCall call(db_);
    call.freeVars = {{"Лист_ПерваяСтрокаДанных", "3"},
                     {"Лист_ПерваяКолонкаДанных", "2"},
                     {"Лист_НазваниеЛиста", "Движение"},
                     {"Переброска_Поставщик", kPartner3},
                     {"Документы_ОптовыйОтпуск", "Да"}};
    std::unique_ptr<TCustomerExporter> member = CreateBuhRadvik({{"SSUM", "Сумма закупки без НДС", "0,0000 руб"}});
    std::string fileName = "unset";
    const std::string result = call.Run(*member, "909,910", out(), fileName);
    EXPECT_EQ(result.rfind("Ошибка :Ошибка форматирования, колонка Сумма закупки без НДС, формат 0,0000 руб: ", 0), 0u)
        << result;
    EXPECT_EQ(fileName, "");
    EXPECT_TRUE(Files(out()).empty());
    for (const std::string& f : Files(TempFolder())) EXPECT_EQ(f.find(".xlsx"), std::string::npos) << f;
}

// The workbook cannot be saved where it is built (a folder of its name stands
// in the temporary folder): the run stops with the reason, nothing is copied.
TEST_F(BuhRadvikTest, AWorkbookThatCannotBeSavedStopsTheExport) {
    fs::create_directories(TempFolder() + kFileName);
    fs::create_directories(out());
    const std::string status = Run19(Settings(kSheet, kAllDocs));
    EXPECT_EQ(status.rfind("Данные не выгружены : Ошибка :Ошибка сохранения книги Excel " + TempFolder() + kFileName +
                               ": ",
                           0),
              0u)
        << status;
    EXPECT_TRUE(Files(out()).empty());
    EXPECT_TRUE(fs::is_directory(TempFolder() + kFileName));
}

}  // namespace
}  // namespace lgx::test
