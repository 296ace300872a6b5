/*
 * Turns the raw text of an FTP directory listing into entries and tests names against wildcard
 * masks. ParseListing cuts the data into lines and passes each one either to the machine-readable
 * parser or to the plain-text one, which tries the Unix layout first and the DOS layout second. A
 * parser returns nothing for a line it cannot read and for the folder itself or its parent, and
 * such lines drop out of the result. Nothing is kept between calls; the current time, needed for
 * dates without a year, comes in as an argument.
 */
#include "delivery/ftp_listing.h"

#include <cctype>
#include <vector>

#include "infra/text_utils.h"
#include "platform/file_time.h"
#include "platform/utf8.h"

namespace lgx {

namespace {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Does no checking of its own: callers first make sure with AllDigits that the text holds digits
// only.
uint64_t ToUInt(std::string_view s) {
    uint64_t v = 0;
    for (char c : s) v = v * 10 + static_cast<uint64_t>(c - '0');
    return v;
}

bool IsSelfOrParent(std::string_view name) { return name == "." || name == ".."; }

// "YYYYMMDDHHMMSS" with an optional fraction, UTC.
std::optional<int64_t> ParseMlsdTime(std::string_view v) {
    // Only the first 14 characters count, so "20240131140500.123" is read as 2024-01-31 14:05:00.
    if (v.size() < 14 || !AllDigits(v.substr(0, 14))) return std::nullopt;
    auto num = [&](size_t pos, size_t len) { return static_cast<int>(ToUInt(v.substr(pos, len))); };
    const int mo = num(4, 2), d = num(6, 2), h = num(8, 2), mi = num(10, 2), s = num(12, 2);
    // Second 60 is let through because UTC has leap seconds.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    return UtcPartsToUnixTime(num(0, 4), mo, d, h, mi, s);
}

struct Token {
    std::string_view text;
    size_t pos;
};

// Splits on blanks and tabs and stops after maxCount tokens. Each token keeps its offset in the
// line, which lets the callers take the file name from the line itself, with its inner blanks
// intact.
std::vector<Token> Tokens(std::string_view line, size_t maxCount) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size() && out.size() < maxCount) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        out.push_back({line.substr(start, i - start), start});
    }
    return out;
}

// Gives 1 to 12 whatever the letter case, or 0 when the text is no English month abbreviation.
int MonthIndex(std::string_view s) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() != 3) return 0;
    for (int m = 0; m < 12; ++m) {
        bool eq = true;
        for (int k = 0; k < 3; ++k)
            if (std::tolower(static_cast<unsigned char>(s[k])) != kMonths[m][k]) eq = false;
        if (eq) return m + 1;
    }
    return 0;
}

// "HH:MM" → minutes of the day.
std::optional<int> ParseHourMinute(std::string_view s) {
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Takes just two characters after the colon, so "14:05:33" reads as 14:05, which is 845
    // minutes.
    const auto h = s.substr(0, colon), m = s.substr(colon + 1, 2);
    if (!AllDigits(h) || h.size() > 2 || !AllDigits(m) || m.size() != 2) return std::nullopt;
    const int hh = static_cast<int>(ToUInt(h)), mm = static_cast<int>(ToUInt(m));
    if (hh > 23 || mm > 59) return std::nullopt;
    return hh * 60 + mm;
}

