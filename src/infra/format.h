// Conversions between values and text, with the process-wide format settings
// fixed to the Russian ones at start-up (RussianRegionSettings). Every date and
// number the program turns into text or reads from text goes through here. The
// rules are those of Delphi's conversion functions of the same names with these
// settings, on purpose, because the importers of the files were built against
// exactly those texts and read them byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infra/errors.h"
#include "infra/value.h"

namespace lgx {

struct TFormatSettings {
    std::string DecimalSeparator = ",";
    std::string ThousandSeparator = "\u00A0";  // no-break space
    std::string DateSeparator = ".";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "dd/MM/yyyy";
    std::string LongDateFormat = "d MMMM yyyy 'г.'";
    std::string ShortTimeFormat = "h:mm";
    std::string LongTimeFormat = "h:mm:ss";
    std::string TimeAMString = "";
    std::string TimePMString = "";
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;  // Sunday first, as Delphi
    std::array<std::string, 7> LongDayNames;
    // Two-digit years are read into the hundred years ending this many years
    // after the current one minus 1 (Delphi's default 50).
    int TwoDigitYearCenturyWindow = 50;
};

// Applies the fixed Russian settings to S. The month and day names are the
// Russian ones of the file formats: LongMonthNames nominative and
// capitalised ("Январь"), ShortMonthNames "янв", "фев", ... "май" ... "дек",
// LongDayNames lower-case ("воскресенье", "понедельник", ...), ShortDayNames
// "Вс", "Пн", ... "Сб". AM/PM strings are empty.
void RussianRegionSettings(TFormatSettings& S);

// The process-wide settings (Russian from the first use on). Writers that change
// the decimal separator for their own run restore it on every exit
// (FormatSettingsGuard).
TFormatSettings& FormatSettings();

class FormatSettingsGuard {
public:
    FormatSettingsGuard() : saved_(FormatSettings()) {}
    ~FormatSettingsGuard() { FormatSettings() = saved_; }
    FormatSettingsGuard(const FormatSettingsGuard&) = delete;
    FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

private:
    TFormatSettings saved_;
};

// Conversion failure; the message is Delphi's text (for example
// "'abc' is not a valid floating point value").
struct EConvertError : ELgxError {
    using ELgxError::ELgxError;
};

// Fixed-point or integer arithmetic out of range.
struct EOverflowError : ELgxError {
    using ELgxError::ELgxError;
};

// --- numbers ---
// Shortest text with up to 15 significant digits (Delphi ffGeneral, 15): fixed
// notation while the value has at most 15 integer digits and is not below
// 0.00001, otherwise "1,5E-6" / "1E15". NaN and infinities give "NAN", "INF", "-INF".
std::string FloatToStr(double v, const TFormatSettings& s = FormatSettings());
// The exact decimal without trailing zeros after the separator ("12,5", "10", "-0,05").
std::string DecimalToStr(const Decimal& d, const TFormatSettings& s = FormatSettings());
std::string IntToStr(int64_t v);
// Delphi's TextToFloat: leading and trailing spaces skipped, optional sign,
// digits with the settings' decimal separator (no other), optional exponent.
double StrToFloat(std::string_view text, const TFormatSettings& s = FormatSettings());
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& s = FormatSettings());
// Delphi's Val for integers over the 64-bit range: leading spaces, sign, decimal
// digits or hexadecimal after "$", "0x" or "x"; nothing may follow.
int64_t StrToInt(std::string_view text);
std::optional<int64_t> TryStrToInt(std::string_view text);
// The program's one rule for an integer within limits: TryStrToInt's rule, the
// value in [min, max]. CheckStrToIntRange says why a text fails, for callers
// that treat "no integer" and "an integer out of range" differently: Ok with
// value set; OutOfRange for an integer outside the limits (also one beyond 64
// bits); NotInteger for any other text.
enum class TIntTextCheck { Ok, NotInteger, OutOfRange };
TIntTextCheck CheckStrToIntRange(std::string_view text, int64_t min, int64_t max, int64_t& value);
std::optional<int64_t> TryStrToIntRange(std::string_view text, int64_t min, int64_t max);
// Delphi's FormatFloat: "0" and "#" digit places, "." decimal point, ","
// thousands grouping, "E+"/"E-" exponent, up to three ";"-separated sections
// (positive; negative; zero), quoted literals. Halves are rounded away from zero
// on the value's 18-digit decimal expansion, as Delphi does.
std::string FormatFloat(std::string_view format, double v, const TFormatSettings& s = FormatSettings());

