// Field names are matched without regard to letter case, as the database
// components do: "Sum", "SUM" and "sum" name the same field. Latin and Russian
// letters are folded; other characters compare as they are.
#pragma once

#include <string>
#include <string_view>

namespace lgx {

// The UTF-8 name in upper case, for comparisons.
std::string DbfNameKey(std::string_view utf8);

}  // namespace lgx
