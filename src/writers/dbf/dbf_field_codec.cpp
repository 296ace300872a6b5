#include "writers/dbf/dbf_field_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "infra/format.h"
#include "writers/dbf/dbf_number.h"

namespace lgx {

namespace {

constexpr int64_t kMaxDbfInt = 2147483647;
constexpr double kMsPerDay = 86400000.0;
constexpr int64_t kOrdinalOf1970 = 719163;  // 01.01.1970 counted from 01.01.0001 = 1
constexpr int64_t kDelphiDaysTo1970 = 25569;  // 30.12.1899 to 01.01.1970

[[noreturn]] void Fail(const TDbfColumn& col, const std::string& what) {
    throw EDbfError("Поле " + DbfFieldTitle(col.def) + ": " + what);
}

std::string Shown(std::string_view text) { return "\"" + std::string(text) + "\""; }

[[noreturn]] void Mismatch(const TDbfColumn& col, const Value& value, const char* what) {
    Fail(col, "значение " + Shown(ValueToStr(value)) + " не является " + what);
}

// Days since 01.01.1970 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day at its end, so January and February
    // belong to the year before. For 01.01.1970 this gives y 1969, era 4, doe 135080, and 4*146097
    // + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the 400-year era
    // rounded down.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Days before the month, from the 153 days in each five months counted from March: March gives
    // 0, April 155/5 = 31.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this
    // gives 145999/365 = 399; a plain division would give 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0, so 10 and 11 are January and February, for which the year is raised
    // by one again.
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Fills from the right with leading zeros: 7 in two places gives "07". Digits beyond count are
// dropped silently, so callers check the range first.
void PutDigits(char* p, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void WriteNumber(const TDbfColumn& col, const TDbfNumberText& t, char* field) {
    // A number too long for the column is an error, never cut, since a cut number would still look
    // valid.
    if (!t.PadInto(field, col.size))
        Fail(col, "число " + std::string(t.view()) + " не помещается в " + std::to_string(col.size) + " знаков");
}

void WriteDate(const TDbfColumn& col, DateTime dt, char* field) {
    int y, m, d, h, mi, s, ms;
    double whole = std::floor(dt.days);
    // The bound keeps the cast and the int year in range, and 31.12.9999 is day 2958465, well
    // inside it. Day 25569 becomes 0 and is written as "19700101". NaN fails the first comparison
    // and takes the other branch.
    if (whole == dt.days && std::fabs(whole) < 4e6) {
        // A date without time, the usual case: straight from the day number.
        CivilFromDays(static_cast<int64_t>(whole) - kDelphiDaysTo1970, y, m, d);
    } else {
        DecodeDateTime(dt, y, m, d, h, mi, s, ms);
    }
    if (y < 1 || y > 9999) Fail(col, "дата вне диапазона 0001..9999");
    PutDigits(field, y, 4);
    PutDigits(field + 4, m, 2);
    PutDigits(field + 6, d, 2);
}

void WriteTimestamp(const TDbfColumn& col, DateTime dt, char* field) {
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(dt, y, m, d, h, mi, s, ms);
    if (y < 1 || y > 9999) Fail(col, "дата вне диапазона 0001..9999");
    int64_t ordinal = DaysFromCivil(y, m, d) + kOrdinalOf1970;
    // Milliseconds counted with 01.01.0001 as day 1, so midnight of 01.01.1970 is 719163*86400000
    // = 62135683200000. Values up to the year 9999 stay below 2^53, so the double holds them
    // exactly.
    double v = static_cast<double>(ordinal) * kMsPerDay + ((h * 60.0 + mi) * 60.0 + s) * 1000.0 + ms;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // High byte first, whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i) field[i] = static_cast<char>(bits >> (56 - 8 * i));
}

void WriteInt32(const TDbfColumn& col, int64_t v, std::string_view shown, char* field) {
    // The lower limit is not -2147483648, because that number would be stored as four zero bytes,
    // which is the blank field.
    if (v < -kMaxDbfInt || v > kMaxDbfInt)
        Fail(col, "число " + std::string(shown) + " вне диапазона -2147483647..2147483647");
    // Flipping the sign bit makes the bytes sort in numeric order: -1 is 7F FF FF FF, 0 is 80 00
    // 00 00 and 1 is 80 00 00 01.
    uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(v)) ^ 0x80000000u;
    for (int i = 0; i < 4; ++i) field[i] = static_cast<char>(u >> (24 - 8 * i));
}

void WriteText(const TDbfColumn& col, const TTextEncoder& text, std::string_view utf8, char* field, int64_t record) {
    size_t n = static_cast<size_t>(col.size);
    size_t k = text.EncodeInto(utf8, field, n, {col.def.name, record});
    std::memset(field + k, ' ', n - k);
}

// A non-empty leading part of "true" or "false", any letter case.
int LogicalOf(std::string_view text) {
    auto prefixOf = [&](std::string_view word) {
        if (text.empty() || text.size() > word.size()) return false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != word[i]) return false;
        }
        return true;
    };
    if (prefixOf("true")) return 1;
    if (prefixOf("false")) return 0;
    // -1 keeps unrecognized text apart from false: "T" and "tru" give 1, "f" gives 0, "1" and
    // "truex" give -1.
    return -1;
}

