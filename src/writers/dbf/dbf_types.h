// Table versions, field definitions and the error class of the DBF table
// component (dbf_table.h).
#pragma once

#include <string>

#include "infra/errors.h"

namespace lgx {

// The four table versions the program writes. Only the header layout and the
// accepted field types differ; the byte rules are in dbf_layout.h.
enum class TDbfVersion { DBase3, DBase4, DBase7, FoxPro };

// Pattern level to version: 3, 4, 7 and 25; any other number gives dBase IV.
TDbfVersion DbfVersionFromLevel(int level);

// Whether a table of this version may hold a field of this type letter:
// C, N, L, D always; F from dBase IV on (FoxPro too); I and @ at dBase 7 only.
// T is accepted by none.
bool DbfVersionAcceptsType(TDbfVersion version, char type);

// The pattern writer's check by the level number itself: F needs 4 or more,
// I and @ 7 or more, T 25 or more; C, N, L, D are always allowed.
bool DbfLevelAllowsType(int level, char type);

// "dBase III", "dBase IV", "dBase 7", "FoxPro" (for messages).
const char* DbfVersionName(TDbfVersion version);

// One field as defined by the caller. For D, L, I and @ the stored length is
// fixed (8, 1, 4, 8) and the given one is ignored; decimals count for N and F.
struct TDbfFieldDef {
    std::string name;  // UTF-8
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

// "SUM N(12,2)", "NAME C(20)", "DT D" — how messages name a field.
std::string DbfFieldTitle(const TDbfFieldDef& f);

// Every failure of the component: creation, conversion, writing. The text is
// the Russian message; the calling writer adds its own context in front.
class EDbfError : public ELgxError {
public:
    using ELgxError::ELgxError;
};

}  // namespace lgx
