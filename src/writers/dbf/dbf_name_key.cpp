/*
 * Folds a UTF-8 name to upper case in place, without changing its length, so that keys can be
 * compared as plain strings.
 */
#include "writers/dbf/dbf_name_key.h"

namespace lgx {

std::string DbfNameKey(std::string_view s) {
    std::string key(s);
    for (size_t i = 0; i < key.size(); ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        if (c >= 'a' && c <= 'z') {
            key[i] = static_cast<char>(c - 32);
        } else if (i + 1 < key.size() && (c == 0xD0 || c == 0xD1)) {
            auto n = static_cast<unsigned char>(key[i + 1]);
            if (c == 0xD0 && n >= 0xB0 && n <= 0xBF) {  // а..п -> А..П
                key[i + 1] = static_cast<char>(n - 0x20);
            } else if (c == 0xD1 && n >= 0x80 && n <= 0x8F) {  // р..я -> Р..Я
                // The lead byte changes as well: р is D1 80, while Р is D0 A0.
                key[i] = static_cast<char>(0xD0);
                key[i + 1] = static_cast<char>(n + 0x20);
            } else if (c == 0xD1 && n == 0x91) {  // ё -> Ё
                key[i] = static_cast<char>(0xD0);
                key[i + 1] = static_cast<char>(0x81);
            }
            // Steps over the second byte of the pair, already handled here.
            ++i;
        }
    }
    return key;
}

}  // namespace lgx