// --- decimals ---
double DecimalToDouble(const Decimal& d);
// Rounded half away from zero at `scale` places, from the value's 15 significant
// digits (so 2.675 gives 2.68, like FloatToStr shows it). Raises EOverflowError
// when the value does not fit, EConvertError for NaN and infinities.
Decimal DoubleToDecimal(double v, int scale);
// Exact: "12,50" gives 1250 at scale 2. Spaces around, sign and exponent as
// StrToFloat; digits beyond scale 18 are rounded half away from zero.
std::optional<Decimal> TryStrToDecimal(std::string_view text, const TFormatSettings& s = FormatSettings());
Decimal StrToDecimal(std::string_view text, const TFormatSettings& s = FormatSettings());

// --- dates ---
// EncodeDate raises "Invalid argument to date encode", EncodeDateTime
// "'%s' is not a valid date and time"; dates before 30.12.1899 are negative and
// their time of day is subtracted, as in Delphi.
DateTime EncodeDate(int year, int month, int day);
std::optional<DateTime> TryEncodeDate(int year, int month, int day);
DateTime EncodeTime(int hour, int minute, int second, int msec);
std::optional<DateTime> TryEncodeTime(int hour, int minute, int second, int msec);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// Rounded to the millisecond first; dates before 1.1.0001 decode as 0.0.0.
void DecodeDateTime(DateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);
void DecodeDate(DateTime dt, int& year, int& month, int& day);
void DecodeTime(DateTime dt, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(DateTime dt);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

std::string DateToStr(DateTime d, const TFormatSettings& s = FormatSettings());
std::string TimeToStr(DateTime d, const TFormatSettings& s = FormatSettings());
// Date and long time; the time is left out when it is exactly 0:00:00.
std::string DateTimeToStr(DateTime d, const TFormatSettings& s = FormatSettings());
// Delphi's date scanning: day.month.year in the order of ShortDateFormat, blanks
// around the numbers, a missing year is the current one, a one- or two-digit year
// falls into the window of TwoDigitYearCenturyWindow. Message
// "'%s' is not a valid date".
DateTime StrToDate(std::string_view text, const TFormatSettings& s = FormatSettings());
std::optional<DateTime> TryStrToDate(std::string_view text, const TFormatSettings& s = FormatSettings());
// Hours[:minutes[:seconds[<decimal separator>msec]]] with optional AM/PM.
std::optional<DateTime> TryStrToTime(std::string_view text, const TFormatSettings& s = FormatSettings());
// A date optionally followed by a time, or a time alone. Message
// "'%s' is not a valid date and time".
DateTime StrToDateTime(std::string_view text, const TFormatSettings& s = FormatSettings());
std::optional<DateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& s = FormatSettings());
// Delphi's FormatDateTime format codes; see format_datetime.cpp.
std::string FormatDateTime(std::string_view format, DateTime d, const TFormatSettings& s = FormatSettings());
// Appends instead of returning, for callers that build longer texts.
void AppendFormatDateTime(std::string& out, std::string_view format, DateTime d,
                          const TFormatSettings& s = FormatSettings());

// --- values ---
// Delphi's variant-to-string rules: Null is empty, Boolean "True"/"False",
// numbers shortest (FloatToStr), decimals without trailing zeros, dates
// DateTimeToStr, text unchanged.
std::string ValueToStr(const Value& v, const TFormatSettings& s = FormatSettings());

// Delphi's variant conversions. Null raises EConvertError
// ("Could not convert variant of type (Null) into type (Double)" and the like);
// True is -1 and False 0 as numbers, as in Delphi variants; text is read with
// the settings (StrToFloat, StrToInt, StrToDateTime); dates are their day count.
double ValueToDouble(const Value& v, const TFormatSettings& s = FormatSettings());
// Floating values and texts that are not whole numbers are rounded to even as
// Delphi's Round does.
int64_t ValueToInt64(const Value& v, const TFormatSettings& s = FormatSettings());
// Rounded half away from zero to `scale` places.
Decimal ValueToDecimal(const Value& v, int scale, const TFormatSettings& s = FormatSettings());
DateTime ValueToDateTime(const Value& v, const TFormatSettings& s = FormatSettings());

// Ordering of two values, -1, 0 or 1:
// - Null equals Null and is less than any other value;
// - numbers (integer, floating, decimal), booleans (True -1, False 0) and dates
//   (day count) compare by numeric value, decimals and integers exactly;
// - text compares with text byte for byte (UTF-8 order, case-sensitive);
// - text against a number or a date is converted to it first (EConvertError
//   when it does not convert), as Delphi variants do.
int CompareValues(const Value& a, const Value& b, const TFormatSettings& s = FormatSettings());
bool ValuesEqual(const Value& a, const Value& b, const TFormatSettings& s = FormatSettings());

// --- rounding ---
// 10^n from exact powers for 0..18, 1/10^-n for -18..-1.
double Degree10(int n);
// Half-up rounding of money amounts (halves away from zero), base-2 arithmetic:
// only a product x*10^digits that is exactly a half counts as a half.
double RoundHUP(double x, int digits);

}  // namespace lgx
