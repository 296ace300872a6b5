// Writing 1,000,000 records of a 12-field DBF table (C, N with decimals, D):
// the table component with the header kept current after every record and
// with the 64 KiB write buffer the program's DBF writers use, against
// shapelib's DBF writer (header updated at close) and against a bare write of
// the same bytes in the same 64 KiB batches through the same file calls.
// Prints records/s and the ratios.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "infra/format.h"
#include "platform/exclusive_file.h"
#include "writers/dbf/dbf_table.h"

namespace {

using namespace lgx;

// A fixed cycle of rows is prepared once, each benchmark writes kRecords of them to a file in one
// scratch directory, and Measure stores the rate under a label. After the run main looks the rates
// up by label to print the ratios, compares the files byte by byte and deletes the directory.
// Labels and file names must therefore agree between the benchmarks and main. Registration order
// matters too: the bare write comes last because it recreates the first benchmark's file with only
// kDistinct records.
constexpr int kRecords = 1'000'000;
// 1,000,000 records make 976 full cycles plus 576 rows, so the last record written is row 575.
constexpr int kDistinct = 1024;  // rows prepared once and cycled
constexpr size_t kProgramBuffer = 64 * 1024;  // the write buffer of the program's DBF writers

struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals;
};

// The position in this array is the field index everywhere: the vectors of Row, SetValue, SetText
// and the shapelib calls all count in this order. The widths add up to 219 bytes, and a DBF record
// puts one flag byte in front, which gives 220.
const FieldSpec kFields[12] = {
    {"NAME", 'C', 40, 0},  {"DOCNUM", 'C', 20, 0}, {"PARTNER", 'C', 60, 0}, {"INN", 'C', 12, 0},
    {"DOCDATE", 'D', 8, 0}, {"PAYDATE", 'D', 8, 0}, {"QTY", 'N', 12, 3},    {"PRICE", 'N', 15, 2},
    {"SUM", 'N', 15, 2},   {"NDS", 'N', 15, 2},    {"CODE", 'N', 9, 0},     {"RATE", 'N', 5, 2},
};

// Each vector holds twelve entries in kFields order, with an empty string or 0.0 where a field has
// no such form, so one index fits all four.
struct Row {
    std::vector<Value> typed;        // Text, DateTime, Decimal
    std::vector<std::string> text;   // the same as the process settings write them
    std::vector<std::string> raw;    // C text, D as YYYYMMDD, N as double text (shapelib)
    std::vector<double> numbers;     // N values as doubles (shapelib)
};

// The rows are built on the first call and shared afterwards. The benchmarks call this before
// Measure starts the clock, so preparing the values is not part of a measured time.
const std::vector<Row>& Rows() {
    static std::vector<Row> rows = [] {
        std::vector<Row> out(kDistinct);
        for (int i = 0; i < kDistinct; ++i) {
            Row& r = out[static_cast<size_t>(i)];
            std::string name = "Препарат " + std::to_string(i) + " табл. 0,5 г N" + std::to_string(i % 50);
            std::string doc = "ПН-" + std::to_string(100000 + i);
            std::string partner = "ООО \"Фармпоставка " + std::to_string(i % 37) + "\"";
            std::string inn = std::to_string(7700000000LL + i);
            // The day stays within 1 to 28, so it exists in every month. For i = 5 the dates are 6
            // June and 6 July 2024; for i = 11 the second month wraps round to January of the same
            // year.
            DateTime d1 = EncodeDate(2024, 1 + i % 12, 1 + i % 28), d2 = EncodeDate(2024, 1 + (i + 1) % 12, 1 + i % 28);
            // Each Decimal is a whole number with its count of decimals, matching the decimals in
            // kFields. For i = 5 the price is 12850 with 2, or 128.50, the sum is six times that,
            // 771.00, and the nds is 77100 / 11 = 7009 by integer division, or 70.09.
            Decimal qty{1000 + i * 7, 3}, price{12345 + i * 101, 2}, sum{(12345 + i * 101) * (1 + i % 9), 2},
                nds{(12345 + i * 101) * (1 + i % 9) / 11, 2}, code{100000 + i, 0}, rate{1000, 2};
            r.typed = {Value(name), Value(doc), Value(partner), Value(inn), Value(d1), Value(d2), Value(qty),
                       Value(price), Value(sum), Value(nds), Value(code), Value(rate)};
            for (const auto& v : r.typed) r.text.push_back(ValueToStr(v));
            // Entries 4 and 5 are the two D fields; their general ValueToStr text is replaced by
            // the DateToStr form.
            r.text[4] = DateToStr(d1);
            r.text[5] = DateToStr(d2);
            for (int f = 0; f < 12; ++f) {
                const Value& v = r.typed[static_cast<size_t>(f)];
                if (kFields[f].type == 'C') r.raw.push_back(v.text());
                else if (kFields[f].type == 'D') r.raw.push_back(FormatDateTime("yyyymmdd", v.dateTime()));
                else r.raw.push_back("");
                r.numbers.push_back(v.kind() == ValueKind::Decimal ? DecimalToDouble(v.decimal()) : 0.0);
            }
        }
        return out;
    }();
    return rows;
}

