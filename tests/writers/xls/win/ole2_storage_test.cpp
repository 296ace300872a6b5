// The .xls container on Windows: the workbook written through ole32's
// structured storage reads back through the same API byte for byte, an
// existing file is replaced whole or not at all, and errors leave nothing.
// With LGX_READBACK_DIR set, the workbook is also left there for the Linux
// readers (scripts/test-win.sh reads it with xlrd).
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/win/wide_text.h"
#include "support/temp_dir.h"
#include "writers/xls/biff8_workbook.h"
#include "writers/xls/ole2_stream_file.h"
#include "writers/xls/xls_error.h"
#include "writers/xls/xls_file_writer.h"

namespace lgx::xls {
namespace {

// The named stream of a compound document, read through ole32.
std::string ReadStorageStream(const std::string& path, const wchar_t* name) {
    IStorage* storage = nullptr;
    HRESULT hr = StgOpenStorageEx(win::Widen(path).c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, STGFMT_STORAGE, 0,
                                  nullptr, nullptr, IID_IStorage, reinterpret_cast<void**>(&storage));
    if (FAILED(hr)) return "<no storage>";
    IStream* stream = nullptr;
    std::string bytes;
    if (SUCCEEDED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        char buf[4096];
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0) bytes.append(buf, got);
        stream->Release();
    } else {
        bytes = "<no stream>";
    }
    storage->Release();
    return bytes;
}

Sheet SampleSheet() {
    Sheet sheet("Выгрузка");
    const StyleId money = sheet.AddStyle({Border::Thin, "0.00"});
    sheet.SetText(0, 0, "Номер");
    sheet.SetText(0, 1, "Сумма");
    sheet.SetText(1, 0, "000123");
    sheet.SetNumber(1, 1, 12.5, money);
    sheet.SetNumber(2, 1, -1234567.891, money);
    return sheet;
}

TEST(XlsStorageWindows, WorkbookReadsBackThroughTheSystemStorage) {
    test::TempDir dir;
    const std::string file = dir.dir() + "Отчёт за январь.xls";
    const Sheet sheet = SampleSheet();
    WriteXlsFile(sheet, file);

    VectorSink expected;
    biff8::WriteWorkbookStream(sheet, expected);
    const std::string stream = ReadStorageStream(file, L"Workbook");
    ASSERT_EQ(stream.size(), expected.bytes.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), expected.bytes.begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    // The first record is the BIFF8 workbook BOF.
    EXPECT_EQ(static_cast<uint8_t>(stream[0]), 0x09);
    EXPECT_EQ(static_cast<uint8_t>(stream[1]), 0x08);

    const std::string keep = GetEnvVar("LGX_READBACK_DIR");
    if (!keep.empty()) {
        ASSERT_TRUE(OsCopyFile(file, IncludeTrailingPathDelimiter(keep) + "sample.xls"));
    }
}

TEST(XlsStorageWindows, ExistingFileIsReplacedWholeOrNotAtAll) {
    test::TempDir dir;
    const std::string file = dir.Write("r.xls", "old contents");
    {
        Ole2StreamFile partial(file, "Workbook");
        const std::string junk(100000, 'x');
        partial.Stream().Write(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
        EXPECT_EQ(test::ReadFileText(file), "old contents");
    }
    EXPECT_EQ(test::ReadFileText(file), "old contents");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.dir(), entries));
    EXPECT_EQ(entries.size(), 1u);

    WriteXlsFile(SampleSheet(), file);
    EXPECT_EQ(ReadStorageStream(file, L"Workbook").substr(0, 2), "\x09\x08");
}

TEST(XlsStorageWindows, MissingFolderIsAClearError) {
    test::TempDir dir;
    const std::string file = dir.dir() + "нет\\x.xls";
    try {
        WriteXlsFile(SampleSheet(), file);
        ADD_FAILURE();
    } catch (const ESheetError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка создания файла " + file + ": ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace lgx::xls
