#pragma once

#include "chart/ChartPicture.h"
#include "chart/LineSeries.h"
#include "chart/TrendLines.h"
#include "logic/Periods.h"

#include <QString>

#include <cstddef>
#include <span>
#include <string_view>

class WorkingLines;

// The chart as this program shows statistics on it, in the window and in its pictures alike.

// The line written over the chart: the product's name and who made it.
QString ChartTitleText();

// Appends the point the window draws for a line whose figure reads: X is the number of points the
// series held before it, so X continues across loads; Y is the figure; the label is the figure
// text; the day is the line's, or NoDay. `labelBuffer` is reused storage, as a load converts one
// label per line.
void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer,
                       DayNumber day = NoDay);

// `picture` of a statistics file's points in the period view `kind`, as the window's «Вид» shows it
// at automatic scaling: one bar a period, labelled in the regional settings' language, the axes
// scaled to the bars. The points' days must have been read.
ChartPicture InPeriodView(ChartPicture picture, PeriodKind kind);

// `picture` of a statistics file's points in the view by days with the lines of `choice` (the
// running totals in place of the figures, a moving average beside them), as the window's menu
// shows them at automatic scaling. A moving average needs the points' days read.
ChartPicture WithTrendLines(ChartPicture picture, TrendChoice choice);

// `picture` with the daily goal `goal` drawn over its line, its trend lines or its bars, as the
// window's «Цель…» draws it, the left axis at automatic scaling taking it in. Nothing changes
// without a goal.
ChartPicture WithGoal(ChartPicture picture, std::optional<double> goal);

// What a bulk append does with a point the chart refuses or has no memory for.
enum class FailedPoint {
    // Leaves that line's point out and goes on, as the window's load does line by line.
    Skip,
    // Lets the failure reach the caller, as a picture of a whole file does.
    Throw,
};

// Appends the points of `lines` from `first` on, as AppendFigurePoint() one line at a time would,
// for the lines whose figure in `figures` (one per line, NaN where none reads) reads and is finite,
// each with its line's day from `days` (one per line, or none where the days were not read).
// A load that shows no drawing hands its points over in one go: room is made once for all of them,
// and from `twoThreadPoints` points on they are written on two threads (tests pass a small number).
// Where there is no memory for all of them at once, FailedPoint::Skip appends as many as fit one at
// a time.
void AppendFigurePoints(LineSeries& series, const WorkingLines& lines, std::span<const double> figures,
                        std::span<const DayNumber> days, std::size_t first, FailedPoint failed, std::size_t twoThreadPoints = LineSeries::TwoThreadPoints);

// Gives the series the lines of one load (or of one piece of a followed file) that have no figure
// (NaN in `figures`), with their days from `days` (or none), once the load's points are in the
// series from `loadFirstPoint` on: each goes with the next point of the load, or with its last
// point where none follows. A load that gave no point has nothing to keep them beside; its lines
// count for nothing but the summary beneath, which counts them itself.
void AddLinesWithoutFigure(LineSeries& series, std::span<const double> figures, std::span<const DayNumber> days,
                           std::size_t loadFirstPoint);
