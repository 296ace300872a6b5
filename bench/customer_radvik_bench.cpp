// TdmBuhRadvik (export code 19), the .xlsx goods-movement workbook:
//  1. the sheet writing alone: 1,000,000 synthetic rows of the member's 23
//     columns (integers, goods and supplier names, quantities and sums in their
//     number formats, dates, 64-bit party ids, empty cells) through the
//     constant-memory sheet writer, after a run of 100,000 rows; cells/s (goal
//     at least 1,000,000) and the peak memory of each run (goal: flat with the
//     row count);
//  2. the member over a month of a generated chain, run in this process as the
//     dispatch runs it (every document flag on), against a bare OO API fetch of
//     its query with the same parameters.
//
//   bench_customer_radvik_bench  LGX_BENCH_HOSTDB  a generated database (read only)
//                                LGX_BENCH_SCALE   else one is generated (default 2)
//                                LGX_BENCH_ROWS    rows of the synthetic sheet (default 1000000)
//                                LGX_BENCH_KEEP    keep the folder with the written workbooks
// A third figure, the same number of cells written straight through
// libxlsxwriter, shows the ceiling the library sets on this machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <xlsxwriter.h>

#include "customers/exporter_registry.h"
#include "writers/xlsx/xlsx_sheet_writer.h"
#include "infra/format.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::string k = key;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size())) / 1024.0;
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// The member's columns: header and format in the pattern's language.
std::vector<xls::TableColumn> Layout() {
    const char* cols[][2] = {
        {"Код товара", ""}, {"Название товара", ""}, {"Название производителя", ""}, {"Кол-во товара", "0,000"},
        {"Сумма закупки без НДС", "0,0000"}, {"Сумма закупки с НДС", "0,0000"}, {"Сумма НДС по закупке", "0,0000"},
        {"Сумма розничная", "0,00"}, {"Сумма розничная с учетом скидки", "0,00"}, {"Сумма скидки", "0,00"},
        {"Ставка НДС", ""}, {"Дата документа", "ДД.ММ.ГГГГ"}, {"Номер накладной", ""}, {"Поставщик", ""},
        {"Партия", ""}, {"Тип документа", ""}, {"Подтип документа", ""}, {"ИД Подтипа", ""}, {"Знак", ""},
        {"Узел", ""}, {"Вид оплаты", ""}, {"Номер смены", ""}, {"Номер ККМ", ""}};
    std::vector<xls::TableColumn> out;
    for (auto& c : cols) out.push_back(xls::TableColumn::FromPattern(c[0], c[1]));
    return out;
}

struct SheetRun {
    double seconds = 0;
    double peakMb = 0;
    uintmax_t bytes = 0;
};

SheetRun WriteSynthetic(const fs::path& dir, uint32_t rows) {
    std::vector<std::string> goods, vendors, suppliers;
    for (int i = 0; i < 5000; ++i)
        goods.push_back("Препарат " + std::to_string(i) + " табл. п/о 0,5 г N" + std::to_string(10 + i % 50));
    for (int i = 0; i < 300; ++i) vendors.push_back("АО \"Фармзавод " + std::to_string(i) + "\"");
    for (int i = 0; i < 40; ++i) suppliers.push_back("ООО \"Фармпоставка " + std::to_string(i) + "\"");
    const std::string path = (dir / ("sheet_" + std::to_string(rows) + ".xlsx")).string();
    ResetPeak();
    const auto t0 = Clock::now();
    {
        TXlsxSheetWriter sheet(path, dir.string(), "Движение", 3, 2, Layout());
        std::string invoice;
        const DateTime first = EncodeDate(2024, 1, 1);
        for (uint32_t r = 0; r < rows; ++r) {
            const bool sale = r % 3 == 0;
            const double qty = double(r % 17) - 8;
            sheet.BeginRow();
            sheet.SetInteger(0, 100000 + r % 20000);
            sheet.SetText(1, goods[r % goods.size()]);
            sheet.SetText(2, vendors[r % vendors.size()]);
            sheet.SetNumber(3, qty);
            sheet.SetNumber(4, qty * 40.25);
            sheet.SetNumber(5, qty * 44.275);
            sheet.SetNumber(6, qty * 4.025);
            sheet.SetNumber(7, qty * 60.5);
            sheet.SetNumber(8, qty * 58.1);
            sheet.SetNumber(9, qty * 2.4);
            sheet.SetNumber(10, r % 2 ? 10 : 20);
            sheet.SetDate(11, DateTime{first.days + r % 366});
            invoice = "СН-" + std::to_string(r / 7);
            sheet.SetText(12, invoice);
            sheet.SetText(13, suppliers[r % suppliers.size()]);
            sheet.SetInteger(14, 5'000'000'000LL + r / 7);
            sheet.SetInteger(15, sale ? 40 : 1);
            sheet.SetText(16, sale ? "Продажа покупателю" : "");
            if (sale) sheet.SetInteger(17, 40); else sheet.SetEmpty(17);
            sheet.SetInteger(18, qty < 0 ? -1 : 1);
            sheet.SetInteger(19, 1 + r % 12);
            if (sale) {
                sheet.SetInteger(20, 1 + r % 2);
                sheet.SetInteger(21, r / 500);
                sheet.SetInteger(22, 1 + r % 4);
            }
            sheet.EndRow();
        }
        sheet.Close();
    }
    SheetRun run;
    run.seconds = Since(t0);
    run.peakMb = StatusMb("VmHWM:");
    run.bytes = fs::file_size(path);
    return run;
}

// The library's own ceiling: numbers and texts of the same count straight
// through libxlsxwriter (constant memory, one format), nothing measured or checked.
double LibraryAlone(const fs::path& dir, uint32_t rows) {
    const std::string path = (dir / "library.xlsx").string();
    std::string tmp = dir.string();
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    o.tmpdir = tmp.data();
    const auto t0 = Clock::now();
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "S");
    lxw_format* f = workbook_add_format(wb);
    format_set_border(f, LXW_BORDER_THIN);
    for (uint32_t r = 0; r < rows; ++r)
        for (lxw_col_t c = 0; c < 23; ++c) {
            if (c == 1 || c == 2 || c == 12 || c == 13) worksheet_write_string(ws, r, c, "Препарат 12 табл. N20", f);
            else worksheet_write_number(ws, r, c, (double(r % 17) - 8) * 40.25, f);
        }
    workbook_close(wb);
    return Since(t0);
}