std::string OutDir() {
    // The trailing slash is needed because callers append a bare file name to the result.
    auto dir = std::filesystem::path(LGX_BINARY_DIR) / "bench-dbf";
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// The map is sorted by label, so main lists the rates alphabetically and not in the order the
// benchmarks ran.
std::map<std::string, double>& RecordsPerSecond() {
    static std::map<std::string, double> m;
    return m;
}

// The time is taken by hand and passed to SetIterationTime, which is why every registration below
// uses UseManualTime. A second run under the same label overwrites the earlier rate.
template <class F>
void Measure(benchmark::State& state, const std::string& label, F&& writeAll) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        writeAll();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        RecordsPerSecond()[label] = kRecords / s;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
}

void DefineTable(TDbfTable& t, const std::string& path) {
    t.SetFileName(path);
    t.SetVersion(TDbfVersion::DBase3);
    t.SetOem(true);
    for (const auto& f : kFields) t.AddField(f.name, f.type, f.length, f.decimals);
}

// Writes the records through our table: typed values or their texts, with
// the header kept current after every record or a write buffer in between.
void WriteLedgrix(benchmark::State& state, const char* file, const char* label, bool typed, size_t buffer) {
    const auto& rows = Rows();
    std::string path = OutDir() + file;
    Measure(state, label, [&] {
        TDbfTable t;
        DefineTable(t, path);
        // A buffer of 0 leaves the table without this call, which is the case with the header
        // written after every record.
        if (buffer) t.SetWriteBuffer(buffer);
        t.Create();
        for (int i = 0; i < kRecords; ++i) {
            const Row& r = rows[static_cast<size_t>(i % kDistinct)];
            t.Append();
            for (size_t f = 0; f < 12; ++f) {
                if (typed)
                    t.SetValue(static_cast<int>(f), r.typed[f]);
                else
                    t.SetText(static_cast<int>(f), r.text[f]);
            }
            t.Post();
        }
        // Closing inside the timed function counts whatever is still written at close, so the
        // buffered runs cannot hide their last batch.
        t.Close();
    });
}

void BM_Ledgrix_TypedValues(benchmark::State& state) {
    WriteLedgrix(state, "ledgrix_typed.dbf", "ledgrix typed, header after every record", true, 0);
}
void BM_Ledgrix_Text(benchmark::State& state) {
    WriteLedgrix(state, "ledgrix_text.dbf", "ledgrix text, header after every record", false, 0);
}
void BM_Ledgrix_TypedBuffered(benchmark::State& state) {
    WriteLedgrix(state, "ledgrix_buffered.dbf", "ledgrix typed, 64 KiB write buffer", true, kProgramBuffer);
}
// The program's own path: texts as the writers set them, 64 KiB buffer.
void BM_Ledgrix_TextBuffered(benchmark::State& state) {
    WriteLedgrix(state, "ledgrix_text_buffered.dbf", "ledgrix text, 64 KiB write buffer", false, kProgramBuffer);
}

void BM_Shapelib(benchmark::State& state) {
    const auto& rows = Rows();
    std::string path = OutDir() + "shapelib.dbf";
    Measure(state, "shapelib DBFWrite*Attribute", [&] {
        DBFHandle h = DBFCreateEx(path.c_str(), "LDID/101");
        if (!h) {
            state.SkipWithError("DBFCreate failed");
            return;
        }
        for (const auto& f : kFields) DBFAddNativeFieldType(h, f.name, f.type, f.length, f.decimals);
        for (int i = 0; i < kRecords; ++i) {
            const Row& r = rows[static_cast<size_t>(i % kDistinct)];
            for (int f = 0; f < 12; ++f) {
                if (kFields[f].type == 'N')
                    DBFWriteDoubleAttribute(h, i, f, r.numbers[static_cast<size_t>(f)]);
                else
                    DBFWriteStringAttribute(h, i, f, r.raw[static_cast<size_t>(f)].c_str());
            }
        }
        DBFClose(h);
    });
}

