/*
 * Swaps the X's ending a template for random characters, stopping at the first other character.
 */
#include "platform/win/temp_name.h"

#include <random>

namespace lgx::win {

std::string FillTempTemplate(const std::string& tmpl) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 rng{std::random_device{}()};
    // sizeof is 63 with the zero byte, so the indexes run 0 to 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string name = tmpl;
    for (size_t i = name.size(); i > 0 && name[i - 1] == 'X'; --i) name[i - 1] = kChars[pick(rng)];
    return name;
}

}  // namespace lgx::win
