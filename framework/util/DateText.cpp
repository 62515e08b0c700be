/*
 * Builds a date text in a fixed layout, with English names whatever the locale. Weekday 4, month
 * 1, day 1, midnight and 1970 give "Thu Jan  1 00:00:00 1970".
 */
#include "framework/util/DateText.h"

#include "framework/util/StringUtil.h"

namespace Kolvi {

std::string StandardDateText(int dayOfWeek, int month, int day, int hour, int minute, int second, int year)
{
    static const char* const kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const kMonths[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // The range checks keep the index inside the tables.
    const char* weekday = dayOfWeek >= 0 && dayOfWeek < 7 ? kDays[dayOfWeek] : "???";
    const char* monthName = month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
    return FormatString("%s %s %2d %02d:%02d:%02d %d", weekday, monthName, day, hour, minute, second, year);
}

} // namespace Kolvi
