// A TXT export of a large in-memory result set: 1,000,000 rows (rows added
// locally to an opened query, as document total rows are), a ten-field line
// template with an operation parameter, a date format and numbers; once
// without grouping and once grouped by document with a sum per document.
// Prints the time per row, rows/s, the file size, and the peak memory of the
// export above the memory the result set already held, per row (the file is
// built in memory and written at the end).
//
//   bench_txt_writer_bench [rows]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/format.h"
#include "pattern/export_types.h"
#include "pattern/pattern_document.h"
#include "support/scratch_db.h"
#include "writers/txt_writer.h"

namespace {

using namespace lgx;

// Finds the line of /proc/self/status that begins with key and converts its kB figure to MB. The
// key includes its colon, so std::stod starts at the padding, skips it and stops before the unit:
// "VmRSS:   204800 kB" gives 200.0. A key that is not found gives 0.
double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::string k = key;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size())) / 1024.0;
    return 0;
}
// Writing 5 to clear_refs makes Linux lower VmHWM to the current resident size. Without it the
// peak would still include the filling of the result set or the previous export. The temporary
// stream flushes as it is destroyed, so the reset is done on return.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Builds the pattern in memory. OBJID 0 and DOCTYPE 1 equal the OBJ_ID and DOCTYPE that main
// writes into each row; change them together. With grouped false the grouping element is left out
// entirely, and the line template is the same in both cases.
std::string Pattern(bool grouped) {
    std::string groups = grouped ? "<Группировка><ДокНом><Заголовок>Документ [ДокНом] на сумму СумД</Заголовок>"
                                   "<Подвал>Итого СумД</Подвал><Агрегаты><СумД SVALUE=\"[ПоЗакупке]\" "
                                   "ATYPE=\"СУММА\"/></Агрегаты></ДокНом></Группировка>"
                                 : "";
    return "<BUHPATTERN FILENAME=\"bench_[ДатаДок%Dyyyymm].txt\"><Настройки/><ОбъектыВыгрузки>"
           "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"1\"><Операция Сумма=\"[ПоЗакупке]\"/></Приход>"
           "</ОбъектыВыгрузки><ПараметрыВыгрузки><Заголовок>Выгрузка</Заголовок>" +
           groups +
           "<Документы>[ДокНом];[ДатаДок%Ddd.mm.yyyy];[КонтрПоставщикКод];[Товар];[ТоварКолВо];"
           "[ПоЗакупке];[ПоПродаже];[НДС];[Серия];[ОперацияСумма]</Документы><Подвал>Конец</Подвал>"
           "</ПараметрыВыгрузки></BUHPATTERN>";
}

