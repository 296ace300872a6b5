// UTF-8 text to the bytes of a C field: Windows-1251, or with the OEM flag
// that text translated to 866 (so a character 1251 lacks is "?" in both), cut
// to the field. The result equals Utf8ToCodePage (then AnsiToOem) of the whole
// text, cut; it is computed straight into the record, one table lookup per
// character, because names and addresses fill most of every record.
#pragma once

#include <cstddef>
#include <string_view>

namespace lgx {

// Writes at most `room` bytes; returns how many were written.
size_t EncodeDbfText(std::string_view utf8, bool oem, char* out, size_t room);

}  // namespace lgx
