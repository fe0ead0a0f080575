#pragma once

#include "chart/ChartWording.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>

class LineSeries;
struct RangeStatistics;

// The chart of a statistics file in the window's words: what it says of a day and of a stretch of
// days.
ChartWording EarningsChartWording();

// The readout's text: «Точка N, day: label», N counted from 1 and the day in the short date format
// of `dates`; «Точка N: label» for a point without a day. A very long label is cut short.
QString PointReadoutText(const LineSeries& series, std::size_t index, const QLocale& dates);

// The statistics of a stretch as the chart's box and the clipboard give them, one line each: the
// first and the last day (point numbers where either has none), the number of points, the total and
// the average worded and written as the summary under the chart writes them, with
// `decimalSeparator`, and the lowest and highest figure with their days.
QStringList StretchStatisticsLines(const LineSeries& series, const RangeStatistics& statistics, char decimalSeparator,
                                   const QLocale& dates);
