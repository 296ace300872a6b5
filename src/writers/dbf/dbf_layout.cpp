/*
 * Turns field definitions into the record layout and the header bytes of a table. LayoutDbfFields
 * checks the definitions, fixes the lengths that the type dictates and gives each field its
 * offset; the columns it returns are the input of DbfRecordLength and BuildDbfHeader. Those two
 * check nothing themselves: their 16-bit casts and the name copies into the descriptors hold only
 * for columns that have passed LayoutDbfFields. No state is kept between calls.
 */
#include "writers/dbf/dbf_layout.h"

#include <cstring>
#include <unordered_set>

#include "writers/dbf/dbf_name_key.h"

namespace lgx {

namespace {

void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// strchr also finds the terminating zero of its list, so a '\0' type has to be refused separately.
// Whether a known letter suits the version is left to DbfVersionAcceptsType.
bool KnownType(char t) { return std::strchr("CNFLDI@T", t) != nullptr && t != '\0'; }

std::string Quoted(char t) { return std::string("\"") + t + "\""; }

// Length and decimals bytes of the descriptor: C spreads its 16-bit length
// over both.
void LengthBytes(const TDbfFieldDef& f, uint8_t& len, uint8_t& dec) {
    // A C field of 300 bytes (0x012C) gets 0x2C in the length byte and 0x01 in the decimals byte.
    // LayoutDbfFields sets decimals to 0 for C, so nothing is lost by reusing that byte.
    if (f.type == 'C') {
        len = static_cast<uint8_t>(f.length & 0xFF);
        dec = static_cast<uint8_t>(f.length >> 8);
    } else {
        len = static_cast<uint8_t>(f.length);
        dec = static_cast<uint8_t>(f.decimals);
    }
}

void WriteDescriptor32(uint8_t* d, const TDbfColumn& c) {
    // Clearing first gives the name its zero padding; the copy below writes only the name's own
    // bytes.
    std::memset(d, 0, 32);
    std::memcpy(d, c.storedName.data(), c.storedName.size());  // at most 10, byte 10 stays 0
    d[11] = static_cast<uint8_t>(c.def.type);
    LengthBytes(c.def, d[16], d[17]);
    PutLe32(d + 19, 1);
    d[23] = 1;
}

void WriteDescriptor48(uint8_t* d, const TDbfColumn& c) {
    std::memset(d, 0, 48);
    std::memcpy(d, c.storedName.data(), c.storedName.size());  // at most 31
    d[32] = static_cast<uint8_t>(c.def.type);
    LengthBytes(c.def, d[33], d[34]);
    d[37] = (c.def.type == 'I' || c.def.type == '@') ? 4 : 0;
    PutLe32(d + 42, 1);
}

}  // namespace

uint8_t DbfVersionByte(TDbfVersion version) { return version == TDbfVersion::DBase7 ? 0x04 : 0x03; }
int DbfHeaderBlockSize(TDbfVersion version) { return version == TDbfVersion::DBase7 ? 68 : 32; }
int DbfDescriptorSize(TDbfVersion version) { return version == TDbfVersion::DBase7 ? 48 : 32; }
int DbfNameBytes(TDbfVersion version) { return version == TDbfVersion::DBase7 ? 31 : 10; }

std::vector<TDbfColumn> LayoutDbfFields(const std::vector<TDbfFieldDef>& fields, TDbfVersion version,
                                        const TTextEncoder& text) {
    if (fields.empty()) throw EDbfError("Не задано ни одного поля таблицы");
    std::vector<TDbfColumn> cols;
    cols.reserve(fields.size());
    std::unordered_set<std::string> keys;
    int offset = 1;  // after the deletion flag
    for (size_t i = 0; i < fields.size(); ++i) {
        TDbfColumn c;
        c.def = fields[i];
        // f refers to the column's own copy, so the lengths and decimals set below reach the
        // column and leave the caller's definitions as they were.
        TDbfFieldDef& f = c.def;
        if (f.name.empty()) throw EDbfError("Не задано имя поля № " + std::to_string(i + 1));
        if (!KnownType(f.type)) throw EDbfError("Неизвестный тип поля " + Quoted(f.type) + " : " + f.name);
        if (!DbfVersionAcceptsType(version, f.type))
            throw EDbfError("Тип поля " + Quoted(f.type) + " недопустим для версии " + DbfVersionName(version) +
                            " : " + f.name);
        switch (f.type) {
            case 'C':
                if (f.length <= 0) throw EDbfError("Не задана длина поля " + f.name);
                if (f.length > 65535) throw EDbfError("Длина поля " + f.name + " больше 65535");
                f.decimals = 0;
                break;
            case 'N':
            case 'F':
                if (f.length <= 0) throw EDbfError("Не задана длина поля " + f.name);
                if (f.length > 255) throw EDbfError("Длина поля " + f.name + " больше 255");
                // 18 is also the upper limit RoundDecimalText accepts for decimals when values are
                // written later.
                if (f.decimals < 0 || f.decimals > 18 || f.decimals >= f.length)
                    throw EDbfError("Недопустимое число знаков после запятой " + std::to_string(f.decimals) +
                                    " для поля " + f.name + " длины " + std::to_string(f.length));
                break;
            // From here down the type alone decides the width; a length given by the caller is
            // overwritten, not reported.
            case 'D': f.length = 8, f.decimals = 0; break;
            case 'L': f.length = 1, f.decimals = 0; break;
            case 'I': f.length = 4, f.decimals = 0; break;
            case '@': f.length = 8, f.decimals = 0; break;
        }
        std::string bytes = text.Encode(f.name, {f.name, 0});
        // The limit counts encoded bytes, not UTF-8 ones. Both code pages use one byte per letter,
        // so a 12-letter Russian name is 12 bytes here and the cut to 10 cannot split a letter.
        if (static_cast<int>(bytes.size()) > DbfNameBytes(version)) bytes.resize(static_cast<size_t>(DbfNameBytes(version)));
        // The duplicate check below works on the cut name: with 10 bytes CUSTOMER_NAME and
        // CUSTOMER_NAMES both become CUSTOMER_N and the second is refused, while dBase 7 keeps
        // them apart.
        c.storedName = bytes;
        // Two fields that end up with the same stored name could not be told apart.
        if (!keys.insert(DbfNameKey(text.Decode(bytes))).second)
            throw EDbfError("Поле " + f.name + " задано дважды");
        // Fields of 10 and 8 bytes get offsets 1 and 11, and offset ends at 19, which is the
        // record length with the deletion flag.
        c.offset = offset;
        c.size = f.length;
        offset += f.length;
        if (offset > 65535) throw EDbfError("Длина записи больше 65535 байт (поле " + f.name + ")");
        // c is moved away here, and f points into it, so neither may be used after this line.
        cols.push_back(std::move(c));
    }
    // The header length is stored in 16 bits, which limits a table to 2046 fields (32 + 2046 * 32
    // + 2 = 65506), or 1363 in dBase 7.
    size_t headerLen = static_cast<size_t>(DbfHeaderBlockSize(version)) +
                       fields.size() * static_cast<size_t>(DbfDescriptorSize(version)) + 2;
    if (headerLen > 65535) throw EDbfError("Слишком много полей таблицы: " + std::to_string(fields.size()));
    return cols;
}

// Three fields give 32 + 3 * 32 + 2 = 130 bytes, in dBase 7 68 + 3 * 48 + 2 = 214.
uint16_t DbfHeaderLength(TDbfVersion version, size_t fieldCount) {
    return static_cast<uint16_t>(DbfHeaderBlockSize(version) + fieldCount * DbfDescriptorSize(version) + 2);
}

uint16_t DbfRecordLength(const std::vector<TDbfColumn>& columns) {
    int len = 1;
    for (const auto& c : columns) len += c.size;
    return static_cast<uint16_t>(len);
}

void WriteDbfHeaderBlock(uint8_t* out, TDbfVersion version, const TDbfDate& created, uint32_t recordCount,
                         uint16_t headerLength, uint16_t recordLength) {
    // Only the first 32 bytes are touched, in dBase 7 too; the caller provides the rest of the
    // block.
    std::memset(out, 0, 32);
    out[0] = DbfVersionByte(version);
    // The year is stored as a count from 1900: 2024 becomes 124.
    out[1] = static_cast<uint8_t>(created.year - 1900);
    out[2] = static_cast<uint8_t>(created.month);
    out[3] = static_cast<uint8_t>(created.day);
    PutLe32(out + kDbfRecordCountOffset, recordCount);
    PutLe16(out + 8, headerLength);
    PutLe16(out + 10, recordLength);
    // 12..31: zero, table flags 0, language driver 0 whatever the code page.
}

std::string BuildDbfHeader(TDbfVersion version, const TDbfDate& created, uint32_t recordCount,
                           const std::vector<TDbfColumn>& columns) {
    uint16_t headerLen = DbfHeaderLength(version, columns.size());
    std::string h(headerLen, '\0');
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    WriteDbfHeaderBlock(p, version, created, recordCount, headerLen, DbfRecordLength(columns));
    p += DbfHeaderBlockSize(version);  // dBase 7: the 36 bytes after the block stay zero
    for (const auto& c : columns) {
        if (version == TDbfVersion::DBase7)
            WriteDescriptor48(p, c);
        else
            WriteDescriptor32(p, c);
        p += DbfDescriptorSize(version);
    }
    // The descriptors end exactly two bytes before the end of h, because DbfHeaderLength counted
    // these two in.
    p[0] = 0x0D;
    p[1] = 0x1A;
    return h;
}

}  // namespace lgx
