// Field types of a fetched result, named as the program's datasets know them.
#pragma once

#include <cstdint>
#include <string>

namespace lgx {

enum class TFieldType : uint8_t {
    ftUnknown,
    ftBoolean,
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftLargeint,  // 64-bit integer
    ftFloat,     // floating point
    ftFMTBcd,    // NUMERIC / DECIMAL: fixed-point Decimal
    ftDate,
    ftTime,
    ftDateTime,
    ftString,    // CHAR / VARCHAR, UTF-8
    ftMemo,      // text blob, read on demand
    ftBlob,      // binary blob, read on demand
};

// Describes one column of a result (or one parameter).
struct TColumnDef {
    std::string name;      // alias as the statement names it (upper case unless quoted)
    std::string relation;  // source table, empty for expressions
    std::string origin;    // source column, empty for expressions
    TFieldType type = TFieldType::ftUnknown;
    int scale = 0;         // decimal places of ftFMTBcd
    unsigned size = 0;     // declared length in characters of ftString
    bool fixedChar = false;  // CHAR: trailing blanks are trimmed
    // Bytes of the value in the source message (integers: also their range).
    uint8_t width = 0;
    // Source message layout (Firebird type, offsets into the message buffer).
    unsigned fbType = 0;
    unsigned fbLength = 0;
    unsigned msgOffset = 0;
    unsigned nullOffset = 0;
};

}  // namespace lgx
