/*
 * Writes workbooks with WriteXlsFile and examines them at two levels. DumpXls turns the file into
 * text lines that the tests search for cells, sizes and column widths. Where the byte layout
 * matters, ReadWorkbookStream takes the "Workbook" stream out of the container, Records splits it
 * into BIFF records and Le decodes their fields. The remaining tests cover limits and failures:
 * what is refused, with which message, and what is left on disk afterwards.
 */
#include "writers/xls/xls_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>

#include "writers/xls/ole2_stream_file.h"
#include "writers/xls/utf16_text.h"
#include "writers/xls/xls_error.h"
#include "xls_test_support.h"

namespace lgx::xls {
namespace {

using test::DumpXls;
using test::TempDir;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

DateTime Days(double d) { return DateTime{d}; }

// The "Workbook" stream of a compound document file, read back with libgsf.
std::string ReadWorkbookStream(const std::filesystem::path& file) {
    GError* err = nullptr;
    GsfInput* input = gsf_input_stdio_new(file.c_str(), &err);
    EXPECT_NE(input, nullptr);
    // EXPECT records a failure but does not leave the function, so the null checks are still
    // needed. A file that cannot be opened gives an empty string.
    if (!input) return {};
    GsfInfile* ole = gsf_infile_msole_new(input, &err);
    EXPECT_NE(ole, nullptr);
    GsfInput* stream = ole ? gsf_infile_child_by_name(ole, "Workbook") : nullptr;
    EXPECT_NE(stream, nullptr);
    std::string bytes;
    if (stream) {
        // The buffer gets its full size first, because gsf_input_read copies into the memory it is
        // given.
        bytes.resize(gsf_input_size(stream));
        gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data()));
        g_object_unref(stream);
    }
    // Input, container and stream are separate GObject references held by this function, and each
    // needs its own unref.
    if (ole) g_object_unref(ole);
    g_object_unref(input);
    return bytes;
}

// The data member is a view into the stream handed to Records, so that string must outlive the
// records.
struct Record {
    uint16_t type;
    size_t offset;  // of the record header in the stream
    std::string_view data;
};

