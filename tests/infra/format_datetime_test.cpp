// FormatDateTime against Free Pascal ({$mode delphi}) with the Russian settings;
// where Free Pascal departs from Delphi the expected text is Delphi's and marked so.
#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

const DateTime kDt = EncodeDateTime(2023, 3, 5, 14, 7, 9, 45);  // a Sunday
const DateTime kMidnight = EncodeDateTime(2024, 12, 31, 0, 0, 0, 0);
const DateTime kMorning = EncodeDateTime(2023, 3, 5, 9, 0, 0, 0);
const DateTime kZero{0};
const DateTime kNegative{-1.25};

struct FormatDateTimeCase {
    const char* format;
    DateTime d;
    const char* text;
};

const FormatDateTimeCase kFormatDateTime[] = {
    {"dd.mm.yyyy", kDt, "05.03.2023"},
    {"d.m.yy", kDt, "5.3.23"},
    {"yyyymmdd", kDt, "20230305"},
    {"yyyymmddhhnnss", kDt, "20230305140709"},
    {"dd/mm/yyyy", kDt, "05.03.2023"},
    {"hh:nn:ss", kDt, "14:07:09"},
    {"h:n:s.z", kDt, "14:7:9.45"},
    {"hh:mm", kDt, "14:07"},
    {"hh:mm:ss.zzz", kDt, "14:07:09.045"},
    {"ddd dddd", kDt, "Вс воскресенье"},
    {"mmm mmmm", kDt, "мар Март"},
    {"ddddd", kDt, "05.03.2023"},
    {"dddddd", kDt, "5 Март 2023 г."},
    {"c", kDt, "05.03.2023 14:07:09"},
    {"c", kMidnight, "31.12.2024"},
    {"t", kDt, "14:07"},
    {"tt", kDt, "14:07:09"},
    {"hh:nn am/pm", kDt, "02:07 pm"},
    {"h:nn a/p", kDt, "2:07 p"},
    {"h:nn AM/PM", kMorning, "9:00 AM"},
    {"hh ampm", kDt, "02 "},
    {"\"Дата: \"dd.mm.yyyy", kDt, "Дата: 05.03.2023"},
    {"'yyyy'yyyy", kDt, "yyyy2023"},
    {"y", kDt, "23"},
    {"yyy", kDt, "2023"},
    {"yyyyy", kDt, "2023"},
    {"m", kDt, "3"},
    {"mm-dd hh:mm", kDt, "03-05 14:07"},
    {"hh dd mm", kDt, "14 05 03"},
    {"sss", kDt, "09"},
    {"hhh", kDt, "14"},
    {"dd.MM.YYYY", kDt, "05.03.2023"},
    {"dd.mm.yyyy", kZero, "30.12.1899"},
    {"yyyymmdd", kZero, "18991230"},
    {"dd.mm.yyyy hh:nn", kNegative, "29.12.1899 06:00"},
    {"mmmm", kMidnight, "Декабрь"},
    {"dddd", kMidnight, "вторник"},
    {"h:mm:ss", kDt, "14:07:09"},
    {"zz", kDt, "45"},                       // Delphi: z and zz without leading zeros
    {"xyz", kDt, "x2345"},                   // Delphi: other letters are copied
    {"Mm", kDt, "33"},                       // Delphi: a run is one character repeated exactly
    {"h \"ч\" m \"мин\"", kDt, "14 ч 7 мин"},  // Delphi: quotes keep m after h meaning minutes
    {"aaa aaaa", kDt, "Вс воскресенье"},
    {"dd\"", kDt, "05"},                     // an unclosed quote runs to the end
    {"", kDt, "05.03.2023 14:07:09"},
};

TEST(FormatDateTime, MatchesDelphi) {
    for (const auto& c : kFormatDateTime) EXPECT_EQ(FormatDateTime(c.format, c.d), c.text) << c.format;
}

TEST(FormatDateTime, NestedFormatsStopAtTheSecondLevel) {
    TFormatSettings s = FormatSettings();
    s.ShortDateFormat = "ddddd";  // would recurse for ever
    EXPECT_EQ(FormatDateTime("ddddd", kDt, s), "");
    s.ShortDateFormat = "dd/mm/yy";
    s.DateSeparator = "-";
    EXPECT_EQ(FormatDateTime("c", kMidnight, s), "31-12-24");
    EXPECT_EQ(DateToStr(kDt, s), "05-03-23");
}

}  // namespace
}  // namespace lgx
