// FormatFloat with Delphi's format language:
//   0   digit place, always printed (leading and trailing zeros)
//   #   digit place, printed only when the number has a digit there
//   .   decimal point (the first one counts; printed only before a printed decimal)
//   ,   anywhere: group the integer digits by three with the thousands separator
//   E+ E- e+ e-  scientific notation; the zeros after it give the exponent's
//       minimum width; "+" always shows the sign, "-" only a minus
//   '...' "..."  literal text; other characters are copied
//   ;   separates the sections for positive, negative and zero values
// Integer digits beyond the digit places are all printed at the first place.
// Rounding: the value's 18-digit expansion, halves away from zero.
#include <cmath>

#include "infra/format.h"
#include "infra/format_digits.h"

namespace lgx {

namespace {

struct Section {
    size_t start = 0;
    int digitCount = 0;
    int decimalIndex = -1;
    int firstDigit = 32767;
    int lastDigit = 0;
    bool thousands = false;
    bool scientific = false;
};

// Start of section `index`, or of the first section when that one is missing or empty.
size_t FindSection(std::string_view f, int index) {
    if (index == 0) return 0;
    int count = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '\'' || c == '"') {
            ++i;
            while (i < f.size() && f[i] != c) ++i;
            continue;
        }
        if (c == ';' && ++count == index) {
            size_t start = i + 1;
            if (start >= f.size() || f[start] == ';') return 0;
            return start;
        }
    }
    return 0;
}

Section ScanSection(std::string_view f, size_t start) {
    Section s;
    s.start = start;
    size_t i = start;
    while (i < f.size() && f[i] != ';') {
        char c = f[i];
        switch (c) {
            case '#': ++s.digitCount; break;
            case '0':
                if (s.digitCount < s.firstDigit) s.firstDigit = s.digitCount;
                ++s.digitCount;
                s.lastDigit = s.digitCount;
                break;
            case '.':
                if (s.decimalIndex == -1) s.decimalIndex = s.digitCount;
                break;
            case ',': s.thousands = true; break;
            case 'e':
            case 'E':
                if (i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
                    s.scientific = true;
                    i += 2;
                    while (i < f.size() && f[i] == '0') ++i;
                    continue;
                }
                break;
            case '\'':
            case '"':
                ++i;
                while (i < f.size() && f[i] != c) ++i;
                break;
            default: break;
        }
        ++i;
    }
    if (s.decimalIndex == -1) s.decimalIndex = s.digitCount;
    s.lastDigit = s.decimalIndex - s.lastDigit;
    if (s.lastDigit > 0) s.lastDigit = 0;
    s.firstDigit = s.decimalIndex - s.firstDigit;
    if (s.firstDigit < 0) s.firstDigit = 0;
    return s;
}

class FloatFormatter {
public:
    FloatFormatter(std::string& out, const Section& sec, const detail::FloatDigits& d, const TFormatSettings& s)
        : out_(out), sec_(sec), d_(d), s_(s) {}

    void Apply(std::string_view f, bool minus) {
        int exponent = 0;
        if (sec_.scientific) {
            digitPlace_ = sec_.decimalIndex;
            digitDelta_ = 0;
            if (d_.n > 0) exponent = d_.exponent - sec_.decimalIndex;
        } else {
            digitDelta_ = d_.exponent - sec_.decimalIndex;
            digitPlace_ = digitDelta_ > 0 ? d_.exponent : sec_.decimalIndex;
        }
        if (minus) out_ += '-';
        size_t i = sec_.start;
        while (i < f.size() && f[i] != ';') {
            char c = f[i++];
            switch (c) {
                case '0':
                case '#': PutFmtDigit(); break;
                case '.':
                case ',': break;
                case '\'':
                case '"': {
                    size_t from = i;
                    while (i < f.size() && f[i] != c) ++i;
                    out_.append(f.substr(from, i - from));
                    if (i < f.size()) ++i;
                    break;
                }
                case 'e':
                case 'E':
                    if (i < f.size() && (f[i] == '+' || f[i] == '-')) {
                        bool plus = f[i] == '+';
                        ++i;
                        int zeros = 0;
                        while (i < f.size() && f[i] == '0') {
                            ++i;
                            ++zeros;
                        }
                        if (zeros > 4) zeros = 4;
                        out_ += c;
                        if (exponent < 0) out_ += '-';
                        else if (plus) out_ += '+';
                        PutNumber(exponent < 0 ? -exponent : exponent, zeros);
                    } else {
                        out_ += c;
                    }
                    break;
                default: out_ += c; break;
            }
        }
    }

private:
    void PutNumber(int v, int minDigits) {
        char buf[12];
        int n = 0;
        do {
            buf[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        for (int k = n; k < minDigits; ++k) out_ += '0';
        while (n) out_ += buf[--n];
    }

    void PutDigit(char c) {
        if (digitPlace_ == 0) out_ += s_.DecimalSeparator;
        out_ += c;
        if (sec_.thousands && digitPlace_ > 1 && (digitPlace_ - 1) % 3 == 0) out_ += s_.ThousandSeparator;
        --digitPlace_;
    }

    void PutFloatDigit() {
        if (next_ < d_.n) PutDigit(d_.digits[next_++]);
        else if (digitPlace_ > sec_.lastDigit) PutDigit('0');
    }

    void PutFmtDigit() {
        if (digitDelta_ < 0) {
            ++digitDelta_;
            if (digitPlace_ <= sec_.firstDigit) PutDigit('0');
            else --digitPlace_;
        } else {
            while (digitDelta_ > 0) {
                PutFloatDigit();
                --digitDelta_;
            }
            PutFloatDigit();
        }
    }

    std::string& out_;
    const Section& sec_;
    const detail::FloatDigits& d_;
    const TFormatSettings& s_;
    int digitPlace_ = 0;
    int digitDelta_ = 0;
    int next_ = 0;
};

}  // namespace

std::string FormatFloat(std::string_view format, double v, const TFormatSettings& s) {
    if (format.empty() || !std::isfinite(v)) return FloatToStr(v, s);
    int index = v > 0 ? 0 : (v < 0 ? 1 : 2);
    Section sec = ScanSection(format, FindSection(format, index));
    detail::FloatDigits d;
    if (sec.scientific)
        detail::FloatToDecimal(v, sec.digitCount > 0 ? sec.digitCount : 1, 9999, d);
    else
        detail::FloatToDecimal(v, 18, sec.digitCount - sec.decimalIndex, d);
    // Too large for the digit places of a plain format: general form.
    if (!sec.scientific && d.exponent > 18) return FloatToStr(v, s);
    // A value that rounds to zero takes the zero section.
    if (d.n == 0 && index != 2) sec = ScanSection(format, FindSection(format, 2));
    std::string out;
    out.reserve(format.size() + 16);
    FloatFormatter fmt(out, sec, d, s);
    fmt.Apply(format, d.negative && sec.start == 0);
    return out;
}

}  // namespace lgx
