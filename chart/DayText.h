#pragma once

#include "logic/DayOfLine.h"

#include <QDate>
#include <QLocale>
#include <QString>

// A point's day as Qt's calendar date: the day count from 1 January 1970 is a Julian day, so no
// time zone or clock is involved.
inline QDate DateOfDay(DayNumber day)
{
    constexpr qint64 JulianDayOf1970 = 2440588;
    return QDate::fromJulianDay(JulianDayOf1970 + day);
}

// The day in the regional short date format of `locale` (02.03.2026 in Russian).
inline QString ShortDayText(DayNumber day, const QLocale& locale)
{
    return locale.toString(DateOfDay(day), QLocale::ShortFormat);
}
