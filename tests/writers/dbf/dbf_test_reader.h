// A small independent reader of the DBF files the table component writes,
// covering dBase 7 (48-byte descriptors), which no Debian tool reads. It checks
// the structure while it reads and keeps the raw record bytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace lgx::test {

struct DbfFileField {
    std::string name;  // raw bytes up to the first zero
    char type = 0;
    int length = 0;    // C: both bytes; others: the length byte
    int decimals = 0;  // C: 0
    int flags = 0;
};

struct DbfFile {
    std::string bytes;  // the whole file
    int version = 0;
    int year = 0, month = 0, day = 0;  // year as stored + 1900
    uint32_t recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfFileField> fields;
    std::vector<std::string> records;  // raw, including the deletion flag
    bool endsWithEof = false;          // a 0x1A after the last record

    // The raw bytes of a field in a record.
    std::string Field(size_t record, const std::string& name) const {
        size_t off = 1;
        for (const auto& f : fields) {
            if (f.name == name) return records.at(record).substr(off, static_cast<size_t>(f.length));
            off += static_cast<size_t>(f.length);
        }
        throw std::runtime_error("no field " + name);
    }
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// closed: the table was closed, so a table with records ends with 0x1A; an
// open one ends right after its last record.
inline DbfFile ReadDbf(const std::string& path, bool closed = true) {
    DbfFile t;
    t.bytes = ReadWholeFile(path);
    const std::string& b = t.bytes;
    auto u8 = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(b.at(i))); };
    auto le16 = [&](size_t i) { return u8(i) | (u8(i + 1) << 8); };
    auto le32 = [&](size_t i) { return static_cast<uint32_t>(le16(i)) | (static_cast<uint32_t>(le16(i + 2)) << 16); };
    if (b.size() < 34) throw std::runtime_error("file shorter than a header");
    t.version = u8(0);
    t.year = 1900 + u8(1);
    t.month = u8(2);
    t.day = u8(3);
    t.recordCount = le32(4);
    t.headerLength = le16(8);
    t.recordLength = le16(10);
    bool db7 = t.version == 0x04;
    size_t pos = db7 ? 68 : 32;
    size_t descSize = db7 ? 48 : 32;
    while (pos < b.size() && b[pos] != '\x0D') {
        DbfFileField f;
        size_t nameBytes = db7 ? 32 : 11;
        std::string name = b.substr(pos, nameBytes);
        f.name = name.substr(0, name.find('\0'));
        size_t at = db7 ? pos + 32 : pos + 11;
        f.type = b.at(at);
        int lenByte = u8(db7 ? pos + 33 : pos + 16);
        int decByte = u8(db7 ? pos + 34 : pos + 17);
        if (f.type == 'C') {
            f.length = lenByte | (decByte << 8);
        } else {
            f.length = lenByte;
            f.decimals = decByte;
        }
        f.flags = u8(db7 ? pos + 37 : pos + 18);
        t.fields.push_back(f);
        pos += descSize;
    }
    if (pos + 1 >= b.size() || b[pos] != '\x0D' || b[pos + 1] != '\x1A')
        throw std::runtime_error("no 0D 1A after the descriptors");
    if (static_cast<int>(pos + 2) != t.headerLength) throw std::runtime_error("header length does not match");
    int recLen = 1;
    for (const auto& f : t.fields) recLen += f.length;
    if (recLen != t.recordLength) throw std::runtime_error("record length does not match the fields");
    size_t data = static_cast<size_t>(t.headerLength);
    size_t end = data + size_t{t.recordCount} * static_cast<size_t>(t.recordLength);
    if (end > b.size()) throw std::runtime_error("fewer records in the file than the header counts");
    for (uint32_t r = 0; r < t.recordCount; ++r)
        t.records.push_back(b.substr(data + r * static_cast<size_t>(t.recordLength), static_cast<size_t>(t.recordLength)));
    if (t.recordCount > 0 && closed) {
        if (b.size() != end + 1 || b[end] != '\x1A') throw std::runtime_error("no single 0x1A after the records");
        t.endsWithEof = true;
    } else if (b.size() != end) {
        throw std::runtime_error("bytes after an empty table's header");
    }
    return t;
}

}  // namespace lgx::test
