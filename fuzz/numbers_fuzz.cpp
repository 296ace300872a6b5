// Numbers and dates read from text (INI values, switches, pattern attributes,
// expression operands) and the format texts patterns give for writing them.
// Properties: a decimal or an integer that was read writes back to text that
// reads as the same value; a date that was read writes back to the same date.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/ini_reader.h"

namespace {

using namespace lgx;

template <class F>
void Attempt(F&& f) {
    try {
        f();
    } catch (const ELgxError&) {
    }
}

void ReadNumbers(std::string_view text) {
    if (auto i = TryStrToInt(text)) {
        if (TryStrToInt(IntToStr(*i)) != i) fuzz::Fail("an integer does not read back from its text");
    }
    if (auto d = TryStrToDecimal(text)) {
        auto back = TryStrToDecimal(DecimalToStr(*d));
        if (!back || DecimalCompare(*back, *d) != 0) fuzz::Fail("a decimal does not read back from its text");
    }
    if (auto f = TryStrToFloat(text)) {
        FloatToStr(*f);
        Attempt([&] { DoubleToDecimal(*f, 4); });
        Attempt([&] { DoubleToDecimal(*f, 2); });
        RoundHUP(*f, 2);
    }
    Decimal money;
    if (TryParseCurrency(text, money)) DecimalToStr(money);
    Attempt([&] { StrToInt(text); });
    Attempt([&] { StrToFloat(text); });
    Attempt([&] { StrToDecimal(text); });
    Attempt([&] { ValueToInt64(Value(text)); });
    Attempt([&] { ValueToDecimal(Value(text), 2); });
}

void ReadDates(std::string_view text) {
    if (auto d = TryStrToDate(text)) {
        auto back = TryStrToDate(DateToStr(*d));
        if (!back || std::floor(back->days) != std::floor(d->days)) fuzz::Fail("a date does not read back from its text");
    }
    if (auto t = TryStrToTime(text)) TimeToStr(*t);
    if (auto dt = TryStrToDateTime(text)) DateTimeToStr(*dt);
    Attempt([&] { StrToDate(text); });
    Attempt([&] { StrToDateTime(text); });
    Attempt([&] { ValueToDateTime(Value(text)); });
}

// The text as a format: dates as in "[Дата%Ddd.mm.yyyy]", numbers as in
// number formats of patterns.
void Format(std::string_view format) {
    if (format.size() > 256) return;
    const DateTime someDay = EncodeDateTime(2024, 2, 29, 23, 59, 58, 999);
    Attempt([&] { FormatDateTime(format, someDay); });
    Attempt([&] { FormatDateTime(format, DateTime{-693593.5}); });
    for (double v : {0.0, -1234.5678, 1e20, 0.005, -0.0})
        Attempt([&] { FormatFloat(format, v); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    ReadNumbers(text);
    ReadDates(text);
    Format(text);
    return 0;
}
