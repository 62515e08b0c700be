#pragma once

#include <string>

namespace Kolvi {

// The standard 24-character date text, "Sun Mar 15 10:00:00 2009": weekday
// (0 Sunday), month (1..12), day padded to two places with a blank,
// hh:mm:ss and the year.
std::string StandardDateText(int dayOfWeek, int month, int day, int hour, int minute, int second, int year);

} // namespace Kolvi
