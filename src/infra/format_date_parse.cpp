// Reading dates and times from text the way Delphi's StrToDate, StrToTime and
// StrToDateTime scan them.
#include <chrono>

#include "infra/format.h"
#include "platform/file_time.h"

namespace lgx {

namespace {

// A single cursor moves over the text: small matchers for blanks, numbers, separators and markers
// step it forward, and the date and time readers call them in sequence. A matcher that fails may
// still have skipped blanks but takes nothing else. The public functions start a fresh cursor per
// attempt and accept a result only when the whole text was used up, which is why the readers skip
// trailing blanks themselves. The Str functions wrap the Try ones and turn an empty result into
// EConvertError.
enum class DateOrder { MDY, DMY, YMD };

// The mask clears the ASCII case bit, so the first E, Y, M or D in either case decides:
// "dd.mm.yyyy" gives DMY.
DateOrder GetDateOrder(std::string_view fmt) {
    for (char c : fmt) {
        switch (c & 0xDF) {
            case 'E':
            case 'Y': return DateOrder::YMD;
            case 'M': return DateOrder::MDY;
            case 'D': return DateOrder::DMY;
            default: break;
        }
    }
    return DateOrder::MDY;
}

int CurrentYear() {
    auto now = std::chrono::system_clock::now();
    int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    LocalTimeParts parts;
    if (UnixTimeToLocal(secs, parts)) return parts.year;
    // Dividing by a mean year length is only approximate, so close to New Year this fallback can
    // be a year off.
    return 1970 + static_cast<int>(secs / 31556952);
}

class Scanner {
public:
    Scanner(std::string_view s, const TFormatSettings& fs) : s_(s), fs_(fs) {}

    bool AtEnd() const { return pos_ >= s_.size(); }

    void Blanks() {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }

    // Up to four digits (stops once the number reaches 1000, as Delphi).
    bool Number(int& value, int& length) {
        Blanks();
        size_t i = pos_;
        int n = 0;
        while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9' && n < 1000) n = n * 10 + (s_[i++] - '0');
        if (i == pos_) return false;
        // The length counts characters, leading zeros included, so Date can tell "0099" (the year
        // 99) from "99" (a year still needing its century).
        length = static_cast<int>(i - pos_);
        pos_ = i;
        value = n;
        return true;
    }

    bool Char(std::string_view what) {
        Blanks();
        // An empty separator is refused here, since it would match everywhere without moving the
        // cursor.
        if (!what.empty() && s_.compare(pos_, what.size(), what) == 0) {
            pos_ += what.size();
            return true;
        }
        return false;
    }

    // Case-insensitive (ASCII) match of a marker such as "AM".
    bool Symbol(std::string_view what) {
        if (what.empty()) return false;
        Blanks();
        if (s_.size() - pos_ < what.size()) return false;
        for (size_t k = 0; k < what.size(); ++k) {
            char a = s_[pos_ + k], b = what[k];
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
            if (a != b) return false;
        }
        pos_ += what.size();
        return true;
    }

    bool Date(DateTime& out) {
        DateOrder order = GetDateOrder(fs_.ShortDateFormat);
        int n1, n2, n3, l1, l2, l3;
        int y, m, d;
        if (!(Number(n1, l1) && Char(fs_.DateSeparator) && Number(n2, l2))) return false;
        if (Char(fs_.DateSeparator)) {
            if (!Number(n3, l3)) return false;
            int yearLen;
            switch (order) {
                case DateOrder::MDY: y = n3; yearLen = l3; m = n1; d = n2; break;
                case DateOrder::DMY: y = n3; yearLen = l3; m = n2; d = n1; break;
                default: y = n1; yearLen = l1; m = n2; d = n3; break;
            }
            // With 2024 as the current year and a window of 50, base is 1974: 80 becomes 1980,
            // while 30 first becomes 1930 and then moves on to 2030. With a window of 0 the year
            // stays in the current century.
            if (yearLen <= 2) {
                int window = fs_.TwoDigitYearCenturyWindow;
                int base = CurrentYear() - window;
                y += base / 100 * 100;
                if (window > 0 && y < base) y += 100;
            }
        } else {
            y = CurrentYear();
            // Without a year, YMD order reads the two numbers as month and day, just like MDY.
            if (order == DateOrder::DMY) {
                m = n2;
                d = n1;
            } else {
                m = n1;
                d = n2;
            }
        }
        // Takes a closing separator as in "24.12.2024."; after two numbers a separator must be
        // followed by a third, so "24.12." has already failed.
        Char(fs_.DateSeparator);
        Blanks();
        // No range was checked until now; 30 February or month 13 is refused here.
        auto date = TryEncodeDate(y, m, d);
        if (!date) return false;
        out = *date;
        return true;
    }

