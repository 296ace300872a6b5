/*
 * Turns a textual layout list into field definitions and applies them to a table object.
 * ParseDbfFields cuts the list at its top-level commas, ParseEntry takes one piece apart and
 * Number checks the lengths. Parse errors are thrown before a definition exists, so DefineDbfTable
 * works only with a layout that parsed completely.
 */
#include "customers/dbf_table_def.h"

#include <cctype>
#include <climits>

#include "infra/errors.h"
#include "infra/format.h"

namespace lgx {

namespace {

// The result is a view into the caller's text and lives no longer than it. The cast matters
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Surrounding spaces are accepted, so "N(15, 2)" works; a negative, empty or oversized number
// throws. The entry serves only the message.
int Number(std::string_view s, std::string_view entry) {
    auto v = TryStrToIntRange(Trim(s), 0, INT_MAX);
    if (!v) throw ELgxError("Неверное описание поля DBF: " + std::string(entry));
    return static_cast<int>(*v);
}

// "NAME T" or "NAME T(len)" or "NAME T(len,dec)".
TDbfFieldDef ParseEntry(std::string_view entry) {
    const auto bad = [&] { return ELgxError("Неверное описание поля DBF: " + std::string(entry)); };
    std::string_view e = Trim(entry);
    const size_t space = e.find(' ');
    if (space == std::string_view::npos || space == 0) throw bad();
    TDbfFieldDef f;
    f.name = std::string(e.substr(0, space));
    std::string_view rest = Trim(e.substr(space + 1));
    if (rest.empty()) throw bad();
    f.type = rest.front();
    rest.remove_prefix(1);
    if (!rest.empty()) {
        // Testing both ends proves that at least two characters are present, so size() - 2 cannot
        // wrap. For "SUM N(15,2)" the inside is "15,2", giving length 15 and decimals 2.
        if (rest.front() != '(' || rest.back() != ')') throw bad();
        rest = rest.substr(1, rest.size() - 2);
        const size_t comma = rest.find(',');
        f.length = Number(rest.substr(0, comma), entry);
        if (comma != std::string_view::npos) f.decimals = Number(rest.substr(comma + 1), entry);
    } else if (f.type == 'C' || f.type == 'N' || f.type == 'F') {
        throw bad();
    }
    return f;
}

}  // namespace

std::vector<TDbfFieldDef> ParseDbfFields(std::string_view layout) {
    std::vector<TDbfFieldDef> fields;
    int depth = 0;
    size_t start = 0;
    // The loop runs one step past the end, where a made-up comma closes the last entry. In "A D, B
    // N(5,2)" the comma at index 3 splits at depth 0, while the one at index 10 is at depth 1 and
    // stays inside its entry.
    for (size_t i = 0; i <= layout.size(); ++i) {
        const bool end = i == layout.size();
        const char c = end ? ',' : layout[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (depth < 0 || (end && depth != 0))
            throw ELgxError("Неверное описание поля DBF: " + std::string(layout.substr(start)));
        if (c == ',' && depth == 0) {
            // Blank pieces are dropped, so a trailing comma or an empty layout adds no field.
            if (!Trim(layout.substr(start, i - start)).empty()) fields.push_back(ParseEntry(layout.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

TDbfTableDef DbfTableDef(TDbfVersion version, bool oem, std::string_view layout) {
    return TDbfTableDef{version, oem, ParseDbfFields(layout)};
}

void DefineDbfTable(TDbfTable& table, const TDbfTableDef& def, const std::string& path, const TTextEncoder& encoder) {
    // The old fields are cleared first because a caller may reuse one table object for several
    // files, and AddField would otherwise extend the previous layout.
    table.Close();
    table.ClearFields();
    table.SetFileName(path);
    table.SetVersion(def.Version);
    table.SetEncoder(encoder, def.Oem);
    for (const TDbfFieldDef& f : def.Fields) table.AddField(f);
}

}  // namespace lgx
