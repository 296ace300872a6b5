#include "app/run_switches.h"

#include <cctype>

#include "infra/settings_keys.h"

namespace lgx {
namespace {

bool IsSwitchChar(char c) { return c == '-' || c == '/'; }

// Switch names are Latin, so an ASCII case-insensitive compare is enough; bytes
// of Cyrillic UTF-8 text never equal a Latin letter.
bool StartsWithNoCase(const std::string& s, size_t from, const std::string& prefix) {
    if (s.size() - from < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[from + i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

namespace {

// The position of "-L"; Args.size() when there is none.
size_t ImportSwitchAt(const std::vector<std::string>& Args) {
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (a.size() == 2 && IsSwitchChar(a[0]) && StartsWithNoCase(a, 1, std::string(sw::Import))) return i;
    }
    return Args.size();
}

}  // namespace

std::optional<std::string> FindImportFileSwitch(const std::vector<std::string>& Args) {
    const size_t i = ImportSwitchAt(Args);
    if (i == Args.size()) return std::nullopt;
    // The argument after "-L" is the file whatever it starts with ("/data/x.xml"
    // is a path, not a switch).
    return i + 1 < Args.size() ? Args[i + 1] : std::string();
}

std::optional<std::string> FindSwitchValue(const std::vector<std::string>& Args, const std::string& Name) {
    // On purpose: the pattern file of "-L" is never read as a switch, because an
    // absolute path such as "/check/x.xml" or "/tmp/x.xml" would otherwise turn
    // an import into a check or set the period type.
    const size_t importFile = ImportSwitchAt(Args) + 1;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (i == importFile) continue;
        if (a.empty() || !IsSwitchChar(a[0]) || !StartsWithNoCase(a, 1, Name)) continue;
        std::string value = a.substr(1 + Name.size());
        if (!value.empty() && value[0] == ':') value.erase(0, 1);
        return value;
    }
    return std::nullopt;
}

}  // namespace lgx
