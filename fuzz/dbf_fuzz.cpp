// DBF tables as a pattern defines them: the version from the pattern's level,
// the code page, the fields (name, type letter, size, precision) and the
// record values a pattern's expressions give, written to a file and the file
// checked against what the table reports.
//
// Input, parts separated by zero bytes: "LEVEL FLAGS" (flags: 1 = code page
// 866, 2 = buffered writes, 4 = replace on commit), then one part per field
// "NAME TYPE SIZE PRECISION", then "--", then the values, field by field and
// record by record.
//
// Properties: the file holds the header the table reports, exactly the posted
// records and the end marker; a table that is not committed leaves nothing
// behind.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "writers/dbf/dbf_table.h"

namespace {

using namespace lgx;
namespace fs = std::filesystem;

int IntOr(const std::string& word, int def) {
    auto v = TryStrToInt(word);
    return v && *v >= -100000 && *v <= 100000 ? static_cast<int>(*v) : def;
}

uint32_t Le(const std::string& b, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t{static_cast<unsigned char>(b[at + i])} << (8 * i);
    return v;
}

void CheckFile(const fs::path& file, uint32_t records, uint16_t headerLength, uint16_t recordLength) {
    const std::string b = fuzz::ReadBytes(file);
    if (b.size() < 32) fuzz::Fail("the table has no header");
    if (Le(b, 4, 4) != records) fuzz::Fail("the record count in the header is not the posted one");
    if (Le(b, 8, 2) != headerLength || Le(b, 10, 2) != recordLength) fuzz::Fail("header or record length differs");
    const uint64_t expected = headerLength + uint64_t{records} * recordLength + (records > 0 ? 1 : 0);
    if (b.size() != expected) fuzz::Fail("the file size does not match its header");
    if (b.back() != 0x1A) fuzz::Fail("the table does not end with its marker");
    if (b[headerLength - 2] != 0x0D) fuzz::Fail("the field descriptors do not end with 0x0D");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::SplitParts(fuzz::AsText(data, size));
    if (parts.size() > 400) return 0;
    std::istringstream head{std::string(parts[0])};
    std::string levelWord, flagsWord;
    head >> levelWord >> flagsWord;
    const int flags = IntOr(flagsWord, 0);

    const fs::path dir = fuzz::ScratchDir() / "dbf";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "OUT.DBF";

    TDbfTable t;
    t.SetFileName(file.string());
    t.SetVersion(DbfVersionFromLevel(IntOr(levelWord, 3)));
    t.SetOem(flags & 1);
    t.SetWriteBuffer(flags & 2 ? 4096 : 0);
    t.SetReplaceOnCommit(flags & 4);
    t.SetCreationDate(2024, 3, 15);

    size_t i = 1;
    for (; i < parts.size() && parts[i] != "--"; ++i) {
        std::istringstream def{std::string(parts[i])};
        std::string name, type, length, decimals;
        def >> name >> type >> length >> decimals;
        try {
            t.AddField(name, type.empty() ? 'C' : type[0], IntOr(length, 0), IntOr(decimals, 0));
        } catch (const ELgxError&) {
            return 0;
        }
    }
    try {
        t.Create();
    } catch (const ELgxError&) {
        if (t.Active()) fuzz::Fail("a table that failed to create is open");
        return 0;
    }

    // Records are posted when every value of theirs was set; a failed value
    // drops the record, as the pattern writer does.
    const int fields = t.FieldCount();
    bool posted = false;
    for (++i; i < parts.size();) {
        t.Append();
        bool ok = true;
        for (int f = 0; f < fields && i < parts.size(); ++f, ++i) {
            try {
                t.SetText(f, parts[i]);
                t.GetValue(f);
                t.IsBlank(f);
                t.AsFloat(f);
            } catch (const ELgxError&) {
                ok = false;
            }
        }
        if (ok) {
            t.Post();
            posted = true;
        } else {
            t.Cancel();
        }
    }
    if (!posted && (flags & 8)) {
        // A table that is closed without a commit in replace mode leaves nothing.
        t.Close();
        const bool any = fs::directory_iterator(dir) != fs::directory_iterator();
        if ((flags & 4) && any) fuzz::Fail("an uncommitted table left a file behind");
        return 0;
    }
    const uint32_t records = t.RecordCount();
    const uint16_t headerLength = t.HeaderLength(), recordLength = t.RecordLength();
    t.Commit();
    CheckFile(file, records, headerLength, recordLength);
    return 0;
}
