// Delphi-compatible conversions between values and text, with the process-wide
// format settings fixed to the Russian ones at start-up (RussianRegionSettings).
// Every date and number the program turns into text or reads from text goes
// through here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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
};

// Applies the fixed Russian settings to S.
void RussianRegionSettings(TFormatSettings& S);

// The process-wide settings. Writers that change the decimal separator for their
// own run restore it on every exit (FormatSettingsGuard).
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
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- numbers ---
std::string FloatToStr(double v, const TFormatSettings& s = FormatSettings());
std::string DecimalToStr(const Decimal& d, const TFormatSettings& s = FormatSettings());
std::string IntToStr(int64_t v);
double StrToFloat(std::string_view text, const TFormatSettings& s = FormatSettings());
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& s = FormatSettings());
int64_t StrToInt(std::string_view text);
std::optional<int64_t> TryStrToInt(std::string_view text);
std::string FormatFloat(std::string_view format, double v, const TFormatSettings& s = FormatSettings());

// --- decimals ---
double DecimalToDouble(const Decimal& d);
Decimal DoubleToDecimal(double v, int scale);  // rounded half away from zero
std::optional<Decimal> TryStrToDecimal(std::string_view text, const TFormatSettings& s = FormatSettings());

// --- dates ---
DateTime EncodeDate(int year, int month, int day);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
void DecodeDateTime(DateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);
std::string DateToStr(DateTime d, const TFormatSettings& s = FormatSettings());
std::string DateTimeToStr(DateTime d, const TFormatSettings& s = FormatSettings());
DateTime StrToDate(std::string_view text, const TFormatSettings& s = FormatSettings());
std::optional<DateTime> TryStrToDate(std::string_view text, const TFormatSettings& s = FormatSettings());
std::optional<DateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& s = FormatSettings());
std::string FormatDateTime(std::string_view format, DateTime d, const TFormatSettings& s = FormatSettings());

// --- values ---
// Delphi's variant-to-string rules with the process settings: Null is empty,
// Boolean "True"/"False", numbers shortest, decimals without trailing zeros,
// dates DateTimeToStr.
std::string ValueToStr(const Value& v, const TFormatSettings& s = FormatSettings());

// Half-up rounding of money amounts (halves away from zero), base-2 arithmetic.
double Degree10(int n);
double RoundHUP(double x, int digits);

}  // namespace lgx