    bool Time(DateTime& out) {
        int baseHour = -1;
        // The marker may stand before or after the time; -1 means none was found yet, and the
        // second search runs only then.
        if (Symbol(fs_.TimeAMString) || Symbol("AM")) baseHour = 0;
        else if (Symbol(fs_.TimePMString) || Symbol("PM")) baseHour = 12;
        if (baseHour >= 0) Blanks();
        int hour, minute = 0, second = 0, msec = 0, len;
        if (!Number(hour, len)) return false;
        if (Char(fs_.TimeSeparator)) {
            if (!Number(minute, len)) return false;
            if (Char(fs_.TimeSeparator)) {
                if (!Number(second, len)) return false;
                // The digits are a count of milliseconds, not a fraction: "1:02:03.5" is 5 ms.
                if (Char(fs_.DecimalSeparator) && !Number(msec, len)) return false;
            }
        }
        if (baseHour < 0) {
            if (Symbol(fs_.TimeAMString) || Symbol("AM")) baseHour = 0;
            else if (Symbol(fs_.TimePMString) || Symbol("PM")) baseHour = 12;
        }
        if (baseHour >= 0) {
            // With a marker only hours 1 to 12 are valid; 12 AM becomes 0 and 12 PM becomes 12.
            if (hour == 0 || hour > 12) return false;
            if (hour == 12) hour = 0;
            hour += baseHour;
        }
        Blanks();
        auto t = TryEncodeTime(hour, minute, second, msec);
        if (!t) return false;
        out = *t;
        return true;
    }

private:
    std::string_view s_;
    // Both the text and the settings are borrowed and must outlive the scanner.
    const TFormatSettings& fs_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<DateTime> TryStrToDate(std::string_view text, const TFormatSettings& s) {
    Scanner sc(text, s);
    DateTime d;
    if (sc.Date(d) && sc.AtEnd()) return d;
    return std::nullopt;
}

DateTime StrToDate(std::string_view text, const TFormatSettings& s) {
    auto d = TryStrToDate(text, s);
    if (!d) throw EConvertError("'" + std::string(text) + "' is not a valid date");
    return *d;
}

std::optional<DateTime> TryStrToTime(std::string_view text, const TFormatSettings& s) {
    Scanner sc(text, s);
    DateTime t;
    if (sc.Time(t) && sc.AtEnd()) return t;
    return std::nullopt;
}

std::optional<DateTime> TryStrToDateTime(std::string_view text, const TFormatSettings& s) {
    Scanner sc(text, s);
    DateTime date, time{0};
    // The time adds to the size of the day count, so day -1 at 6:00 is -1.25. Text that fails as a
    // date is retried from its start as a time alone.
    if (sc.Date(date) && (sc.AtEnd() || (sc.Time(time) && sc.AtEnd())))
        return DateTime{date.days >= 0 ? date.days + time.days : date.days - time.days};
    return TryStrToTime(text, s);
}

DateTime StrToDateTime(std::string_view text, const TFormatSettings& s) {
    auto d = TryStrToDateTime(text, s);
    if (!d) throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    return *d;
}

}  // namespace lgx
