// Field values to record bytes and back, by the field's type letter.
//
//   C    text in the table's code page through its encoder (1251, or 866 with
//        the OEM flag; infra/text_encoder.h), cut to the length, padded with
//        spaces
//   N F  number right-aligned, "." as the point (dbf_number.h for rounding)
//   D    YYYYMMDD
//   L    "T" or "F"
//   I    32-bit value with the top bit inverted, most significant byte first
//   @    dBase 7 timestamp: big-endian IEEE double, milliseconds since
//        31.12.0000 (the date 01.01.0001 is day 1), as dBase 7 stores it
//   blank: spaces; I and @ zero bytes
//
// Text is converted with the process-wide format settings (decimal comma,
// day.month.year); empty text leaves the field blank. A number wider than its
// field is an error naming the field and the number, never a cut number.
// I holds -2147483647..2147483647: -2147483648 would encode as the blank.
#pragma once

#include <string_view>

#include "infra/text_encoder.h"
#include "infra/value.h"
#include "writers/dbf/dbf_layout.h"

namespace lgx {

// Writes the blank of the field.
void DbfBlankField(const TDbfColumn& col, char* field);
bool DbfFieldIsBlank(const TDbfColumn& col, const char* field);

// Throw EDbfError naming the field; the field is unchanged then. record: the
// number of the record being filled, from 1, for the encoder's record of
// changed texts.
void DbfSetFieldText(const TDbfColumn& col, const TTextEncoder& text, std::string_view utf8, char* field,
                     int64_t record = 0);
void DbfSetFieldValue(const TDbfColumn& col, const TTextEncoder& text, const Value& value, char* field,
                      int64_t record = 0);

// The field's value: Null when blank; C as text without trailing spaces; N and
// F as Integer (no decimals) or Decimal (exact), Float only when the digits do
// not fit 64 bits; D and @ as DateTime; L as Boolean; I as Integer.
Value DbfGetFieldValue(const TDbfColumn& col, const TTextEncoder& text, const char* field);

}  // namespace lgx
