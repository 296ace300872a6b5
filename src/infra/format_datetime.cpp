// FormatDateTime with Delphi's format codes, and the date and time texts built
// on it (DateToStr, TimeToStr, DateTimeToStr).
//
// Codes (letters in any case; a run of the same character is one code):
//   c        short date, then long time unless the time is exactly 0:00:00
//   d dd     day;  ddd dddd short/long day name;  ddddd short date;  dddddd long date
//   m mm     month; mmm mmmm short/long month name; right after an h code: minutes
//   yy yyyy  two- or four-digit year (y and yy two digits, three or more four)
//   h hh     hour (12-hour when an am/pm code follows);  n nn minute;  s ss second
//   z zzz    millisecond;  t tt short/long time
//   am/pm a/p ampm   12-hour marker ("am/pm" and "a/p" copy the format's own letters)
//   aaa aaaa  short/long day name
//   /  :     the settings' date and time separators
//   '...' "..."  literal text; any other character is copied
// Formats nested through ddddd, c, t and the like are expanded one level deep.
#include "infra/format.h"
#include "platform/utf8.h"

namespace lgx {

namespace {

bool IEquals(std::string_view text, size_t pos, std::string_view what) {
    if (text.size() - pos < what.size()) return false;
    for (size_t i = 0; i < what.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != what[i]) return false;
    }
    return true;
}

void AppendNumber(std::string& out, int value, int digits) {
    char buf[16];
    int n = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = n; i < digits; ++i) out += '0';
    while (n) out += buf[--n];
}

class DateTimeFormatter {
public:
    DateTimeFormatter(std::string& out, DateTime dt, const TFormatSettings& s) : out_(out), dt_(dt), s_(s) {}

