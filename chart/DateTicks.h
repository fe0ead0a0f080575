#pragma once

#include "chart/ScaleMap.h"
#include "logic/DayOfLine.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <vector>

class LineSeries;

// The bottom axis written as dates: ticks on calendar boundaries (days, Mondays, months, quarters,
// years, and runs of years), each at the first point on or after its boundary.

// How the dates are written, from the regional settings: the short date format, that format
// without its year, and the months' short names.
struct DateTexts {
    QLocale locale = QLocale::c();
    QString dayMonthYear = QStringLiteral("dd.MM.yyyy");
    QString dayMonth = QStringLiteral("dd.MM");
    QStringList monthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                              QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                              QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    friend bool operator==(const DateTexts&, const DateTexts&) = default;
};
DateTexts DateTextsOf(const QLocale& locale);
// A short date format without its year and the separator beside it: "dd.MM.yyyy" gives "dd.MM",
// "M/d/yy" gives "M/d", "yyyy-MM-dd" gives "MM-dd".
QString WithoutYear(const QString& format);

// The steps, finest first. The years' steps go on by 2, 5 and 10 times.
enum class DateStep { Day, Week, Month, Quarter, Year };
struct DateStepSize {
    DateStep unit = DateStep::Day;
    int years = 1;  // For DateStep::Year: years a step.
    friend bool operator==(const DateStepSize&, const DateStepSize&) = default;
};

struct DateTick {
    std::size_t point = 0;
    QString text;
    friend bool operator==(const DateTick&, const DateTick&) = default;
};

struct DateTicks {
    DateStepSize step;
    std::vector<DateTick> ticks;
};

// The ticks of the points whose columns lie in [leftPx, rightPx]: for the finest step whose labels,
// each counting a fifth more than its width and kept within [edgeLeftPx, edgeRightPx] as the bottom
// labels are, do not overlap. A point starts a tick where its day's boundary comes after that of
// every earlier tick: days out of order give no tick until they pass the last one, and a point
// without a day none at all. The first day of the series ticks only where it is itself a boundary
// (a Monday, the first of a month), so that the first label is not crowded by the next. Where the
// days mostly fall from left to right (a file written newest first), the points are looked at
// from the right, so the same days are labelled as in the file written oldest first, each at its
// mirrored point. Where the days start again from before the whole run they follow (March to
// December, then January), the run after that wrap is ticked as if it began the view. The year is
// written on the first label, where it changes and after a wrap, months by their short names. Up
// to `exactLimit` visible points every one is looked at; beyond that the first point of each pixel
// column met, the boundary or the wrap found within the column before it by binary search, so ten
// million points cost about what a plot's width of them does.
DateTicks pickDateTicks(const LineSeries& series, const ScaleMap& bottomMap, double leftPx, double rightPx,
                        const DateTexts& texts, const std::function<double(QStringView)>& widthPx,
                        std::size_t exactLimit, double edgeLeftPx, double edgeRightPx);
