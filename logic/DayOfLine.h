#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// The day a statistics line is about: the first calendar date in the part of the line that the
// record rule drops, for the usual line the text before and just after its "$". Plain C++.

// A day as a count of days from 1 January 1970, so that days compare and subtract.
using DayNumber = std::int32_t;
// Stands for "no day" where a day is kept for every line: far from any day of the years 1000 to 9999.
inline constexpr DayNumber NoDay = std::numeric_limits<DayNumber>::min();

// The days of a range, both ends included; every day where nothing limits it.
struct DayRange {
    DayNumber from = std::numeric_limits<DayNumber>::min();
    DayNumber to = std::numeric_limits<DayNumber>::max();
};

struct CalendarDate {
    int year;
    int month;
    int day;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// The day of a real Gregorian date of the years 1000 to 9999; nothing for any other.
std::optional<DayNumber> DayNumberOf(CalendarDate date);
CalendarDate CalendarDateOf(DayNumber day);

// A day written as "dd.mm.yyyy" (a one-digit day and month allowed) or "yyyy-mm-dd", the whole
// text: the form the command line takes.
std::optional<DayNumber> ParseDay(std::string_view text);

// The line's day: the first date of either form, not inside a longer run of digits, that lies
// wholly within the bytes the record rule drops. Nothing where there is none; whatever surrounds
// the date (words in Windows-1251 among them) does not matter.
std::optional<DayNumber> DayOfLine(std::string_view line);