// In "-rw-r--r-- 1 ftp ftp 1024 Jan 31 14:05 a b.txt" the month is token 5, so the size is token
// 4, the day token 6 and the time token 7; the name is the rest of the line, "a b.txt". Without
// the group column the month is token 4 and the same offsets hold.
std::optional<TFtpListEntry> ParseUnixLine(std::string_view line, int64_t nowUnix) {
    const char kind = line.empty() ? '\0' : line[0];
    if (kind != '-' && kind != 'd' && kind != 'l') return std::nullopt;
    const auto t = Tokens(line, 9);
    // Find the month: it follows the size and is followed by the day and the
    // time or year; some servers leave out the group column.
    for (size_t i = 2; i + 2 < t.size(); ++i) {
        const int month = MonthIndex(t[i].text);
        // The numbers on both sides tell a real month from an owner or group that happens to be
        // called "may".
        if (!month || !AllDigits(t[i - 1].text) || !AllDigits(t[i + 1].text)) continue;
        const Token& when = t[i + 2];
        const size_t nameStart = when.pos + when.text.size();
        size_t p = nameStart;
        while (p < line.size() && line[p] == ' ') ++p;
        if (p >= line.size() || p == nameStart) return std::nullopt;
        TFtpListEntry e;
        e.Name = std::string(line.substr(p));
        if (kind == 'l') {
            // A link is listed as "cur -> v2"; only "cur" is its name on the server.
            const size_t arrow = e.Name.find(" -> ");
            if (arrow != std::string::npos) e.Name.resize(arrow);
        }
        if (IsSelfOrParent(e.Name)) return std::nullopt;
        e.IsDir = kind == 'd';
        e.Size = ToUInt(t[i - 1].text);
        const int day = static_cast<int>(ToUInt(t[i + 1].text));
        // A day out of range, or a time in neither form, leaves the entry without a time but still
        // in the list.
        if (day >= 1 && day <= 31) {
            if (AllDigits(when.text) && when.text.size() == 4) {
                e.Time = UtcPartsToUnixTime(static_cast<int>(ToUInt(when.text)), month, day, 0, 0, 0);
            } else if (auto minutes = ParseHourMinute(when.text)) {
                // Recent files show the time instead of the year: the year is
                // the current one unless that date lies in the future.
                LocalTimeParts now;
                int year = 1970;
                if (UnixTimeToLocal(nowUnix, now)) year = now.year;
                int64_t tm = UtcPartsToUnixTime(year, month, day, *minutes / 60, *minutes % 60, 0);
                // The one-day margin keeps a new file in the current year when the server's clock
                // or time zone runs ahead. On 10 January 2025, "Dec 20 14:05" would first give
                // December 2025, more than a day ahead, so it becomes December 2024.
                if (tm > nowUnix + 86400) tm = UtcPartsToUnixTime(year - 1, month, day, *minutes / 60, *minutes % 60, 0);
                e.Time = tm;
            }
        }
        return e;
    }
    return std::nullopt;
}

// "01-31-24  02:05PM       <DIR>          name" or with the size in place of <DIR>.
std::optional<TFtpListEntry> ParseDosLine(std::string_view line) {
    const auto t = Tokens(line, 3);
    if (t.size() < 3) return std::nullopt;
    const auto date = t[0].text;
    // This check must come before the fixed positions below are read: the date is MM-DD-YY or
    // MM-DD-YYYY.
    if (date.size() != 8 && date.size() != 10) return std::nullopt;
    if (date[2] != '-' || date[5] != '-' || !AllDigits(date.substr(0, 2)) || !AllDigits(date.substr(3, 2)) ||
        !AllDigits(date.substr(6)))
        return std::nullopt;
    std::string_view time = t[1].text;
    bool pm = false, am = false;
    if (time.size() > 2) {
        const auto suffix = time.substr(time.size() - 2);
        pm = suffix == "PM" || suffix == "pm";
        am = suffix == "AM" || suffix == "am";
        if (pm || am) time.remove_suffix(2);
    }
    auto minutes = ParseHourMinute(time);
    if (!minutes) return std::nullopt;
    int hour = *minutes / 60;
    // 02:05PM becomes hour 14, 12PM stays 12 and 12AM becomes 0. A time without a suffix is taken
    // as a 24-hour one.
    if (pm && hour < 12) hour += 12;
    if (am && hour == 12) hour = 0;
    const auto sizeOrDir = t[2].text;
    const bool isDir = sizeOrDir == "<DIR>";
    if (!isDir && !AllDigits(sizeOrDir)) return std::nullopt;
    size_t p = t[2].pos + sizeOrDir.size();
    const size_t afterSize = p;
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size() || p == afterSize) return std::nullopt;
    TFtpListEntry e;
    e.Name = std::string(line.substr(p));
    if (IsSelfOrParent(e.Name)) return std::nullopt;
    e.IsDir = isDir;
    e.Size = isDir ? 0 : ToUInt(sizeOrDir);
    int year = static_cast<int>(ToUInt(date.substr(6)));
    // Two-digit years split at 70: 24 gives 2024 and 98 gives 1998.
    if (date.size() == 8) year += year < 70 ? 2000 : 1900;
    const int month = static_cast<int>(ToUInt(date.substr(0, 2)));
    const int day = static_cast<int>(ToUInt(date.substr(3, 2)));
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
        e.Time = UtcPartsToUnixTime(year, month, day, hour, *minutes % 60, 0);
    return e;
}