void PrintSheet(uint32_t rows, const SheetRun& r) {
    const double cells = double(rows) * 23;
    std::printf("sheet %8u rows x 23   %.2f s, %.0f cells/s (goal >= 1000000), peak %.1f MB, file %.1f MB\n", rows,
                r.seconds, r.seconds > 0 ? cells / r.seconds : 0, r.peakMb, r.bytes / 1048576.0);
}

int Run(const fs::path& dir) {
    ::setenv("TMPDIR", dir.c_str(), 1);
    const char* rowsEnv = std::getenv("LGX_BENCH_ROWS");
    const uint32_t rows = rowsEnv && *rowsEnv ? uint32_t(std::strtoul(rowsEnv, nullptr, 10)) : 1'000'000;
    std::printf("memory before            %.1f MB resident\n", StatusMb("VmRSS:"));
    PrintSheet(rows / 10, WriteSynthetic(dir, rows / 10));
    PrintSheet(rows, WriteSynthetic(dir, rows));
    const double lib = LibraryAlone(dir, rows / 10);
    std::printf("libxlsxwriter alone %8u rows x 23   %.2f s, %.0f cells/s (the ceiling on this machine)\n", rows / 10,
                lib, lib > 0 ? double(rows / 10) * 23 / lib : 0);

    const std::string path = bench::BenchHostDb(dir, false);
    bench::BenchConnection conn(path);
    const std::string deps = conn.AllDepartments();
    const TCustomerExporterInfo* info = FindCustomerExporter(19);
    if (!info || !info->Create) throw std::runtime_error("export code 19 has no member");
    std::unique_ptr<TCustomerExporter> member = info->Create();

    TExpParams params;
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    params.OutPath = (dir / "out").string();
    fs::create_directories(params.OutPath);

    TIBCQueryEx qrData(&conn.db, "qrData");
    qrData.SetSQL(Joined(member->GetSQL()));
    qrData.ParamByName("B_DATE").SetAsDate(params.B_Date);
    qrData.ParamByName("E_DATE").SetAsDate(params.E_Date);
    qrData.SetMacro("SDEPS", " and D.DEP_ID in (" + deps + ")");
    // What the member sets with every flag on, for the bare fetch.
    qrData.SetMacro("DOCFILTER", "D.DOCTYPE in (1,11,12,2,13,3,16,20) and ");
    qrData.SetMacro("SALEDOCFILTER", "D.DOCTYPE =40 and ");
    qrData.ParamByName("PARTNER3").SetValue(Value("Перемещение между узлами"));
    qrData.Prepare();
    bench::BareFetch(conn.db, conn.tr, qrData);  // both then read from the same page cache
    const bench::BareFetchResult bare = bench::BareFetch(conn.db, conn.tr, qrData);

    TCustomerExportCall call{params};
    call.qrData = &qrData;
    call.FreeVars = {{"Лист_ПерваяСтрокаДанных", "1"},
                     {"Лист_ПерваяКолонкаДанных", "1"},
                     {"Лист_НазваниеЛиста", "Движение"},
                     {"Переброска_Поставщик", "Перемещение между узлами"},
                     {"Документы_ПриходОтПоставщика", "Да"},
                     {"Документы_ВозвратПоставщику", "Да"},
                     {"Документы_ИзъятиеНаПереоценку", "Да"},
                     {"Документы_ПоступлениеПослеПереоценки", "Да"},
                     {"Документы_ПередачаВДругойОтдел", "Да"},
                     {"Документы_ПоступлениеИзДругогОтдела", "Да"},
                     {"Документы_ОптовыйОтпуск", "Да"},
                     {"Документы_СписаниеТовара", "Да"},
                     {"Документы_ПродажаПокупателю", "Да"}};
    ResetPeak();
    const auto t0 = Clock::now();
    const ExportOutcome outcome = member->DoExport(call);
    const std::string& result = outcome.Message;
    const std::string& file = outcome.OutputName;
    const double run = Since(t0);
    if (outcome.Failed()) throw std::runtime_error(result);
    const uintmax_t bytes = fs::exists(file) ? fs::file_size(file) : 0;
    const double cells = double(bare.rows) * 23;
    std::printf("database                 %s (%zu departments)\n", path.c_str(), bench::DepartmentCount(deps));
    std::printf("result                   %s -> %s (%ju bytes)\n", result.c_str(), file.c_str(), bytes);
    std::printf("bare fetch               %zu rows in %.3f s: %.0f rows/s\n", bare.rows, bare.seconds,
                bare.seconds > 0 ? double(bare.rows) / bare.seconds : 0);
    std::printf("export                   %zu rows in %.3f s: %.0f rows/s, %.0f cells/s, peak %.1f MB\n", bare.rows,
                run, run > 0 ? double(bare.rows) / run : 0, run > 0 ? cells / run : 0, StatusMb("VmHWM:"));
    std::printf("export / bare fetch      %.2f\n", bare.seconds > 0 ? run / bare.seconds : 0);
    return 0;
}

}  // namespace

int main() { return bench::RunInTempDir("radvik", Run); }
