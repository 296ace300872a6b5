// TIniReader: reads a settings file such as the host product's "ZrvDB.ini",
// with the program's Russian messages for missing and invalid values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "infra/ini_file.h"
#include "infra/value.h"

namespace lgx {

class TIniReader {
public:
    // Resolves the name with FullName and loads the whole file. Raises
    // "Не найден файл настроек " + FileName (as given) when it is missing.
    explicit TIniReader(const std::string& fileName, std::string defSection = "");

    // A name without a folder separator is taken relative to the executable's
    // folder; a name with one is used unchanged.
    static std::string FullName(const std::string& fileName);
    static bool IniFileExists(const std::string& fileName);

    // An empty section argument means DefSection.
    std::string ReadStr(std::string_view ident, std::string_view def = "", std::string_view section = "") const;
    // Raises "В файле %s секция [%s] отсутствует обязательный параметр %s" for
    // an absent or empty value.
    std::string ReadStrEx(std::string_view ident, std::string_view section = "") const;
    int64_t ReadInt(std::string_view ident, int64_t def, std::string_view section = "") const;
    int64_t ReadIntEx(std::string_view ident, std::string_view section = "") const;
    // Four-decimal currency; "." and "," both act as the decimal separator.
    Decimal ReadCurr(std::string_view ident, Decimal def, std::string_view section = "") const;
    Decimal ReadCurrEx(std::string_view ident, std::string_view section = "") const;
    // Date-time in the process-wide format settings.
    DateTime ReadDateTime(std::string_view ident, DateTime def, std::string_view section = "") const;
    DateTime ReadDateTimeEx(std::string_view ident, std::string_view section = "") const;
    // All lines of the section in key=value form, each followed by CR LF.
    std::string ReadLines(std::string_view section = "") const;
    // Raises "В файле %s секция [%s] параметр %s содержит неправильное значение "%s"".
    [[noreturn]] void RaiseInvalid(std::string_view ident, std::string_view value,
                                   std::string_view section = "") const;

    // Default when the resolved file does not exist; otherwise the trimmed value.
    static std::string ReadString(const std::string& fileName, std::string_view section, std::string_view ident,
                                  std::string_view def = "");

    const std::string& FileName() const { return FFileName; }
    const IniFile& Ini() const { return FIni; }
    std::string FDefSection;

private:
    std::string Sect(std::string_view section) const;

    IniFile FIni;
    std::string FFileName;
};

// Currency text to a four-decimal value, either "." or "," as the separator.
bool TryParseCurrency(std::string_view text, Decimal& out);

}  // namespace lgx
