/*
 * Maps pattern levels to table versions, decides which field type letters a version or a bare
 * level accepts, and builds the names that messages use. All functions are plain lookups without
 * state.
 */
#include "writers/dbf/dbf_types.h"

namespace lgx {

TDbfVersion DbfVersionFromLevel(int level) {
    switch (level) {
        case 3: return TDbfVersion::DBase3;
        case 7: return TDbfVersion::DBase7;
        case 25: return TDbfVersion::FoxPro;
        default: return TDbfVersion::DBase4;
    }
}

bool DbfVersionAcceptsType(TDbfVersion version, char type) {
    switch (type) {
        case 'C':
        case 'N':
        case 'L':
        case 'D': return true;
        case 'F': return version != TDbfVersion::DBase3;
        case 'I':
        case '@': return version == TDbfVersion::DBase7;
        default: return false;
    }
}

// Looser than DbfVersionAcceptsType: level 25 passes I, @ and T here, while that function refuses
// all three for FoxPro. Neither check can stand in for the other.
bool DbfLevelAllowsType(int level, char type) {
    switch (type) {
        case 'C':
        case 'N':
        case 'L':
        case 'D': return true;
        case 'F': return level >= 4;
        case 'I':
        case '@': return level >= 7;
        case 'T': return level >= 25;
        default: return false;
    }
}

const char* DbfVersionName(TDbfVersion version) {
    switch (version) {
        case TDbfVersion::DBase3: return "dBase III";
        case TDbfVersion::DBase4: return "dBase IV";
        case TDbfVersion::DBase7: return "dBase 7";
        case TDbfVersion::FoxPro: return "FoxPro";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Decimals appear only above 0, so an N field of length 5 without them reads "QTY N(5)".
std::string DbfFieldTitle(const TDbfFieldDef& f) {
    std::string t = f.name + " " + f.type;
    if (f.type == 'C') t += "(" + std::to_string(f.length) + ")";
    if (f.type == 'N' || f.type == 'F') {
        t += "(" + std::to_string(f.length);
        if (f.decimals > 0) t += "," + std::to_string(f.decimals);
        t += ")";
    }
    return t;
}

}  // namespace lgx
