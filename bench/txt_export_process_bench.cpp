// A whole nightly run of the built Ledgrix: a pattern-driven TXT export of a
// month of a generated chain, ten operations under item detail with a
// ten-field line template, every department whose goods reports cover the
// month in one file, the goods reports checked as the demo patterns check them
// (checked, staleness ignored). Measured: the process's wall time and peak
// memory (bytes per exported row: the file is built in memory and written at
// the end), against the same final statements fetched by a bare OO API loop in
// this process. The statements are built here from the same pattern the way
// the run builds them, and the run's row count ("Отобрано записей") must equal
// the bare loop's. The two sides run in turn several times (the page cache and
// a busy machine treat both alike); the medians are reported.
//
//   bench_txt_export_process_bench  LGX_BENCH_HOSTDB  a generated database (copied; the copy is used)
//                                   LGX_BENCH_SCALE   else one is generated (default 2)
//                                   LGX_BENCH_RUNS    runs of each side (default 5)
//                                   LGX_BENCH_KEEP    keep the run's folder (file, log) when set
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/run_settings.h"
#include "infra/db/connection.h"
#include "infra/db/transaction.h"
#include "infra/format.h"
#include "pattern/export_types.h"
#include "infra/text_encoder.h"
#include "platform/codepage.h"
#include "selection/export_selection.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;
namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr const char* kPatternName = "Замер_TXT";

std::string PatternXml(const std::string& deps) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n"
        "<BUHPATTERN NAME=\"Замер TXT\" VERSION=\"1.0\" EDIT_DATE=\"13.12.2026\" OUTPATH=\"\" DEPS=\"" + deps + "\" PATTERNTYPE=\"TXT "
        "формат\" FILENAME=\"zamer_[НачальнаяДата%Dyyyymmdd].txt\">\n"
        "<Настройки ИнтервалРасчетаТО=\"0\" ДорассчитатьНедостающиеТО=\"Нет\" ПересчитатьВсеТОзаПериод=\"Нет\" "
        "НеПроверятьПривязки=\"Нет\" ОтдФайлНаОтдел=\"Нет\" ДопИнфоПоДокументам=\"Да\" НоменклатураТО=\"Да\" "
        "НеПроверятьТО=\"Нет\" ИгнорироватьНеактуальностьТО=\"Да\"/>\n<ОбъектыВыгрузки>\n";
    const char* types[] = {"1", "3", "11", "13", "20", "16", "6", "12", "40", "40"};
    for (int i = 0; i < 10; ++i) {
        xml += "<Операция" + std::to_string(i) + " OBJID=\"" + std::to_string(i) + "\" DOCTYPE=\"" + types[i] +
               "\" DEPSTR=\"" + deps + "\"" + (i >= 8 ? " PAYMENTSSTR=\"" + std::to_string(i - 7) + "\"" : "") +
               "><Операция Сумма=\"[ПоЗакупке]\"/></Операция" + std::to_string(i) + ">\n";
    }
    xml +=
        "</ОбъектыВыгрузки>\n<ПараметрыВыгрузки><Выгрузка>Локально</Выгрузка>"
        "<СтартоваяИнвентаризация КодСправочника=\"-1000\"/><Кодировка>WIN1251</Кодировка>"
        "<Заголовок>Выгрузка за [НачальнаяДата%Ddd.mm.yyyy]</Заголовок>"
        // A variable that is Null empties the whole line, so values that may be
        // missing go through StrF, as in the chain's own patterns.
        "<Документы>[StrF(ДокНом)];[ДатаДок%Ddd.mm.yyyy];[StrF(КонтрПоставщикКод)];[StrF(Товар)];"
        "[StrF(ТоварКолВо)];[StrF(ПоЗакупке)];[StrF(ПоПродаже)];[StrF(НДС)];[StrF(Серия)];[ОперацияСумма]"
        "</Документы><Подвал>Конец</Подвал>"
        "</ПараметрыВыгрузки></BUHPATTERN>\n";
    return xml;
}

void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ChildRun {
    int exitCode = -1;
    double wall = 0, cpu = 0;
    long maxRssKb = 0;
};

