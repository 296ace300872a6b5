/*
 * Keeps the running figures of a group in fixed-point money and prints them into header and footer
 * text. ClearArgList zeroes the figures, DoAgregate takes in one record's values by position in
 * the aggregate list, and WriteAgregate puts the results into a text through CurrToStr. StrToCurr
 * goes the other way, from number text to 1/10000 units.
 */
#include "pattern/expr/aggregates.h"

#include "infra/format.h"

namespace lgx {

void TGroup::ClearArgList() {
    for (auto& a : FAgrList) a.Value = 0;
}

// An overflow stops at the failing sum: aggregates earlier in the list already include this
// record, later ones do not.
void TGroup::DoAgregate(const TANewValue& newValue) {
    if (newValue.size() != FAgrList.size()) return;
    for (size_t i = 0; i < FAgrList.size(); ++i) {
        TAgregat& a = FAgrList[i];
        Currency v = newValue[i];
        if (a.AType == "СУММА") {
            Currency sum;
            if (__builtin_add_overflow(a.Value, v, &sum))
                throw EOverflowError("Переполнение при суммировании агрегата " + a.Name);
            a.Value = sum;
        } else if (a.AType == "МИН") {
            if (v < a.Value) a.Value = v;
        } else if (a.AType == "МАКС") {
            if (v > a.Value) a.Value = v;
        }
    }
}

std::string TGroup::WriteAgregate(const std::string& inStr) const {
    std::string s = inStr;
    for (const auto& a : FAgrList) {
        if (a.Name.empty()) continue;
        std::string value = CurrToStr(a.Value);
        size_t p = 0;
        while ((p = s.find(a.Name, p)) != std::string::npos) {
            s.replace(p, a.Name.size(), value);
            // Continues behind the inserted value, so a value that contains the name is not
            // replaced again.
            p += value.size();
        }
    }
    return s;
}

std::string CurrToStr(Currency v) {
    // Exact while the value has at most 15 significant digits; beyond that the
    // general form rounds to 15 as the floating-point conversion does.
    uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    while (m != 0 && m % 10 == 0) m /= 10;
    // Trailing zeros are already gone from m: 125000 (12.5) counts three digits and zero counts
    // none, so both take the exact path.
    int digits = 0;
    for (uint64_t t = m; t != 0; t /= 10) ++digits;
    if (digits <= 15) return DecimalToStr(Decimal{v, 4});
    return FloatToStr(static_cast<double>(v) / kCurrencyUnit);
}

Currency StrToCurr(std::string_view text) {
    auto d = TryStrToDecimal(text);
    if (!d) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    __int128 m = d->mantissa;
    int scale = d->scale;
    // "12.5" has mantissa 125 and scale 1, and three more factors of ten give 125000.
    for (; scale < 4; ++scale) m *= 10;
    for (; scale > 4; --scale) {
        __int128 q = m / 10, r = m % 10;
        if (r >= 5) ++q;
        if (r <= -5) --q;
        m = q;
    }
    // The range is checked in 128 bits, before the narrowing could lose the high part.
    if (m > INT64_MAX || m < INT64_MIN)
        throw EOverflowError("'" + std::string(text) + "' is not a valid floating point value");
    return static_cast<Currency>(m);
}

}  // namespace lgx