void SetNumberFromText(const TDbfColumn& col, std::string_view text, char* field) {
    TDbfNumberText t;
    // Text for a column without decimals has to be a whole number, whereas a typed Decimal or
    // Float in DbfSetFieldValue is rounded to one.
    if (col.def.decimals == 0) {
        auto v = TryStrToInt(text);
        if (!v) Fail(col, "значение " + Shown(text) + " не является целым числом");
        RoundIntegerText(*v, 0, t);
    } else if (auto d = TryStrToDecimal(text)) {
        RoundDecimalText(*d, col.def.decimals, t);
    } else {
        // Beyond 64-bit digits or in exponent form: the double reading.
        auto f = TryStrToFloat(text);
        if (!f || !RoundDoubleText(*f, col.def.decimals, t))
            Fail(col, "значение " + Shown(text) + " не является числом");
    }
    WriteNumber(col, t, field);
}

}  // namespace

void DbfBlankField(const TDbfColumn& col, char* field) {
    // Must use the same filler bytes as DbfFieldIsBlank, or a field blanked here would be read
    // back as a value.
    bool binary = col.def.type == 'I' || col.def.type == '@';
    std::memset(field, binary ? 0 : ' ', static_cast<size_t>(col.size));
}

bool DbfFieldIsBlank(const TDbfColumn& col, const char* field) {
    char blank = (col.def.type == 'I' || col.def.type == '@') ? '\0' : ' ';
    for (int i = 0; i < col.size; ++i)
        if (field[i] != blank) return false;
    return true;
}

void DbfSetFieldText(const TDbfColumn& col, const TTextEncoder& encoder, std::string_view text, char* field,
                     int64_t record) {
    if (text.empty()) {
        DbfBlankField(col, field);
        return;
    }
    switch (col.def.type) {
        case 'C': WriteText(col, encoder, text, field, record); return;
        case 'N':
        case 'F': SetNumberFromText(col, text, field); return;
        case 'D': {
            auto d = TryStrToDate(text);
            if (!d) Fail(col, "значение " + Shown(text) + " не является датой");
            WriteDate(col, *d, field);
            return;
        }
        case 'L': {
            int b = LogicalOf(text);
            if (b < 0) Fail(col, "значение " + Shown(text) + " не является логическим (True или False)");
            field[0] = b ? 'T' : 'F';
            return;
        }
        case 'I': {
            auto v = TryStrToInt(text);
            if (!v) Fail(col, "значение " + Shown(text) + " не является целым числом");
            WriteInt32(col, *v, text, field);
            return;
        }
        case '@': {
            auto d = TryStrToDateTime(text);
            if (!d) Fail(col, "значение " + Shown(text) + " не является датой и временем");
            WriteTimestamp(col, *d, field);
            return;
        }
    }
    Fail(col, "неизвестный тип поля");
}

void DbfSetFieldValue(const TDbfColumn& col, const TTextEncoder& encoder, const Value& value, char* field,
                      int64_t record) {
    switch (value.kind()) {
        case ValueKind::Null: DbfBlankField(col, field); return;
        case ValueKind::Text: DbfSetFieldText(col, encoder, value.text(), field, record); return;
        default: break;
    }
    const char type = col.def.type;
    if (type == 'C') {
        WriteText(col, encoder, ValueToStr(value), field, record);
        return;
    }
    auto mismatch = [&](const char* what) { Mismatch(col, value, what); };
    switch (type) {
        case 'N':
        case 'F': {
            TDbfNumberText t;
            switch (value.kind()) {
                case ValueKind::Integer: RoundIntegerText(value.integer(), col.def.decimals, t); break;
                case ValueKind::Decimal: RoundDecimalText(value.decimal(), col.def.decimals, t); break;
                case ValueKind::Float:
                    if (!RoundDoubleText(value.floating(), col.def.decimals, t)) mismatch("числом");
                    break;
                default: mismatch("числом");
            }
            WriteNumber(col, t, field);
            return;
        }
        case 'D':
            if (value.kind() != ValueKind::DateTime) mismatch("датой");
            WriteDate(col, value.dateTime(), field);
            return;
        case '@':
            if (value.kind() != ValueKind::DateTime) mismatch("датой и временем");
            WriteTimestamp(col, value.dateTime(), field);
            return;
        case 'L':
            if (value.kind() == ValueKind::Boolean)
                field[0] = value.boolean() ? 'T' : 'F';
            else if (value.kind() == ValueKind::Integer)
                field[0] = value.integer() != 0 ? 'T' : 'F';
            else
                mismatch("логическим");
            return;
        case 'I': {
            // A fraction rounds half away from zero, as numbers do in N fields.
            TDbfNumberText t;
            switch (value.kind()) {
                case ValueKind::Integer: WriteInt32(col, value.integer(), ValueToStr(value), field); return;
                case ValueKind::Decimal: RoundDecimalText(value.decimal(), 0, t); break;
                case ValueKind::Float:
                    if (!RoundDoubleText(value.floating(), 0, t)) mismatch("числом");
                    break;
                default: mismatch("целым числом");
            }
            int64_t v = 0;
            auto sv = t.view();
            auto r = std::from_chars(sv.data(), sv.data() + sv.size(), v);
            if (r.ec != std::errc()) v = INT64_MAX;  // far out of range
            WriteInt32(col, v, sv, field);
            return;
        }
    }
    Fail(col, "неизвестный тип поля");
}