// Runs exe with args in dir (stdin and stdout from /dev/null) and waits for it.
ChildRun Spawn(const fs::path& dir, const fs::path& exe, std::vector<std::string> args,
               const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore(extraEnv);
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    const std::string cwd = fs::current_path();
    fs::current_path(dir);
    ChildRun r;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.maxRssKb = ru.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The run's final statements, built from the pattern the way the run builds
// them, fetched by the bare loop.
bench::BareFetchResult BareFetchOfTheRun(const fs::path& db, const std::string& patternUtf8) {
    bench::BenchConnection c(db.string());
    TDbConnection& conn = c.db;
    TDbTransaction& tr = c.tr;
    TdmExportTypes types(&conn);
    dmExportTypes = &types;
    pugi::xml_document doc;
    doc.load_string(patternUtf8.c_str());
    pugi::xml_node root = doc.child("BUHPATTERN");
    TExpParams params;
    ReadRunSwitches(root.child("Настройки"), params);
    ResolveIncompatibleSwitches(params);
    params.SInventExtCode = ReadStartInventoryCode(root.child("ПараметрыВыгрузки"));
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    params.SDeps = root.child("ОбъектыВыгрузки").first_child().attribute("DEPSTR").value();
    bench::BareFetchResult total;
    {
        TExportSelection sel(&conn, params, &tr);
        sel.SetLogCallback([](const std::string&) {});
        sel.SetPattern(root.child("ОбъектыВыгрузки"), root.child("Настройки"), root);
        sel.FindVarColumn = [](const std::string& name) -> std::optional<std::string> {
            const TStrDict& bindings = dmExportTypes->FParams();
            auto it = bindings.find(name);
            if (it == bindings.end()) return std::nullopt;
            return it->second;
        };
        sel.CreateSQL();
        sel.prepareData();
        sel.BuildDeps();
        sel.ClearDepsParam();
        for (auto& dep : sel.FDeps) sel.SetDepsParam(std::to_string(dep.DepId));
        sel.FixDepsParamStr();
        for (TIBCQueryEx* q : {&sel.qrData, &sel.qrDataExt}) {
            if (q->FinalSQL().empty()) continue;
            q->ParamByName("B_Date").SetAsDate(params.B_Date);
            q->ParamByName("E_Date").SetAsDate(params.E_Date);
            const bench::BareFetchResult r = bench::BareFetch(conn, tr, *q);
            total.rows += r.rows;
            total.seconds += r.seconds;
            total.prepareSeconds += r.prepareSeconds;
        }
    }
    dmExportTypes = nullptr;
    conn.Close();
    return total;
}

long LoggedRows(const fs::path& logDir) {
    long rows = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(logDir, ec)) {
        const std::string text = Read(e.path());
        static const std::regex re("Отобрано записей ([0-9]+)");
        for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
            rows = std::stol((*it)[1]);
    }
    return rows;
}

