// Integers of settings: attributes and elements of a pattern, keys of an INI
// file, switches of the command line. Each is read by the program's one rule
// (TryStrToInt) and checked against the type it goes into, so that a value
// never wraps: 4294967304 in a 32-bit field must not become 8.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "infra/format.h"

namespace lgx {

// An integer setting outside the limits of the type it goes into.
struct ESettingRangeError : ELgxError {
    using ELgxError::ELgxError;
};

// "Неверное значение <what>: "<text>" (ожидается целое число от <min> до <max>)".
// What names the setting in the genitive: "узла КодВыгрузки", "атрибута
// ИнтервалРасчетаТО узла Настройки", "параметра TYPE_ID".
std::string SettingRangeMessage(std::string_view what, std::string_view text, int64_t min, int64_t max);

// The setting within [min, max]; nullopt for a text that is no integer (the
// caller's default applies); ESettingRangeError for an integer outside the
// limits, also one beyond 64 bits.
std::optional<int64_t> TrySettingInt(std::string_view text, int64_t min, int64_t max, std::string_view what);
// The same where a text that is no integer is an error too: EConvertError
// with the conversion error's text ("'x' is not a valid integer value").
int64_t SettingInt(std::string_view text, int64_t min, int64_t max, std::string_view what);

// The two over the whole range of T.
template <class T>
std::optional<T> TrySettingIntOf(std::string_view text, std::string_view what) {
    using L = std::numeric_limits<T>;
    auto v = TrySettingInt(text, (L::min)(), (L::max)(), what);
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}
template <class T>
T SettingIntOf(std::string_view text, std::string_view what) {
    using L = std::numeric_limits<T>;
    return static_cast<T>(SettingInt(text, (L::min)(), (L::max)(), what));
}

}  // namespace lgx
