#include "app/input_period.h"

#include <optional>

#include "infra/errors.h"
#include "infra/format.h"

namespace lgx {
namespace {

// A date of the short date format; the zero date of the scale counts as no date.
std::optional<DateTime> ParseNonZeroDate(const std::string& text) {
    auto d = TryStrToDate(text);
    if (!d || d->days == 0.0) return std::nullopt;
    return d;
}

// 01.01.1900, the earliest start of a period counted back in days.
const DateTime kEarliestStart{2.0};

}  // namespace

void TestInputParams(TExpParams& P, DateTime Now) {
    if (P.PatternName.empty()) throw ELgxError("Не указана схема выгрузки");
    switch (P.TypeId) {
        case 1: {
            auto days = TryStrToInt(P.TypeV1);
            // A negative count would give a period in the future; a start before
            // 01.01.1900 has no date the host's documents or the file headers can hold.
            if (!days || *days < 0 || Now.days - static_cast<double>(*days) < kEarliestStart.days)
                throw ELgxError("неверный параметр кол-ва дней выгрузки " + P.TypeV1);
            P.B_Date = DateTime{Now.days - static_cast<double>(*days)};
            P.E_Date = Now;
            break;
        }
        case 2: {
            auto d = ParseNonZeroDate("01." + P.TypeV1);
            if (!d) throw ELgxError("неверный параметр месяц выгрузки " + P.TypeV1);
            int y, m, day, h, n, s, ms;
            DecodeDateTime(*d, y, m, day, h, n, s, ms);
            P.B_Date = EncodeDate(y, m, 1);
            int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
            // Last day of the month at 23:59:59.999.
            DateTime next = EncodeDate(ny, nm, 1);
            DateTime last = DateTime{next.days - 1};
            int ly, lm, ld;
            DecodeDateTime(last, ly, lm, ld, h, n, s, ms);
            P.E_Date = EncodeDateTime(ly, lm, ld, 23, 59, 59, 999);
            break;
        }
        case 3: {
            auto b = ParseNonZeroDate(P.TypeV1);
            if (!b) throw ELgxError("неверный первый параметр интервала дат выгрузки " + P.TypeV1);
            auto e = ParseNonZeroDate(P.TypeV2);
            if (!e) throw ELgxError("неверный второй параметр интервала дат выгрузки " + P.TypeV2);
            P.B_Date = *b;
            P.E_Date = *e;
            break;
        }
        default:
            throw ELgxError("неверный тип интервала выгрузки " + std::to_string(P.TypeId));
    }
}

}  // namespace lgx
