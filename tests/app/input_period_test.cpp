/*
 * Checks how TestInputParams turns an interval type and its text values into a begin and end date,
 * or rejects them with an exact message. One test walks a table of cases against a fixed current
 * time, comparing either both dates as text or the text of the ELgxError thrown. The other leaves
 * the pattern name unset and expects the error for that.
 */
#include "app/input_period.h"

#include <gtest/gtest.h>

#include "infra/errors.h"
#include "infra/format.h"

namespace lgx {
namespace {

// Goes down to milliseconds so that a month's end at 23:59:59.999 can't pass for the next
// midnight; nn is the minutes.
std::string Stamp(DateTime d) { return FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", d); }

struct PeriodCase {
    int16_t typeId;
    const char* v1;
    const char* v2;
    const char* begin;  // expected B_Date, or the expected error text when end is null
    const char* end;
};

TEST(TestInputParams, PeriodOfEachIntervalType) {
    // The odd time of day shows which types keep it: type 1 with "3" gives 12.05.2024 10:30:00.250
    // up to now, while type 2 runs from midnight to the month's last millisecond and type 3 takes
    // both dates at midnight, unswapped even when reversed.
    const DateTime now = EncodeDateTime(2024, 5, 15, 10, 30, 0, 250);
    const PeriodCase cases[] = {
        {1, "3", "", "12.05.2024 10:30:00.250", "15.05.2024 10:30:00.250"},
        {1, "0", "", "15.05.2024 10:30:00.250", "15.05.2024 10:30:00.250"},
        {2, "02.2024", "", "01.02.2024 00:00:00.000", "29.02.2024 23:59:59.999"},
        {2, "12.2023", "", "01.12.2023 00:00:00.000", "31.12.2023 23:59:59.999"},
        {3, "01.03.2024", "31.03.2024", "01.03.2024 00:00:00.000", "31.03.2024 00:00:00.000"},
        {3, "31.03.2024", "01.03.2024", "31.03.2024 00:00:00.000", "01.03.2024 00:00:00.000"},
        {1, "abc", "", "неверный параметр кол-ва дней выгрузки abc", nullptr},
        {1, "", "", "неверный параметр кол-ва дней выгрузки ", nullptr},
        {1, "-1", "", "неверный параметр кол-ва дней выгрузки -1", nullptr},
        {1, "-30", "", "неверный параметр кол-ва дней выгрузки -30", nullptr},
        // A start before 01.01.1900 has no date a file header can show.
        {1, "45425", "", "01.01.1900 10:30:00.250", "15.05.2024 10:30:00.250"},
        {1, "45426", "", "неверный параметр кол-ва дней выгрузки 45426", nullptr},
        {1, "740000", "", "неверный параметр кол-ва дней выгрузки 740000", nullptr},
        {1, "99999999999", "", "неверный параметр кол-ва дней выгрузки 99999999999", nullptr},
        {1, "99999999999999999999", "", "неверный параметр кол-ва дней выгрузки 99999999999999999999", nullptr},
        {2, "13.2024", "", "неверный параметр месяц выгрузки 13.2024", nullptr},
        {2, "2024", "", "неверный параметр месяц выгрузки 2024", nullptr},
        {3, "x", "31.03.2024", "неверный первый параметр интервала дат выгрузки x", nullptr},
        {3, "30.12.1899", "31.03.2024", "неверный первый параметр интервала дат выгрузки 30.12.1899", nullptr},
        {3, "01.03.2024", "32.03.2024", "неверный второй параметр интервала дат выгрузки 32.03.2024", nullptr},
        {3, "01.03.2024", "30.12.1899", "неверный второй параметр интервала дат выгрузки 30.12.1899", nullptr},
        {4, "", "", "неверный тип интервала выгрузки 4", nullptr},
        {0, "", "", "неверный тип интервала выгрузки 0", nullptr},
    };
    for (const auto& c : cases) {
        TExpParams p;
        // Must be set, or the missing-pattern error would come in place of the one a case expects.
        p.PatternName = "P";
        p.TypeId = c.typeId;
        p.TypeV1 = c.v1;
        p.TypeV2 = c.v2;
        if (c.end) {
            TestInputParams(p, now);
            EXPECT_EQ(Stamp(p.B_Date), c.begin) << c.v1;
            EXPECT_EQ(Stamp(p.E_Date), c.end) << c.v1;
        } else {
            try {
                TestInputParams(p, now);
                // Unlike FAIL, this doesn't return from the test, so the remaining cases still
                // run.
                ADD_FAILURE() << "no error for " << c.v1;
            } catch (const ELgxError& e) {
                EXPECT_EQ(std::string(e.what()), c.begin);
            }
        }
    }
}

TEST(TestInputParams, PatternNameIsRequired) {
    TExpParams p;
    p.TypeV1 = "1";
    try {
        TestInputParams(p, EncodeDate(2024, 1, 1));
        FAIL();
    } catch (const ELgxError& e) {
        EXPECT_STREQ(e.what(), "Не указана схема выгрузки");
    }
}

}  // namespace
}  // namespace lgx
