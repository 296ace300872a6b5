/*
 * Both kinds of edit run through one scanner that finds a lead character ("&" or ":") followed by
 * a whole name and copies the text around it. NumberMacroText applies it once per listed name,
 * each pass working on the previous result.
 */
#include "selection/macro_text.h"

namespace lgx {
namespace {

// Bytes from 0x80 up count as name characters, so a UTF-8 letter after a match makes it a longer
// name.
bool NameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string ReplaceToken(std::string_view sql, char lead, std::string_view name, std::string_view value) {
    std::string out;
    out.reserve(sql.size() + value.size());
    size_t pos = 0;
    for (;;) {
        size_t at = sql.find(lead, pos);
        while (at != std::string_view::npos) {
            size_t end = at + 1 + name.size();
            if (sql.compare(at + 1, name.size(), name) == 0 && (end >= sql.size() || !NameChar(sql[end]))) break;
            at = sql.find(lead, at + 1);
        }
        if (at == std::string_view::npos) {
            out.append(sql.substr(pos));
            return out;
        }
        out.append(sql.substr(pos, at - pos));
        out.append(value);
        // Scanning resumes after the token in the source, so the inserted value is never searched
        // and may contain the same token.
        pos = at + 1 + name.size();
    }
}

}  // namespace

std::string ReplaceMacroText(std::string_view sql, std::string_view name, std::string_view value) {
    return ReplaceToken(sql, '&', name, value);
}

std::string NumberParamText(std::string_view sql, std::string_view name, std::string_view suffix) {
    return ReplaceToken(sql, ':', name, ":" + std::string(name) + std::string(suffix));
}

std::string NumberMacroText(std::string_view sql, const std::vector<std::string_view>& names,
                            std::string_view suffix) {
    std::string s(sql);
    for (std::string_view n : names) s = ReplaceToken(s, '&', n, "&" + std::string(n) + std::string(suffix));
    return s;
}

}  // namespace lgx
