#pragma once

#include "chart/Axis.h"
#include "chart/LineSeries.h"
#include "chart/NumberText.h"
#include "logic/MovingAverage.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>

// What the view by days may show of its points beyond their figures: in place of the figures, each
// load's running total so far («Нарастающий итог»), and beside the line a moving average by a
// calendar window («Скользящее среднее»). Both are made once for a change of the points or of the
// choice and kept, so that turning them on and off is a redraw. A window takes the lines of every
// load on the chart whose day lies in it, as a period view's bar takes every load's lines of its
// period: a day is the same day whichever file told it.

struct TrendChoice {
    // The moving average's window in days (7, 30 or 365), or 0 for none.
    int averageDays = 0;
    bool runningTotal = false;
    // The daily goal, where one is set: beside the running totals its line is the goal times the
    // days so far (TrendLines::goalLine).
    std::optional<double> goal;
    // Whether a line other than the points' figures is drawn: the average or the running totals.
    bool drawsLines() const { return averageDays > 0 || runningTotal; }
    friend bool operator==(const TrendChoice&, const TrendChoice&) = default;
};

// The moving average's line: a blue that stands apart from the red line, the grey grid and the
// selection's tint for every kind of colour vision (red and blue differ in brightness and in hue
// alike, so neither a red nor a green weakness merges them).
inline QColor averageLineColor()
{
    return QColor(0, 90, 200);
}

// The daily goal's dashed line and marks: an amber far brighter than the red line and the blue
// average and warmer than the grey grid and the selection's tint, so that it stands apart from each
// by brightness as well as by hue, whatever the colour vision.
inline QColor goalLineColor()
{
    return QColor(224, 140, 0);
}

// The average's name in the legend: «Среднее за 7 дней», «Среднее за 30 дней», «Среднее за 365 дней».
QString averageName(int windowDays);
// The menu's entry of a window: «7 дней».
QString averageWindowName(int windowDays);

// The lines of a choice over a series' points.
struct TrendLines {
    TrendChoice choice;
    // Each load's running total, a point for each of the series' points, at its X; null unless
    // chosen. Its loads are those the series marks (LineSeries::beginLoad()).
    std::shared_ptr<const LineSeries> runningTotals;
    // The moving average's line, a point for each point that has a day, at its X; null unless
    // chosen, and while the running totals are, or where no point has a day. `average` stays for
    // the texts of its values.
    std::shared_ptr<const LineSeries> averageLine;
    std::shared_ptr<const MovingAverage> average;
    // With the running totals and a goal, the line a running total stays on or above where every
    // day reached the goal: at each point the goal times its load's days up to it, those days its
    // load's points so far and the lines without a figure that go with them (so at a load's last
    // point, the goal times the days its summary counts). Null otherwise.
    std::shared_ptr<const LineSeries> goalLine;

    // What the red line shows of `points`: the running totals where chosen, else the points.
    const LineSeries& line(const LineSeries& points) const { return runningTotals ? *runningTotals : points; }
    // The Y range of everything drawn over `points`, for the left axis at automatic scaling.
    AxisRange yRange(const LineSeries& points) const;
    // The smallest and largest Y drawn over the points of `points` with X in [fromX, toX], where
    // some point lies there.
    std::optional<std::pair<double, double>> yMinMaxWithin(const LineSeries& points, double fromX, double toX) const;
    // The legend's row of the average, empty without one.
    QString legendText() const;
    // What the readout adds after point `index` of `points`: « (нарастающий итог 2150,5)» or
    // « (среднее за 7 дней 128,4)», the numbers in the summary's general format, the average by the
    // summary's rule over the lines of its window; empty where neither is drawn.
    QString readoutSuffix(const LineSeries& points, std::size_t index, NumberSeparators separators) const;
};

// Whether some point of `points` has a day, so that a moving average can be drawn.
inline bool canAverage(const LineSeries& points)
{
    return points.hasDays();
}

// The lines made so far over one set of points, kept so that a choice turned off and on again is
// drawn at once: the running totals, and the last moving average made with its window.
struct TrendParts {
    // Called before a kept line changes (extendRunningTotals(), extendMovingAverage()), as LineSeries' `beforeChange`: an
    // owner that lets another thread draw the lines waits there for it.
    std::function<void()> beforeChange;
    std::shared_ptr<LineSeries> runningTotals;
    int averageDays = 0;
    std::shared_ptr<LineSeries> averageLine;
    std::shared_ptr<MovingAverage> average;
    // The goal line beside the running totals, and the goal it was made for.
    double goalLineGoal = 0;
    std::shared_ptr<const LineSeries> goalLine;
};

// Where `points` have only gained points since `parts` were made over them (a followed file's new
// lines, another load), appends the running totals of the new points to the kept ones, going on
// from the last or afresh where a load starts: the new points cost their own additions, not the
// whole line again. False, changing nothing, where there are no running totals to go on from or
// they cannot go on (more of them than points, or X that is not the index).
bool extendRunningTotals(const LineSeries& points, TrendParts& parts);

// Where `points` have only gained points and lines without a figure since `parts` were made over
// them, takes the new lines into the kept moving average (MovingAverage::extend()) and makes its
// line again from the first point whose day is at or after the earliest new day: a followed file's
// new day costs its own window and the points of that day, not the whole line again. The line is
// then what makeTrendLines() makes afresh. False where there is no average kept, where a new day
// lies before the kept span, or where a new day is not after every kept one while the kept points'
// days go back somewhere (the points whose windows change would not be the last ones); the kept
// average and its line are then dropped, to be made afresh.
bool extendMovingAverage(const LineSeries& points, TrendParts& parts);

// The goal times the days so far at each point of `points`, as TrendLines::goalLine holds it, into
// `goals` (one per point). A load starts at each of the series' load starts, and at its first point.
void GoalsSoFar(const LineSeries& points, double goal, std::span<double> goals);

// The lines of `choice` over `points`, whose lines without a figure (LineSeries::daysWithoutFigure())
// count in the average's windows and the goal line's days. Null where no line is chosen
// (TrendChoice::drawsLines()). Where `parts` are given, they must
// have been made over these points as they are now: a part of them that the choice needs is taken
// from there, and a part made here is kept there.
std::shared_ptr<const TrendLines> makeTrendLines(const LineSeries& points, TrendChoice choice, TrendParts* parts = nullptr);
