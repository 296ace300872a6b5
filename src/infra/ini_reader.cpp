/*
 * Reads typed settings from an INI file that the constructor loads once, so later changes on disk
 * are not seen. Value lookups go through ReadStr, where an empty section name is replaced by
 * FDefSection. The plain readers fall back to a default, while the Ex forms throw an error naming
 * the file, section and parameter. Currency text is turned into a scaled integer by
 * TryParseCurrency.
 */
#include "infra/ini_reader.h"

#include <filesystem>

#include "infra/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace lgx {

TIniReader::TIniReader(const std::string& fileName, std::string defSection)
    : FDefSection(std::move(defSection)), FFileName(FullName(fileName)) {
    // Checked here because IniFile::Load answers a missing file with an empty object instead of an
    // error.
    if (!FileExists(FFileName)) throw ELgxError("Не найден файл настроек " + fileName);
    FIni = IniFile::Load(FFileName);
}

std::string TIniReader::FullName(const std::string& fileName) {
    if (fileName.find(kPathDelim) != std::string::npos) return fileName;
    return ExeDir() + fileName;
}

bool TIniReader::IniFileExists(const std::string& fileName) {
    return FileExists(FullName(fileName));
}

std::string TIniReader::Sect(std::string_view section) const {
    return section.empty() ? FDefSection : std::string(section);
}

// def is used only when the key is absent; a present but empty value comes back empty.
std::string TIniReader::ReadStr(std::string_view ident, std::string_view def, std::string_view section) const {
    return Trim(FIni.ReadString(Sect(section), ident, def));
}

std::string TIniReader::ReadStrEx(std::string_view ident, std::string_view section) const {
    std::string v = ReadStr(ident, "", section);
    if (v.empty())
        throw ELgxError("В файле " + ExtractFileName(FFileName) + " секция [" + Sect(section) +
                        "] отсутствует обязательный параметр " + std::string(ident));
    return v;
}

void TIniReader::RaiseInvalid(std::string_view ident, std::string_view value, std::string_view section) const {
    throw ELgxError("В файле " + ExtractFileName(FFileName) + " секция [" + Sect(section) + "] параметр " +
                    std::string(ident) + " содержит неправильное значение \"" + std::string(value) + "\"");
}

std::string TIniReader::ReadLines(std::string_view section) const {
    std::string out;
    for (const auto& line : FIni.ReadSectionValues(Sect(section))) out += line + "\r\n";
    return out;
}

Decimal TIniReader::ReadCurr(std::string_view ident, Decimal def, std::string_view section) const {
    Decimal d;
    std::string v = ReadStr(ident, "", section);
    // Malformed text yields def just as an absent value does; ReadCurrEx throws in both cases.
    return !v.empty() && TryParseCurrency(v, d) ? d : def;
}

Decimal TIniReader::ReadCurrEx(std::string_view ident, std::string_view section) const {
    Decimal d;
    std::string v = ReadStrEx(ident, section);
    if (!TryParseCurrency(v, d)) RaiseInvalid(ident, v, section);
    return d;
}

std::string TIniReader::ReadString(const std::string& fileName, std::string_view section, std::string_view ident,
                                   std::string_view def) {
    if (!IniFileExists(fileName)) return std::string(def);
    TIniReader r(fileName);
    return r.ReadStr(ident, def, section);
}

// Builds the value times 10000: "12,5" gives mant 125 with one decimal, and three padding steps
// make it 125000. out is written only on success.
bool TryParseCurrency(std::string_view text, Decimal& out) {
    std::string_view s = text;
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    int64_t mant = 0;
    int frac = -1;  // digits after the separator; -1 before it
    bool digits = false, roundUp = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' || c == ',') {
            // A second separator fails, so "1.234,56" is refused rather than read as grouped.
            if (frac >= 0) return false;
            frac = 0;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (frac >= 4) {
                // Beyond four decimals only the first dropped digit matters.
                if (frac == 4) roundUp = c >= '5';
                ++frac;
                continue;
            }
            // Leaves room for the largest digit: mant * 10 + 9 still fits.
            if (mant > (INT64_MAX - 9) / 10) return false;
            mant = mant * 10 + (c - '0');
            if (frac >= 0) ++frac;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    for (int f = frac < 0 ? 0 : frac; f < 4; ++f) {
        if (mant > INT64_MAX / 10) return false;
        mant *= 10;
    }
    // Runs before the sign is applied, so halves round away from zero: "-1,00005" gives -10001.
    // Dropped digits imply that no padding took place, and the guard in the digit loop leaves room
    // for adding one.
    if (roundUp) ++mant;
    out = Decimal{neg ? -mant : mant, 4};
    return true;
}

}  // namespace lgx
