// The readers that parse with the process-wide format settings.
#include "infra/format.h"
#include "infra/ini_reader.h"

namespace lgx {

// A missing key, an empty value and text that is no integer all give def, because ReadStr is asked
// with "" as its own default.
int64_t TIniReader::ReadInt(std::string_view ident, int64_t def, std::string_view section) const {
    std::string v = ReadStr(ident, "", section);
    if (v.empty()) return def;
    auto n = TryStrToInt(v);
    return n ? *n : def;
}

// The dereference at the end relies on RaiseInvalid throwing. An empty value is not filtered here
// but goes to the parser like any other text.
int64_t TIniReader::ReadIntEx(std::string_view ident, std::string_view section) const {
    std::string v = ReadStrEx(ident, section);
    auto n = TryStrToInt(v);
    if (!n) RaiseInvalid(ident, v, section);
    return *n;
}

DateTime TIniReader::ReadDateTime(std::string_view ident, DateTime def, std::string_view section) const {
    std::string v = ReadStr(ident, "", section);
    if (v.empty()) return def;
    auto d = TryStrToDateTime(v);
    return d ? *d : def;
}

// Strict twin of ReadDateTime: text that does not parse raises with the ident, the value and the
// section.
DateTime TIniReader::ReadDateTimeEx(std::string_view ident, std::string_view section) const {
    std::string v = ReadStrEx(ident, section);
    auto d = TryStrToDateTime(v);
    if (!d) RaiseInvalid(ident, v, section);
    return *d;
}

}  // namespace lgx
