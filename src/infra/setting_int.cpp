/*
 * Turns the outcome of CheckStrToIntRange into a value, an empty result or an exception;
 * SettingInt builds on TrySettingInt and makes the empty result an error too.
 */
#include "infra/setting_int.h"

namespace lgx {

std::string SettingRangeMessage(std::string_view what, std::string_view text, int64_t min, int64_t max) {
    return "Неверное значение " + std::string(what) + ": \"" + std::string(text) + "\" (ожидается целое число от " +
           std::to_string(min) + " до " + std::to_string(max) + ")";
}

std::optional<int64_t> TrySettingInt(std::string_view text, int64_t min, int64_t max, std::string_view what) {
    int64_t v = 0;
    switch (CheckStrToIntRange(text, min, max, v)) {
        case TIntTextCheck::Ok: return v;
        case TIntTextCheck::NotInteger: return std::nullopt;
        // Leaves the switch for the throw below: with limits 0 to 255, the text "300" ends up
        // there.
        case TIntTextCheck::OutOfRange: break;
    }
    throw ESettingRangeError(SettingRangeMessage(what, text, min, max));
}

int64_t SettingInt(std::string_view text, int64_t min, int64_t max, std::string_view what) {
    auto v = TrySettingInt(text, min, max, what);
    if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return *v;
}

}  // namespace lgx