// Reads a little-endian number by starting at its highest byte: the bytes 34 12 give 0x1234. At
// most four bytes fit the result, and the caller must keep at + bytes within the string, since the
// index is not checked.
uint32_t Le(std::string_view s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The records of the workbook stream up to the worksheet's EOF.
std::vector<Record> Records(const std::string& stream) {
    std::vector<Record> records;
    int eofs = 0;
    // The first EOF record closes the workbook globals and the second the worksheet, so the loop
    // ends after two. It also ends when fewer than four bytes remain, too few for a record header.
    for (size_t at = 0; at + 4 <= stream.size() && eofs < 2;) {
        const auto type = static_cast<uint16_t>(Le(stream, at, 2));
        const size_t len = Le(stream, at + 2, 2);
        // If the length runs past the end of the stream, substr shortens the view.
        records.push_back({type, at, std::string_view(stream).substr(at + 4, len)});
        eofs += type == 0x000A;
        // The length field leaves out the four header bytes, so they are added to reach the next
        // record.
        at += 4 + len;
    }
    return records;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(XlsFileWriter, CellsReadBackWithTypesFormatsAndBorders) {
    TempDir dir;
    Sheet sheet("Выгрузка");
    const StyleId header = sheet.AddStyle({Border::Medium, "General"});
    const StyleId thin = sheet.AddStyle({Border::Thin, "General"});
    const StyleId money = sheet.AddStyle({Border::Thin, "0.00"});
    const StyleId date = sheet.AddStyle({Border::Thin, "dd.mm.yyyy"});
    // Sheet indices start at 0 and the dump uses Excel's notation, so row 2, column 1 is B3.
    sheet.SetText(2, 1, "Номер", header);
    sheet.SetText(2, 2, "Сумма", header);
    sheet.SetText(2, 3, "Дата", header);
    sheet.SetText(2, 4, "Время", header);
    sheet.SetText(3, 1, "000123", thin);
    sheet.SetNumber(3, 2, 12.5, money);
    sheet.SetDate(3, 3, Days(45000), date);
    // Under a "General" style a date would show as a bare number, so the file gets a date format
    // instead: "dd.mm.yyyy h:mm" here, and "dd.mm.yyyy" for the plain date in D5. The style's
    // border is kept.
    sheet.SetDateTime(3, 4, Days(45000.75), thin);
    sheet.SetEmpty(4, 1, thin);
    sheet.SetNumber(4, 2, -1234567.891, money);
    sheet.SetDate(4, 3, Days(45001), thin);
    sheet.SetNumber(4, 4, 7, thin);
    // A style may still be added after cells have been set.
    sheet.SetNumber(5, 2, 1500.5, sheet.AddStyle({Border::None, "#,##0.00 \"руб.\""}));
    const auto file = dir / "out.xls";
    WriteXlsFile(sheet, file.string());

    const auto lines = DumpXls(file);
    EXPECT_THAT(lines, Contains("sheet Выгрузка"));
    EXPECT_THAT(lines, Contains("dims 6 5"));
    for (const char* expected : {
             "cell B3 text Номер fmt=General border=2,2,2,2",
             "cell E3 text Время fmt=General border=2,2,2,2",
             "cell B4 text 000123 fmt=General border=1,1,1,1",
             "cell C4 number 12.5 fmt=0.00 border=1,1,1,1",
             "cell D4 date 45000.0 fmt=dd.mm.yyyy border=1,1,1,1",
             "cell E4 date 45000.75 fmt=dd.mm.yyyy h:mm border=1,1,1,1",
             "cell B5 blank  fmt=General border=1,1,1,1",
             "cell C5 number -1234567.891 fmt=0.00 border=1,1,1,1",
             "cell D5 date 45001.0 fmt=dd.mm.yyyy border=1,1,1,1",
             "cell E5 number 7.0 fmt=General border=1,1,1,1",
             "cell C6 number 1500.5 fmt=#,##0.00 \"руб.\" border=0,0,0,0",
         })
        EXPECT_THAT(lines, Contains(expected));
}

TEST(XlsFileWriter, SharedStringsCrossRecordBoundaries) {
    // Long Cyrillic texts (two bytes a character), Latin ones (one byte) and a
    // text of the largest size fill many CONTINUE records; every text must read
    // back whole, and the EXTSST index must point at string starts.
    TempDir dir;
    Sheet sheet("Тексты");
    std::vector<std::string> texts;
    for (int i = 0; i < 1500; ++i) {
        // The number in front makes every text distinct, which the count of distinct strings below
        // relies on.
        std::string t = std::to_string(i) + " ";
        t += i % 3 == 0 ? Repeat("Latin text ", 1 + i % 37) : Repeat("Длинная строка товара ", 1 + i % 41);
        texts.push_back(t);
    }
    // At two bytes a character this is 65534 bytes, so it has to be split over at least eight
    // records.
    texts.push_back(Repeat("Щ", 32767));
    texts.push_back("É" + Repeat("x", 9000));  // one byte a character, still not ASCII
    for (size_t i = 0; i < texts.size(); ++i) {
        sheet.SetText(static_cast<uint32_t>(i), 0, texts[i]);
        sheet.SetText(static_cast<uint32_t>(i), 1, texts[i]);  // repeats share the entry
    }
    const auto file = dir / "sst.xls";
    WriteXlsFile(sheet, file.string());

    const auto lines = DumpXls(file);
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_THAT(lines, Contains("cell " + CellReference(static_cast<uint32_t>(i), 1) + " text " + texts[i] +
                                    " fmt=General border=0,0,0,0"))
            << i;

    const std::string stream = ReadWorkbookStream(file);
    const auto records = Records(stream);
    size_t continues = 0;
    const Record* extsst = nullptr;
    for (const Record& r : records) {
        // 8224 bytes is the most a BIFF8 record may carry after its header; longer data must go on
        // in CONTINUE records.
        ASSERT_LE(r.data.size(), 8224u);
        continues += r.type == 0x003C;
        if (r.type == 0x00FC) {
            // Each text was set in two columns, so the first count is twice the second: 3004 cells
            // share 1502 entries.
            EXPECT_EQ(Le(r.data, 0, 4), 2 * texts.size());  // all text cells
            EXPECT_EQ(Le(r.data, 4, 4), texts.size());      // distinct texts
        }
        if (r.type == 0x00FF) extsst = &r;
    }
    EXPECT_GT(continues, 50u);
    ASSERT_NE(extsst, nullptr);
    // Starts with the number of strings per bucket, followed by one eight-byte entry for each
    // bucket. An entry holds the string's position in the stream (four bytes), its offset within
    // its record (two) and two reserved bytes.
    const uint32_t perBucket = Le(extsst->data, 0, 2);
    EXPECT_GE(perBucket, 8u);
    const size_t buckets = (extsst->data.size() - 2) / 8;
    // Division rounds up, since the last bucket may be partly filled: 1502 strings at 8 a bucket
    // would need 188.
    EXPECT_EQ(buckets, (texts.size() + perBucket - 1) / perBucket);
    for (size_t b = 0; b < buckets; ++b) {
        const uint32_t at = Le(extsst->data, 2 + 8 * b, 4);
        const uint32_t inRecord = Le(extsst->data, 6 + 8 * b, 2);
        // The offset within the record counts from the record header, so subtracting it from the
        // stream position must land on the type field of an SST or CONTINUE record.
        const auto type = Le(stream, at - inRecord, 2);
        EXPECT_TRUE(type == 0x00FC || type == 0x003C) << b;
        // A stored string begins with its length in UTF-16 units. Finding the length of text b *
        // perBucket there shows that the entry points at the start of that string and that the
        // table keeps the order of first use.
        EXPECT_EQ(Le(stream, at, 2), MeasureUtf16(texts[b * perBucket]).units) << b;
    }
}

TEST(XlsFileWriter, NumbersReadBackExactly) {
    TempDir dir;
    Sheet sheet("Числа");
    // The values fall on both sides of the compact RK form: 1.23 fits as 123 / 100, while 1.0 / 3
    // needs a full double. 536870912 is one above the largest RK integer.
    const double values[] = {0, 1, -1, 12.5, 1.23, 0.1, 1.0 / 3, -1234567.891, 1e15, 536870912, 2147483647, 1e-7};
    const char* repr[] = {"0.0", "1.0", "-1.0", "12.5", "1.23", "0.1", "0.3333333333333333", "-1234567.891",
                          "1000000000000000.0", "536870912.0", "2147483647.0", "1e-07"};
    for (uint32_t i = 0; i < std::size(values); ++i) sheet.SetNumber(i, 0, values[i]);
    const auto file = dir / "n.xls";
    WriteXlsFile(sheet, file.string());
    const auto lines = DumpXls(file);
    for (uint32_t i = 0; i < std::size(values); ++i)
        EXPECT_THAT(lines, Contains("cell A" + std::to_string(i + 1) + " number " + repr[i] +
                                    " fmt=General border=0,0,0,0"));
}

TEST(XlsFileWriter, ColumnWidthsFitTheLongestContents) {
    TempDir dir;
    Sheet sheet("Ширина");
    const StyleId money = sheet.AddStyle({Border::Thin, "#,##0.00"});
    const StyleId date = sheet.AddStyle({Border::Thin, "dd.mm.yyyy"});
    sheet.SetText(0, 0, "Код");
    sheet.SetText(1, 0, "Наименование товара длинное");
    sheet.SetText(0, 1, "Сумма");
    sheet.SetNumber(1, 1, 1234567.5, money);
    sheet.SetDate(1, 2, Days(45000), date);
    sheet.SetText(0, 3, Repeat("Ш", 400));
    sheet.SetEmpty(1, 4, money);  // borders only: left at the default width
    sheet.SetText(0, 5, "Итог");
    const auto file = dir / "w.xls";
    WriteXlsFile(sheet, file.string());

    std::map<int, int> widths;
    for (const auto& line : DumpXls(file)) {
        int col, width;
        // Only lines with both numbers give 2, which skips the other kinds of line in the dump.
        if (std::sscanf(line.c_str(), "width %d %d", &col, &width) == 2) widths[col] = width;
    }
    // Looked up with count, because operator[] would insert the missing column.
    EXPECT_FALSE(widths.count(4));
    EXPECT_EQ(widths[3], 255 * 256);  // capped
    // The longest text has 27 characters. Widths are in 1/256 of a character, so the bounds leave
    // room for padding but still rule out the short "Код" as the measure.
    EXPECT_GT(widths[0], 25 * 256);
    EXPECT_LT(widths[0], 35 * 256);
    // "1 234 567,50": seven digits, two decimals, narrow separators.
    EXPECT_NEAR(widths[1], (7 + 2 + 3 * 0.45 + 0.72) * 256, 64);
    // 10.72 * 256 is about 2744, and the tolerance of 64 is a quarter of a character.
    EXPECT_NEAR(widths[2], (10 + 0.72) * 256, 64);      // a date in dd.mm.yyyy
    EXPECT_LT(widths[5], widths[1]);
}

TEST(XlsFileWriter, LargestSheetFitsAndOneRowOrColumnMoreIsRefused) {
    TempDir dir;
    Sheet fits("Лист1");
    // The last valid indices are 65535 and 255; one cell there is enough to stretch the sheet to
    // its full size.
    fits.SetNumber(65535, 255, 1);
    WriteXlsFile(fits, (dir / "fits.xls").string());
    EXPECT_THAT(test::DumpXls(dir / "fits.xls", "--dims"), Contains("dims 65536 256"));

    struct Case {
        uint32_t row, col;
        const char* message;
    };
    for (const Case& c : {Case{65536, 0, "Лист не помещается в файл Excel 97-2003: строк 65537, допустимо не более 65536"},
                          Case{0, 256, "Лист не помещается в файл Excel 97-2003: колонок 257, допустимо не более 256"}}) {
        Sheet sheet("Лист1");
        sheet.SetText(0, 0, "a");
        // Sheet itself accepts this position; the limits of the format are applied only when the
        // file is written.
        sheet.SetNumber(c.row, c.col, 1);
        const auto file = dir / "big.xls";
        try {
            WriteXlsFile(sheet, file.string());
            ADD_FAILURE();
        } catch (const ESheetError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused sheet must not leave a file behind, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(XlsFileWriter, ReplacesAnExistingFileWholeOrNotAtAll) {
    TempDir dir;
    const auto file = dir / "r.xls";
    { std::ofstream(file) << "old contents"; }
    Sheet sheet("Лист1");
    sheet.SetText(0, 0, "новое");
    WriteXlsFile(sheet, file.string());
    EXPECT_THAT(DumpXls(file), Contains("cell A1 text новое fmt=General border=0,0,0,0"));

    // A write that stops half way leaves the previous file and nothing else.
    const std::string before = test::ReadFile(file);
    {
        // The block ends with the writing unfinished, and the destructor has to discard the
        // temporary file without touching the target.
        Ole2StreamFile partial(file.string(), "Workbook");
        const std::string junk(100000, 'x');
        partial.Stream().Write(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
        // Meanwhile the data go to a temporary file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
        EXPECT_EQ(test::ReadFile(file), before);
    }
    EXPECT_EQ(test::ReadFile(file), before);
    // One entry is left, the workbook itself, so the temporary file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(XlsFileWriter, MissingFolderIsAClearError) {
    TempDir dir;
    Sheet sheet("Лист1");
    // The folder "нет" is never created, so the file cannot be created in it.
    const auto file = dir / "нет" / "x.xls";
    try {
        WriteXlsFile(sheet, file.string());
        ADD_FAILURE();
    } catch (const ESheetError& e) {
        // Only the beginning is compared, as the rest of the message gives the cause.
        EXPECT_THAT(e.what(), StartsWith("Ошибка создания файла " + file.string() + ": "));
    }
}

TEST(XlsFileWriter, EmptySheetIsAValidWorkbook) {
    TempDir dir;
    WriteXlsFile(Sheet("Пусто"), (dir / "e.xls").string());
    // With no cells the size is 0 by 0, and the file must still open in the reader.
    EXPECT_THAT(DumpXls(dir / "e.xls"), Contains("dims 0 0"));
}

}  // namespace
}  // namespace lgx::xls