Value DbfGetFieldValue(const TDbfColumn& col, const TTextEncoder& encoder, const char* field) {
    // Has to come first: zero bytes in an 'I' field would otherwise decode to -2147483648. It also
    // guarantees that the searches for a non-space character below find one.
    if (DbfFieldIsBlank(col, field)) return Value();
    const std::string_view raw(field, static_cast<size_t>(col.size));
    switch (col.def.type) {
        case 'C': {
            // Only trailing spaces are padding; leading ones belong to the text.
            size_t end = raw.find_last_not_of(' ');
            return Value(encoder.Decode(raw.substr(0, end + 1)));
        }
        case 'N':
        case 'F': {
            size_t b = raw.find_first_not_of(' ');
            std::string_view t = raw.substr(b);
            bool neg = !t.empty() && t[0] == '-';
            std::string digits;
            int scale = 0;
            bool point = false, bad = false;
            // Collects the digits without the point and counts those after it: "-12.50" gives
            // "1250" with scale 2, so Decimal{-1250, 2}. Any other character, such as an exponent
            // or a second point, makes the field null.
            for (char c : t.substr(neg ? 1 : 0)) {
                if (c >= '0' && c <= '9') {
                    digits += c;
                    if (point) ++scale;
                } else if (c == '.' && !point) {
                    point = true;
                } else {
                    bad = true;
                }
            }
            if (bad || digits.empty()) return Value();
            int64_t m = 0;
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), m);
            // More digits than 64 bits hold, or a scale above 18, fall through to a double, which
            // may lose the last digits but keeps the size.
            if (r.ec == std::errc() && scale <= 18) {
                if (neg) m = -m;
                if (scale == 0) return Value(m);
                return Value(Decimal{m, scale});
            }
            double f = 0;
            std::string s(t);
            std::from_chars(s.data(), s.data() + s.size(), f);
            return Value(f);
        }
        case 'D': {
            int y = 0, m = 0, d = 0;
            // Reads eight bytes whatever the column size says, so a 'D' column must be at least
            // that wide.
            for (int i = 0; i < 8; ++i) {
                char c = raw[static_cast<size_t>(i)];
                if (c < '0' || c > '9') return Value();
                int digit = c - '0';
                if (i < 4) y = y * 10 + digit;
                else if (i < 6) m = m * 10 + digit;
                else d = d * 10 + digit;
            }
            try {
                return Value(EncodeDate(y, m, d));
            } catch (const std::exception&) {
                // Eight digits can still be no date, for example 20230230.
                return Value();
            }
        }
        case 'L': {
            char c = raw[0];
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return Value(true);
            if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return Value(false);
            return Value();
        }
        case 'I': {
            uint32_t u = 0;
            // The unsigned cast stops bytes from 80 upward being sign-extended and overwriting
            // those already collected.
            for (int i = 0; i < 4; ++i) u = (u << 8) | static_cast<unsigned char>(raw[static_cast<size_t>(i)]);
            return Value(static_cast<int64_t>(static_cast<int32_t>(u ^ 0x80000000u)));
        }
        case '@': {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(raw[static_cast<size_t>(i)]);
            double ms;
            std::memcpy(&ms, &bits, sizeof ms);
            // Rounding NaN or infinity to an integer has no defined result.
            if (!std::isfinite(ms)) return Value();
            auto total = static_cast<int64_t>(std::llround(ms));
            int64_t ordinal = total / 86400000;
            int64_t rest = total % 86400000;
            int y, m, d;
            CivilFromDays(ordinal - kOrdinalOf1970, y, m, d);
            try {
                // Splits the rest of the day: 3723004 ms gives 1 h, 2 min, 3 s and 4 ms.
                return Value(EncodeDateTime(y, m, d, static_cast<int>(rest / 3600000),
                                            static_cast<int>(rest / 60000 % 60), static_cast<int>(rest / 1000 % 60),
                                            static_cast<int>(rest % 1000)));
            } catch (const std::exception&) {
                return Value();
            }
        }
    }
    // An unknown type reads as null, while the setters throw for it.
    return Value();
}

}  // namespace lgx
