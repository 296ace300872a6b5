// The bytes of a DBF table's header: the header block, the field descriptors
// and the terminator, for the four versions the program writes.
//
//   header block   32 bytes (dBase 7: 32 + 36 zero bytes)
//   descriptors    32 bytes each (dBase 7: 48)
//   0x0D 0x1A      both counted in the header length
//   records        deletion flag (space) + the fields, no separators
//   0x1A           after the last record
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "infra/text_encoder.h"
#include "writers/dbf/dbf_types.h"

namespace lgx {

// A validated field with its place in the record.
struct TDbfColumn {
    TDbfFieldDef def;        // as given (D, L, I, @ with their stored length)
    std::string storedName;  // the name's bytes as written: code page, cut
    int offset = 0;          // from the record's first byte (the deletion flag)
    int size = 0;            // bytes in the record
};

struct TDbfDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};

uint8_t DbfVersionByte(TDbfVersion version);     // 0x03, dBase 7: 0x04
int DbfHeaderBlockSize(TDbfVersion version);     // 32, dBase 7: 68
int DbfDescriptorSize(TDbfVersion version);      // 32, dBase 7: 48
int DbfNameBytes(TDbfVersion version);           // 10, dBase 7: 31

// Checks the definitions against the version and lays them out in the
// record. Names are converted by the table's encoder (Windows-1251, or 866
// for an OEM table) and cut to the version's name length. Throws EDbfError
// naming the field at fault.
std::vector<TDbfColumn> LayoutDbfFields(const std::vector<TDbfFieldDef>& fields, TDbfVersion version,
                                        const TTextEncoder& text);

uint16_t DbfHeaderLength(TDbfVersion version, size_t fieldCount);
uint16_t DbfRecordLength(const std::vector<TDbfColumn>& columns);

// The 32 bytes of the header block.
void WriteDbfHeaderBlock(uint8_t* out, TDbfVersion version, const TDbfDate& created, uint32_t recordCount,
                         uint16_t headerLength, uint16_t recordLength);

// The whole header: block, descriptors, 0x0D, 0x1A.
std::string BuildDbfHeader(TDbfVersion version, const TDbfDate& created, uint32_t recordCount,
                           const std::vector<TDbfColumn>& columns);

// Offset and size of the record count inside the header block.
inline constexpr int kDbfRecordCountOffset = 4;

}  // namespace lgx
