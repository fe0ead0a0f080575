#pragma once

#include "chart/ChartWording.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>

class LineSeries;
struct PeriodTotals;
struct RangeStatistics;

// The chart of a statistics file in the window's words: what it says of a day and of a stretch of
// days.
ChartWording EarningsChartWording();

// The readout's text: «Точка N, day: label», N counted from 1 and the day in the short date format
// of `dates`; «Точка N: label» for a point without a day. A very long label is cut short.
QString PointReadoutText(const LineSeries& series, std::size_t index, const QLocale& dates);

// The readout over the bar of period `index` of `totals`: «март 2026: 3054,5 $ за 24 дня, в среднем
// 127,270833333333 $; +12,4 % (февраль 2026: 2718,2 $)», the total and the average written as the
// summary writes them with `decimalSeparator`, the change to the period before of the same kind
// (left out where that has no line or a total of 0) in per cent with one decimal, and for a period
// the points cover only in part «; неполный месяц (12 из 31 дня)». A weekday's bar: «Пн: в среднем
// 127,3 $ за 52 дня». The periods are named as the chart's labels name them in `dates`.
QString PeriodReadoutText(const PeriodTotals& totals, std::size_t index, char decimalSeparator, const QLocale& dates);
// What the readout adds for a period that the points cover only in part: «неполный месяц (12 из 31
// дня)»; empty for a whole period and for a weekday.
QString PartialPeriodText(const PeriodTotals& totals, std::size_t index);

// The statistics of a stretch as the chart's box and the clipboard give them, one line each: the
// first and the last day (point numbers where either has none), the number of points, the total and
// the average worded and written as the summary under the chart writes them, with
// `decimalSeparator`, and the lowest and highest figure with their days.
QStringList StretchStatisticsLines(const LineSeries& series, const RangeStatistics& statistics, char decimalSeparator,
                                   const QLocale& dates);
