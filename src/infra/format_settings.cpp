// The fixed Russian format settings and the process-wide settings object.
#include "infra/format.h"

namespace lgx {

void RussianRegionSettings(TFormatSettings& S) {
    S.DecimalSeparator = ",";
    // A no-break space, two bytes in UTF-8, so code using this separator must treat it as a string
    // and not as one char.
    S.ThousandSeparator = "\u00A0";
    S.DateSeparator = ".";
    S.TimeSeparator = ":";
    S.ShortDateFormat = "dd/MM/yyyy";
    S.LongDateFormat = "d MMMM yyyy 'г.'";
    S.ShortTimeFormat = "h:mm";
    S.LongTimeFormat = "h:mm:ss";
    S.TimeAMString = "";
    S.TimePMString = "";
    S.ShortMonthNames = {"янв", "фев", "мар", "апр", "май", "июн",
                         "июл", "авг", "сен", "окт", "ноя", "дек"};
    S.LongMonthNames = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Both day lists start with Sunday, so index 0 is Sunday.
    S.ShortDayNames = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
    S.LongDayNames = {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"};
    S.TwoDigitYearCenturyWindow = 50;
}

namespace {
TFormatSettings MakeRussian() {
    TFormatSettings s;
    RussianRegionSettings(s);
    return s;
}
}  // namespace

// Built on the first call, and only once even if threads race for it. Later changes through the
// returned reference are seen by the whole process and are not locked here.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings = MakeRussian();
    return settings;
}

}  // namespace lgx