void BM_BareBufferedWrite(benchmark::State& state) {
    // The same bytes the component wrote, replayed the way the component writes
    // with its 64 KiB buffer: records collected until the buffer is full, each
    // batch one positioned write to the file held as the table holds it, the
    // count and the end marker at the end. The floor for producing this file.
    std::string source = OutDir() + "ledgrix_typed.dbf";
    std::string path = OutDir() + "bare.dbf";
    std::vector<std::string> records;
    std::string header;
    {
        TDbfTable t;
        DefineTable(t, source);
        t.Create();
        const auto& rows = Rows();
        for (int i = 0; i < kDistinct; ++i) {
            t.Append();
            for (int f = 0; f < 12; ++f) t.SetValue(f, rows[static_cast<size_t>(i)].typed[static_cast<size_t>(f)]);
            t.Post();
        }
        // The table is closed before the file is opened for reading, so the header and all the
        // records are in it.
        t.Close();
        FILE* in = std::fopen(source.c_str(), "rb");
        header.resize(t.HeaderLength());
        std::fread(header.data(), 1, header.size(), in);
        // The records follow the header directly, so reading on in steps of RecordLength yields
        // one string per distinct row.
        for (int i = 0; i < kDistinct; ++i) {
            std::string rec(t.RecordLength(), ' ');
            std::fread(rec.data(), 1, rec.size(), in);
            records.push_back(rec);
        }
        std::fclose(in);
    }
    Measure(state, "bare write of the same bytes, 64 KiB batches", [&] {
        ExclusiveFile out = ExclusiveFile::CreateAlways(path);
        out.WriteAt(0, header.data(), header.size());
        uint64_t offset = header.size();
        std::string batch;
        // A batch is flushed once it reaches 64 KiB, so it can exceed that by less than one
        // record, and this reserve avoids any reallocation. With 220-byte records a batch is 298
        // records, or 65,560 bytes.
        batch.reserve(kProgramBuffer + records[0].size());
        for (int i = 0; i < kRecords; ++i) {
            batch += records[static_cast<size_t>(i % kDistinct)];
            if (batch.size() >= kProgramBuffer) {
                out.WriteAt(offset, batch.data(), batch.size());
                offset += batch.size();
                batch.clear();
            }
        }
        // The end marker joins the last partial batch and so costs no extra write; it also gives
        // that write at least one byte when the records end exactly on a full batch.
        batch += '\x1A';
        out.WriteAt(offset, batch.data(), batch.size());
        uint32_t n = kRecords;
        // The copied header still carries the count of the 1024-record table. The real count goes
        // to offset 4, low byte first: 1,000,000 is 0x000F4240, written as 40 42 0F 00.
        unsigned char count[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                  static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
        out.WriteAt(4, count, 4);
        out.Close();
    });
}

// One iteration already writes the full million records, so the count is fixed at one and the
// library does not search for a suitable number.
BENCHMARK(BM_Ledgrix_TypedValues)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ledgrix_Text)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ledgrix_TypedBuffered)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ledgrix_TextBuffered)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shapelib)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBufferedWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& r = RecordsPerSecond();
    std::printf("\n%d records of a 12-field table (C, N with decimals, D):\n", kRecords);
    for (const auto& [label, rps] : r) std::printf("  %-45s %12.0f records/s\n", label.c_str(), rps);
    // A label that was not measured, for instance because of a benchmark filter, yields 0.0, and
    // the checks below then skip its ratio instead of dividing by zero.
    auto get = [&](const char* k) { auto it = r.find(k); return it == r.end() ? 0.0 : it->second; };
    double typed = get("ledgrix typed, header after every record");
    double shp = get("shapelib DBFWrite*Attribute");
    double bare = get("bare write of the same bytes, 64 KiB batches");
    double buffered = get("ledgrix typed, 64 KiB write buffer");
    double program = get("ledgrix text, 64 KiB write buffer");
    // This ratio has the component on top, so higher is better. The later ones have the bare write
    // on top and lower is better: 3,000,000 against 1,500,000 records/s prints 2.00.
    if (typed > 0 && shp > 0) std::printf("  ledgrix (header after every record) / shapelib: %.2f x (goal >= 1)\n", typed / shp);
    if (program > 0 && bare > 0)
        std::printf("  bare write / ledgrix as the program writes (text, 64 KiB buffer): %.2f x (goal <= 3)\n",
                    bare / program);
    if (buffered > 0 && bare > 0) std::printf("  bare write / ledgrix (typed, 64 KiB buffer): %.2f x\n", bare / buffered);
    if (typed > 0 && bare > 0) std::printf("  bare write / ledgrix (header after every record): %.2f x\n", bare / typed);
    // The yardstick writes exactly the files the component wrote.
    auto bytes = [](const std::string& file) {
        std::string b;
        if (FILE* f = std::fopen((OutDir() + file).c_str(), "rb")) {
            char buf[1 << 16];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, n);
            std::fclose(f);
        }
        return b;
    };
    const std::string bareBytes = bytes("bare.dbf");
    int rc = 0;
    for (const char* file : {"ledgrix_text_buffered.dbf", "ledgrix_buffered.dbf", "ledgrix_text.dbf"}) {
        // The check for empty keeps two absent files from passing as equal. A run that filters out
        // the bare write therefore reports a difference and exits with 1.
        const bool same = !bareBytes.empty() && bytes(file) == bareBytes;
        std::printf("  bare file and %s: %s\n", file, same ? "the same bytes" : "DIFFERENT");
        if (!same) rc = 1;
    }
    // The directory can go only after the comparison has read its files. The exit code reflects
    // that comparison alone; a missed speed goal does not change it.
    std::filesystem::remove_all(OutDir());
    return rc;
}