    void AppendFormat(std::string_view f) {
        if (f.empty() || level_ >= 2) return;
        ++level_;
        char lastToken = ' ';
        bool use12Hour = false;
        size_t i = 0;
        while (i < f.size()) {
            if (static_cast<unsigned char>(f[i]) >= 0x80) {
                // a multi-byte character (or a bad sequence) is always literal
                const size_t n = DecodeUtf8(f, i).length;
                out_.append(f.substr(i, n));
                i += n;
                continue;
            }
            char starter = f[i++];
            char token = starter >= 'a' && starter <= 'z' ? static_cast<char>(starter - 32) : starter;
            if (token >= 'A' && token <= 'Z') {
                if (token == 'M' && lastToken == 'H') token = 'N';
                lastToken = token;
            }
            auto getCount = [&] {
                size_t start = i;
                while (i < f.size() && f[i] == starter) ++i;
                return static_cast<int>(i - start) + 1;
            };
            switch (token) {
                case 'Y': {
                    int count = getCount();
                    GetDate();
                    if (count <= 2) AppendNumber(out_, year_ % 100, 2);
                    else AppendNumber(out_, year_, 4);
                    break;
                }
                case 'M': {
                    int count = getCount();
                    GetDate();
                    if (count <= 2) AppendNumber(out_, month_, count);
                    else if (month_ >= 1) out_ += count == 3 ? s_.ShortMonthNames[month_ - 1] : s_.LongMonthNames[month_ - 1];
                    break;
                }
                case 'D': {
                    int count = getCount();
                    switch (count) {
                        case 1:
                        case 2:
                            GetDate();
                            AppendNumber(out_, day_, count);
                            break;
                        case 3: out_ += s_.ShortDayNames[DayOfWeek(dt_) - 1]; break;
                        case 4: out_ += s_.LongDayNames[DayOfWeek(dt_) - 1]; break;
                        case 5: AppendFormat(s_.ShortDateFormat); break;
                        default: AppendFormat(s_.LongDateFormat); break;
                    }
                    break;
                }
                case 'H': {
                    int count = getCount();
                    GetTime();
                    // 12-hour clock when an am/pm code follows before the next hour code.
                    bool quoted = false;
                    for (size_t p = i; p < f.size(); ++p) {
                        char c = f[p];
                        if ((c == 'A' || c == 'a') && !quoted) {
                            if (IEquals(f, p, "AM/PM") || IEquals(f, p, "A/P") || IEquals(f, p, "AMPM"))
                                use12Hour = true;
                            break;
                        }
                        if (c == 'H' || c == 'h') break;
                        if (c == '\'' || c == '"') quoted = !quoted;
                    }
                    int h = hour_;
                    if (use12Hour) {
                        if (h == 0) h = 12;
                        else if (h > 12) h -= 12;
                    }
                    AppendNumber(out_, h, count > 2 ? 2 : count);
                    break;
                }
                case 'N': {
                    int count = getCount();
                    GetTime();
                    AppendNumber(out_, minute_, count > 2 ? 2 : count);
                    break;
                }
                case 'S': {
                    int count = getCount();
                    GetTime();
                    AppendNumber(out_, second_, count > 2 ? 2 : count);
                    break;
                }
                case 'T': {
                    int count = getCount();
                    AppendFormat(count == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat);
                    break;
                }
                case 'Z': {
                    int count = getCount();
                    GetTime();
                    AppendNumber(out_, msec_, count > 3 ? 3 : count);
                    break;
                }
                case 'A': {
                    GetTime();
                    size_t p = i - 1;
                    if (IEquals(f, p, "AM/PM")) {
                        out_.append(f.substr(hour_ >= 12 ? p + 3 : p, 2));
                        i += 4;
                        use12Hour = true;
                    } else if (IEquals(f, p, "A/P")) {
                        out_.append(f.substr(hour_ >= 12 ? p + 2 : p, 1));
                        i += 2;
                        use12Hour = true;
                    } else if (IEquals(f, p, "AMPM")) {
                        out_ += hour_ < 12 ? s_.TimeAMString : s_.TimePMString;
                        i += 3;
                        use12Hour = true;
                    } else if (IEquals(f, p, "AAAA")) {
                        out_ += s_.LongDayNames[DayOfWeek(dt_) - 1];
                        i += 3;
                    } else if (IEquals(f, p, "AAA")) {
                        out_ += s_.ShortDayNames[DayOfWeek(dt_) - 1];
                        i += 2;
                    } else {
                        out_ += starter;
                    }
                    break;
                }
                case 'C': {
                    getCount();
                    AppendFormat(s_.ShortDateFormat);
                    GetTime();
                    if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                        out_ += ' ';
                        AppendFormat(s_.LongTimeFormat);
                    }
                    break;
                }
                case '/': out_ += s_.DateSeparator; break;
                case ':': out_ += s_.TimeSeparator; break;
                case '\'':
                case '"': {
                    size_t start = i;
                    while (i < f.size() && f[i] != starter) ++i;
                    out_.append(f.substr(start, i - start));
                    if (i < f.size()) ++i;
                    break;
                }
                default: out_ += starter; break;
            }
        }
        --level_;
    }

private:
    void GetDate() {
        if (dateDone_) return;
        DecodeDate(dt_, year_, month_, day_);
        dateDone_ = true;
    }
    void GetTime() {
        if (timeDone_) return;
        DecodeTime(dt_, hour_, minute_, second_, msec_);
        timeDone_ = true;
    }

    std::string& out_;
    DateTime dt_;
    const TFormatSettings& s_;
    int level_ = 0;
    bool dateDone_ = false, timeDone_ = false;
    int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
};

}  // namespace

void AppendFormatDateTime(std::string& out, std::string_view format, DateTime d, const TFormatSettings& s) {
    DateTimeFormatter f(out, d, s);
    f.AppendFormat(format.empty() ? std::string_view("C") : format);
}

std::string FormatDateTime(std::string_view format, DateTime d, const TFormatSettings& s) {
    std::string out;
    out.reserve(format.size() + 8);
    AppendFormatDateTime(out, format, d, s);
    return out;
}

std::string DateToStr(DateTime d, const TFormatSettings& s) { return FormatDateTime("ddddd", d, s); }

std::string TimeToStr(DateTime d, const TFormatSettings& s) { return FormatDateTime("tt", d, s); }

std::string DateTimeToStr(DateTime d, const TFormatSettings& s) { return FormatDateTime("c", d, s); }

}  // namespace lgx
