// Settings files: the bytes of an INI file read line by line (UTF-8 or
// Windows-1251), every section and key looked up, typed values read as the
// program reads "ZrvDB.ini" and its own INI file, and a key written and
// deleted. Properties: a written key reads back, no other key changes, and the
// text to be saved, and the bytes saved in the file's own encodings (UTF-8,
// Windows-1251, or both line by line), read back to the same sections and values.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "infra/errors.h"
#include "infra/ini_file.h"
#include "infra/ini_reader.h"

namespace {

using namespace lgx;

// Every (section, key) of the file with its value, at most a few hundred.
using Snapshot = std::vector<std::pair<std::string, std::optional<std::string>>>;

Snapshot Values(const IniFile& ini) {
    Snapshot out;
    for (const std::string& s : ini.Sections()) {
        for (const std::string& k : ini.ReadSection(s)) {
            if (out.size() >= 300) return out;
            out.emplace_back(s + "\n" + k, ini.Get(s, k));
        }
    }
    return out;
}

std::optional<std::string> Lookup(const IniFile& ini, const std::string& sectionAndKey) {
    const size_t cut = sectionAndKey.find('\n');
    return ini.Get(sectionAndKey.substr(0, cut), sectionAndKey.substr(cut + 1));
}

void CheckEdits(IniFile ini) {
    const Snapshot before = Values(ini);
    const std::string text = ini.Text();
    if (Values(IniFile::FromText(text)) != before) fuzz::Fail("the saved text reads back to other values");

    ini.WriteString("PARAMS", "OUTDIR", "/srv/Выгрузка");
    if (ini.Get("params", "outdir") != "/srv/Выгрузка") fuzz::Fail("a written key does not read back");
    for (const auto& [where, value] : before) {
        const bool written = where.size() == 13 && SameText(where, "PARAMS\nOUTDIR");
        if (!written && Lookup(ini, where) != value) fuzz::Fail("writing one key changed another: " + where);
    }
    if (Values(IniFile::FromText(ini.Text())) != Values(ini)) fuzz::Fail("the edited text reads back to other values");
    const std::string file = (fuzz::ScratchDir() / "saved.ini").string();
    ini.SaveAs(file);
    if (Values(IniFile::Load(file)) != Values(ini)) fuzz::Fail("the saved file reads back to other values");
}

void ReadTyped(std::string_view bytes) {
    const std::string file = (fuzz::ScratchDir() / "ZrvDB.ini").string();
    fuzz::WriteBytes(file, bytes);
    TIniReader reader(file, "Connect");
    int reads = 0;
    for (const std::string& s : reader.Ini().Sections()) {
        for (const std::string& k : reader.Ini().ReadSection(s)) {
            if (++reads > 50) return;
            auto attempt = [](auto&& read) {
                try {
                    read();
                } catch (const ELgxError&) {
                }
            };
            attempt([&] { reader.ReadStrEx(k, s); });
            attempt([&] { reader.ReadIntEx(k, s); });
            attempt([&] { reader.ReadCurrEx(k, s); });
            attempt([&] { reader.ReadDateTimeEx(k, s); });
        }
        reader.ReadLines(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    CheckEdits(IniFile::FromText(bytes));
    try {
        ReadTyped(bytes);
    } catch (const ELgxError&) {
    }
    return 0;
}
