/*
 * Derives an operation code from the attributes of one element and stores it there, so a later
 * call returns the stored code without looking at DOCTYPE or PAYMENTSSTR again.
 */
#include "pattern/expr/oper_id.h"

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/setting_int.h"

namespace lgx {
namespace {

// The cast matters where char is signed: bytes of Cyrillic UTF-8 text would be negative and get
// cut off as blanks.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Compares whole trimmed words, so "1, 2" has the word "2" but "12" does not.
bool HasWord(std::string_view list, std::string_view word) {
    size_t pos = 0;
    for (;;) {
        size_t comma = list.find(',', pos);
        std::string_view w = list.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (TrimBlanks(w) == word) return true;
        if (comma == std::string_view::npos) return false;
        pos = comma + 1;
    }
}

}  // namespace

int GetOperId(OperElement* docNode) {
    if (!docNode) return -999;
    // Both go into the operation code of the result (a 16-bit DOCTYPE column).
    const std::string where = " узла " + docNode->TagName();
    // A code already present is returned as it stands; even 40 is not split into 98 or 99.
    if (auto vk = docNode->Attribute("КодОперацииВК")) {
        auto v = TrySettingIntOf<int16_t>(*vk, "атрибута КодОперацииВК" + where);
        if (!v)
            throw ELgxError("Ошибка!" + docNode->TagName() + " : ошибка значения атрибута опреации \"КодОперацииВК\".");
        return *v;
    }
    int code = 0;
    if (auto dt = docNode->Attribute("DOCTYPE")) code = SettingIntOf<int16_t>(*dt, "атрибута DOCTYPE" + where);
    if (code == 40) code = HasWord(docNode->Attribute("PAYMENTSSTR").value_or(""), "2") ? 99 : 98;
    docNode->AddAttribute("КодОперацииВК", std::to_string(code));
    return code;
}

}  // namespace lgx