// Measures one export of the already filled q. The pattern is loaded before the baseline is read,
// so its parsing counts in neither the time nor the memory.
void Run(const char* title, TIBCQueryEx& q, int rows, const std::string& outDir, bool grouped) {
    TPatternDocument doc;
    doc.LoadFromUnicodeText(Pattern(grouped));
    ::malloc_trim(0);  // memory freed by an earlier run must not hide this one's
    const double before = StatusMb("VmRSS:");
    // Must follow the baseline reading and precede the export, so that the high-water mark covers
    // the export alone.
    ResetPeak();
    auto t0 = std::chrono::steady_clock::now();
    const ExportOutcome outcome = ExportToTXT(doc, q, rows, outDir, "");
    const std::string& res = outcome.Message;
    const std::string& fileName = outcome.OutputName;
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The high-water mark keeps the export's maximum even if its buffers have been freed by now.
    const double peak = StatusMb("VmHWM:");
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    std::printf("%s\n  result: %s\n", title, res.c_str());
    std::printf("  %d rows in %.2f s: %.2f us/row, %.0f rows/s\n", rows, secs, secs * 1e6 / rows, rows / secs);
    std::printf("  file %.1f MB (%.1f bytes/row)\n", size / 1048576.0, double(size) / rows);
    // MB are turned back into bytes per row: 200 MB above the baseline over 1,000,000 rows prints
    // as 210 bytes/row.
    std::printf("  peak memory above the result set: %.1f MB (%.0f bytes/row)\n", peak - before,
                (peak - before) * 1048576.0 / rows);
    // Both patterns have the same FILENAME, so the next run must not find this file.
    std::filesystem::remove(fileName, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    RussianRegionSettings(FormatSettings());
    {
        // Declared first in the block, so it is destroyed last: the query and the types are gone
        // before its destructor drops the database.
        bench::ScratchDb scratch("txt_bench");
        TDbConnection& db = scratch.db;
        const auto& dir = scratch.dir;
        scratch.Exec(
            "create table ORGANIZATION (PRED_ID integer, NODE_ID integer, PRED_NAME varchar(100), "
            "NODE_NAME varchar(60), FULL_NAME varchar(250), INN varchar(20), KPP varchar(20), OKPO varchar(20), "
            "OKONH varchar(20), OKUD varchar(20), UADDR varchar(250), FADDR varchar(250), TOV_INTERVAL integer, "
            "TOV_MONTH_ALIGN smallint, TOV_CLOSE_DELAY integer, TOV_CLOSE_DELAY_CO integer, "
            "TOV_RETURN_SEPARATE smallint, ISOFFICE smallint)");
        // A separate Exec, because Firebird lets a new table be used only after its creation is
        // committed.
        scratch.Exec("insert into ORGANIZATION (PRED_ID, PRED_NAME) values (1, 'Аптека')");
        TdmExportTypes types(&db);
        dmExportTypes = &types;

        TIBCQueryEx q(&db, "qrData");
        // The condition 1 = 0 returns no rows but still gives the columns their names and types,
        // so every row of the set comes from the loop below.
        q.SetSQL(
            "select cast(0 as integer) as OBJ_ID, cast(0 as integer) as DOCTYPE, cast(0 as integer) as DOC_ID, "
            "cast('' as varchar(20)) as DOCNO, cast(null as date) as DOCDATE, cast('' as varchar(20)) as PARTNER_CODE, "
            "cast('' as varchar(100)) as MED_NAME, cast(0 as numeric(15,3)) as MED_FLOATQTTY, "
            "cast(0 as numeric(15,2)) as SSUM, cast(0 as numeric(15,2)) as RSUM, cast(0 as numeric(15,2)) as NDSSUM, "
            "cast('' as varchar(20)) as SERIA from RDB$DATABASE where 1 = 0");
        q.Open();
        auto t0 = std::chrono::steady_clock::now();
        const DateTime day = EncodeDate(2024, 3, 1);
        for (int i = 0; i < rows; ++i) {
            // Integer division keeps a document's rows adjacent: rows 0 to 19 are document 0, and
            // 1,000,000 rows make 50,000 documents for the grouped run.
            const int docId = i / 20;  // twenty lines per document
            q.Append();
            q.FBN("OBJ_ID").SetValue(Value(int64_t{0}));
            q.FBN("DOCTYPE").SetValue(Value(int64_t{1}));
            q.FBN("DOC_ID").SetValue(Value(int64_t{docId}));
            q.FBN("DOCNO").SetValue(Value("ПН-" + std::to_string(100000 + docId)));
            // Adds 0 to 30 days to 1 March, so all dates stay within March 2024 and the yyyymm in
            // the file name is the same for every row.
            q.FBN("DOCDATE").SetValue(Value(DateTime{day.days + double(docId % 31)}));
            q.FBN("PARTNER_CODE").SetValue(Value("П" + std::to_string(docId % 300)));
            q.FBN("MED_NAME").SetValue(Value("Препарат " + std::to_string(i % 5000) + " табл. п/о 0,5 г N20"));
            // The mantissa has three decimals: i = 3 gives 1000 + 3 * 500 = 2500, that is 2.500.
            // Values run from 1.000 to 25.500.
            q.FBN("MED_FLOATQTTY").SetValue(Value(Decimal{int64_t(1000 + i % 50 * 500), 3}));
            q.FBN("SSUM").SetValue(Value(Decimal{int64_t(i % 100000) * 7 + 101, 2}));
            q.FBN("RSUM").SetValue(Value(Decimal{int64_t(i % 100000) * 9 + 150, 2}));
            q.FBN("NDSSUM").SetValue(Value(Decimal{int64_t(i % 100000) + 9, 2}));
            q.FBN("SERIA").SetValue(Value("S" + std::to_string(i % 997)));
            q.Post();
        }
        types.SetQrData(&q);
        double fill = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("result set: %d rows x %zu columns, %.1f MB held, filled in %.2f s\n", rows, q.FieldCount(),
                    q.MemoryBytes() / 1048576.0, fill);

        Run("TXT export, ten-field line template", q, rows, dir.string(), false);
        Run("TXT export, grouped by document with a sum", q, rows, dir.string(), true);
        // The global points to the local types, so it is cleared before the block ends.
        dmExportTypes = nullptr;
        q.Close();
    }
    return 0;
}