// The departments whose goods reports reach the end of March.
std::string DepartmentsWithReports(const fs::path& db) {
    return bench::BenchConnection(db.string()).DepartmentsWithReports();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Run(const fs::path& dir) {
    for (const char* sub : {"app", "out", "data", "tmp"}) fs::create_directories(dir / sub);
    int rc = 0;
    // The run writes to the database (the pattern, its own records): a copy is used.
    const fs::path db = bench::BenchHostDb(dir, true);
    const std::string deps = DepartmentsWithReports(db);
    const std::string pattern = PatternXml(deps);
    // The pattern is stored under its file's name.
    const fs::path patternFile = dir / (std::string(kPatternName) + ".xml");
    Write(patternFile, TTextEncoder(CodePage::Ansi1251).Encode(pattern));
    const fs::path exe = dir / "app/Ledgrix";
    fs::copy_file(fs::path(LGX_BINARY_DIR) / "Ledgrix", exe);
    Write(dir / "app/ZrvDB.ini", "[Db]\nPath=" + db.string() + "\nServer=embedded\n");
    Write(dir / "app/Ledgrix.ini",
          TTextEncoder(CodePage::Ansi1251)
              .Encode("[PARAMS]\nUSERNAME=EXS_USER\nPASSWORD=x\nOUTDIR=" + (dir / "out").string() +
                      "/\nPATTERN=" + kPatternName + "\nTYPE_ID=3\nTYPE_V1=01.03.2024\nTYPE_V2=31.03.2024\n"));
    const std::vector<std::string> env{"LEDGRIX_COMMON_DATA=" + (dir / "data").string(),
                                       "TMPDIR=" + (dir / "tmp").string()};
    ChildRun load = Spawn(dir, exe, {"-L", (patternFile).string()}, env);
    if (load.exitCode != 0) throw std::runtime_error("pattern import failed: " + Read(dir / "out.txt"));

    const char* runsEnv = std::getenv("LGX_BENCH_RUNS");
    const int runs = std::max(1, runsEnv && *runsEnv ? std::atoi(runsEnv) : 5);
    std::printf("whole run of Ledgrix: %zu departments (those with goods reports to 31.03), March 2024, "
                "ten operations, item detail, ten-field line template, goods reports checked; "
                "%d runs of each side in turn\n",
                bench::DepartmentCount(deps), runs);
    const fs::path logDir = dir / "data/ZRV/Ledgrix/Log";
    std::vector<double> walls, cpus, rss, bares, ratios;
    long rows = 0;
    uintmax_t fileSize = 0;
    for (int k = 0; k < runs; ++k) {
        // Each run starts from an empty output folder and log.
        std::error_code ec;
        fs::remove_all(dir / "out", ec);
        fs::create_directories(dir / "out");
        fs::remove_all(logDir, ec);
        const ChildRun run = Spawn(dir, exe, {}, env);
        rows = fs::exists(logDir) ? LoggedRows(logDir) : -1;
        fileSize = 0;
        long lines = 0;
        std::string head;
        for (const auto& e : fs::directory_iterator(dir / "out")) {
            fileSize += fs::file_size(e.path());
            std::ifstream in(e.path(), std::ios::binary);
            std::string line;
            for (; std::getline(in, line); ++lines)
                if (lines < 4) head += "    " + CodePageToUtf8(line, CodePage::Ansi1251) + "\n";
        }
        if (run.exitCode != 0 || rows <= 0) {
            std::string log;
            if (fs::exists(logDir))
                for (const auto& e : fs::directory_iterator(logDir)) log += Read(e.path());
            throw std::runtime_error("the export failed (exit code " + std::to_string(run.exitCode) + "):\n" +
                                     Read(dir / "out.txt") + log);
        }
        if (k == 0)
            std::printf("  file: %ld lines (%s: a line per row, header and footer), begins:\n%s", lines,
                        lines == rows + 2 ? "right" : "WRONG", head.c_str());
        if (lines != rows + 2) rc = 1;
        const bench::BareFetchResult bare = BareFetchOfTheRun(db, pattern);
        if (long(bare.rows) != rows) {
            std::printf("  bare fetch: %zu rows, DIFFERENT FROM the run's %ld\n", bare.rows, rows);
            rc = 1;
        }
        const double bareSeconds = bare.seconds + bare.prepareSeconds;
        std::printf("  run %d: process %.2f s wall (%.2f s CPU, peak %.1f MB), bare fetch %.2f s "
                    "(prepare %.2f s), ratio %.2f\n",
                    k + 1, run.wall, run.cpu, run.maxRssKb / 1024.0, bareSeconds, bare.prepareSeconds,
                    run.wall / bareSeconds);
        walls.push_back(run.wall);
        cpus.push_back(run.cpu);
        rss.push_back(double(run.maxRssKb));
        bares.push_back(bareSeconds);
        ratios.push_back(run.wall / bareSeconds);
    }
    const double wall = Median(walls), bare = Median(bares);
    std::printf("  median process: %ld rows in %.2f s wall (%.2f s CPU), %.0f rows/s; file %.1f MB (%.1f bytes/row)\n",
                rows, wall, Median(cpus), rows / wall, fileSize / 1048576.0, double(fileSize) / rows);
    std::printf("  median peak memory of the process: %.1f MB (%.0f bytes/row)\n", Median(rss) / 1024.0,
                Median(rss) * 1024.0 / rows);
    std::printf("  median bare fetch of the run's statements: %.2f s, %.0f rows/s\n", bare, rows / bare);
    std::printf("  whole process / bare fetch: median of the runs' ratios %.2f, ratio of the medians %.2f "
                "(goal <= 1.5)\n",
                Median(ratios), wall / bare);
    return rc;
}

}  // namespace

int main() { return bench::RunInTempDir("txtproc", Run); }