// Compares exactly, so the caller must bring both texts to one letter case. The mask has to cover
// the whole name.
bool Match(std::string_view s, std::string_view m) {
    // Iterative wildcard match with back-tracking to the last "*".
    size_t si = 0, mi = 0, starM = std::string_view::npos, starS = 0;
    while (si < s.size()) {
        if (mi < m.size() && m[mi] == '*') {
            starM = mi++;
            starS = si;
        } else if (mi < m.size() && m[mi] == '?') {
            si += DecodeUtf8(s, si).length;  // "?" is one character
            ++mi;
        } else if (mi < m.size() && m[mi] == s[si]) {
            ++si;
            ++mi;
        } else if (starM != std::string_view::npos) {
            // On a mismatch the last "*" swallows one more character and matching restarts behind
            // it. For "A.B.TXT" and "*.TXT" the first dot fails at "B", and the star grows until
            // it covers "A.B". The step is a whole UTF-8 character, so a retry does not start in
            // the middle of one.
            mi = starM + 1;
            starS += DecodeUtf8(s, starS).length;
            si = starS;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    return mi == m.size();
}

}  // namespace

// In "type=file;size=1024;modify=20240131140500; a b.txt" the first blank ends the facts, and
// everything after it is the name, further blanks included. Fact names and values are compared in
// lower case, and unknown facts are skipped.
std::optional<TFtpListEntry> ParseMlsdLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 >= line.size()) return std::nullopt;
    TFtpListEntry e;
    e.Name = std::string(line.substr(space + 1));
    std::string_view facts = line.substr(0, space);
    while (!facts.empty()) {
        const size_t semi = facts.find(';');
        const auto fact = facts.substr(0, semi);
        facts = semi == std::string_view::npos ? std::string_view{} : facts.substr(semi + 1);
        const size_t eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = AnsiLowerCase(fact.substr(0, eq));
        const std::string value = AnsiLowerCase(fact.substr(eq + 1));
        if (key == "type") {
            // These types mark the listed folder itself and its parent, which may come under a
            // full path that the name check below would miss.
            if (value == "cdir" || value == "pdir") return std::nullopt;
            e.IsDir = value == "dir";
        } else if (key == "size" && AllDigits(value)) {
            e.Size = ToUInt(value);
        } else if (key == "modify") {
            e.Time = ParseMlsdTime(value);
        }
    }
    // "." and ".." are never files to fetch or delete, whatever type the server gives them.
    if (IsSelfOrParent(e.Name)) return std::nullopt;
    return e;
}

std::optional<TFtpListEntry> ParseListLine(std::string_view line, int64_t nowUnix) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) return std::nullopt;
    // The order cannot mix up the layouts: a Unix line starts with "-", "d" or "l", while a DOS
    // line needs a date in digits first.
    if (auto e = ParseUnixLine(line, nowUnix)) return e;
    return ParseDosLine(line);
}

std::vector<TFtpListEntry> ParseListing(std::string_view data, bool machineList, int64_t nowUnix) {
    std::vector<TFtpListEntry> out;
    while (!data.empty()) {
        const size_t nl = data.find('\n');
        const std::string_view line = data.substr(0, nl);
        data = nl == std::string_view::npos ? std::string_view{} : data.substr(nl + 1);
        auto e = machineList ? ParseMlsdLine(line) : ParseListLine(line, nowUnix);
        // Lines such as "total 12" fit no layout and are left out without an error.
        if (e) out.push_back(std::move(*e));
    }
    return out;
}

bool FtpNameMatchesMask(std::string_view name, std::string_view mask) {
    // "*.*" has to be handled here, because Match would demand a dot and so miss names without an
    // extension.
    if (mask.empty() || mask == "*" || mask == "*.*") return true;
    return Match(AnsiUpperCase(name), AnsiUpperCase(mask));
}

}  // namespace lgx
