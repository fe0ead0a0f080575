#pragma once

#include <QLocale>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "logic/Periods.h"
#include <QStringList>

#include <cstddef>
#include <optional>

class LineSeries;

// What a stretch of points earned: the points first..last-1 of a series.
struct RangeStatistics {
    std::size_t first = 0;
    std::size_t last = 0;
    // The points counted: all of first..last-1 for a stretch, those of the periods chosen for
    // statisticsOfPeriods().
    std::size_t points = 0;
    // The figures added in the points' order from 0 by the summary's running-total rule
    // (AddFigure), so that the points of one whole load give exactly the total of its summary.
    double total = 0;
    // The lines without a figure that go with these points (LineSeries::addLinesWithoutFigure()):
    // days as the summary counts them, which earned nothing that reads as a figure.
    std::size_t withoutFigure = 0;
    // total / days(), formed in extended precision as the summary's average is.
    long double average = 0;
    // The first point of the lowest and of the highest figure.
    std::size_t lowest = 0;
    std::size_t highest = 0;
    // Where a daily goal was given: how many of the points' figures are at or above it. The lines
    // without a figure reached nothing, and count among the days only.
    std::optional<std::size_t> atOrAboveGoal;

    // The points, each a day with a figure.
    std::size_t count() const { return points; }
    // The days as the summary counts them: the points and the lines without a figure among them.
    std::size_t days() const { return count() + withoutFigure; }
};

// The statistics of the points first..last-1 (first < last <= series.count()) by the summary's
// rule, in one pass over their figures: a million points take about a millisecond. The points of
// one whole load give that load's summary: its total, its days and its average. With a `goal`, the
// figures at or above it are counted too, in the same pass as the total.
RangeStatistics statisticsOf(const LineSeries& series, std::size_t first, std::size_t last,
                             std::optional<double> goal = std::nullopt);

// The statistics of the days of the periods `firstPeriod`..`lastPeriod`-1 of `periods`, by the
// summary's rule over the points of `series` whose day lies in them (their figures added in the
// points' order) and the series' lines without a figure on those days: what a selection of bars
// stands for. `first` and `last` are the first matching point and one past the last, `lowest` and
// `highest` points of the series. Nothing where no point's day lies in them. One pass.
std::optional<RangeStatistics> statisticsOfPeriods(const LineSeries& series, const PeriodTotals& periods,
                                                   std::size_t firstPeriod, std::size_t lastPeriod,
                                                   std::optional<double> goal = std::nullopt);

// The statistics box's line of the days that reached the goal: «не ниже цели: 18 из 24 дней
// (75 %)»; empty where the statistics were counted without a goal.
QString goalShareLine(const RangeStatistics& statistics);

// The points whose X lies within [fromX, toX] (in either order), as first..last-1; nothing where
// no point does. By binary search.
std::optional<std::pair<std::size_t, std::size_t>> pointsWithin(const LineSeries& series, double fromX, double toX);
// Where no point's X lies within [fromX, toX] but points lie on both sides of it: the last point
// before it (the next one is after it). Nothing otherwise. By binary search.
std::optional<std::size_t> pointBeforeEmptyStretch(const LineSeries& series, double fromX, double toX);

// Where the box of `boxSize` goes on `plot`: in the corner farthest from the pointer (the top left
// one while there is none), a few pixels in from the plot's edges, and never larger than the plot.
inline constexpr int StatisticsBoxInsetPx = 6;
QRectF placeStatisticsBox(QSizeF boxSize, const QRect& plot, std::optional<QPointF> pointer);
