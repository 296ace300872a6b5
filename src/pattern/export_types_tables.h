// The fixed tables of the export variables: the global parameters of the
// target accounting system, the record variables with the column (or value)
// each one reads, and the operation parameters an expression takes from the
// attributes of the current operation element. Also the VAT-rate variable
// bases and the characters removed from output file names.
#pragma once

#include <string_view>

namespace lgx {

struct TParams1c {
    int id;
    std::string_view name;
    std::string_view descr;
};

struct TParams {
    std::string_view name;
    std::string_view descr;
    std::string_view field;  // column the value is read from, or the value itself ("0")
};

struct TParamsOper {
    std::string_view Name;   // variable name used inside brackets
    std::string_view PName;  // attribute of the operation element
};

struct TOperListItem {
    int code;
    std::string_view name;
};

inline constexpr int Params1cCount = 31;
inline constexpr int ParamsCount = 291;
inline constexpr int ParamsOperCount = 58;
inline constexpr int sumParamsCount = 19;
inline constexpr int OperListCount = 26;

extern const TParams1c aParams1c[Params1cCount];
extern const TParams aParams[ParamsCount];
extern const TParamsOper aParamsOper[ParamsOperCount];
// The variables that exist once per VAT rate (the rate is appended to the name).
extern const std::string_view sumParams[sumParamsCount];
// Operation codes with their names (display only).
extern const TOperListItem aOperList[OperListCount];

// The value a global parameter has when nothing assigns it: empty except for
// the names of the goods groups by VAT rate.
std::string_view Params1cDefault(int id);

// The characters deleted from an evaluated output file name.
inline constexpr std::string_view ExcludeFileNameChars = "\"%&(),/<>[\\]{}";

}  // namespace lgx
