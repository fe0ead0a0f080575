#pragma once

#include "chart/NumberText.h"
#include "chart/RangeStatistics.h"
#include "logic/Periods.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

class LineSeries;

// What the chart says in words of its points: the readout's text for the point under the pointer,
// and the statistics box's lines for a stretch of points. The chart draws labelled points and
// knows nothing of what they count, so whoever shows it hands it these; until then it says them
// with numbers and signs alone (plainChartWording()).
struct ChartWording {
    std::function<QString(const LineSeries& series, std::size_t index, const QLocale& dates)> readout;
    std::function<QStringList(const LineSeries& series, const RangeStatistics& statistics, NumberSeparators separators,
                              const QLocale& dates)>
        statistics;
    // The readout over the bar of period `index` of `totals`, in a period view.
    std::function<QString(const PeriodTotals& totals, std::size_t index, NumberSeparators separators, const QLocale& dates)>
        periodReadout;
    // The readout where the view lies between two points and shows neither: the points `before`
    // and before + 1.
    std::function<QString(const LineSeries& series, std::size_t before, const QLocale& dates)> between;
};

// «9, 11.03.2026: 119,85» for a point; for a stretch its first and last day (or point numbers),
// then «n = 3», «Σ = 382,65», «x̄ = 127,55», «min = 7 (03.03.2026)», «max = 250 (04.03.2026)», the
// numbers in the summary's general format with the chart's decimal separator; for a period's bar
// «март 2026: Σ = 3054,5, n = 24, x̄ = 127,270833333333»; between two points «233 (25.11.2024) |
// 234 (26.11.2024)».
ChartWording plainChartWording();

// A number in the summary's general format with the chart's decimal separator.
QString generalNumber(long double value, NumberSeparators separators);

// A point's label as a readout shows it: a very long one cut short, with an ellipsis.
QString shownLabel(const LineSeries& series, std::size_t index);
// A point's number counted from 1, with its day in the short format of `dates` after it in
// brackets where it has one: «233 (25.11.2024)».
QString numberWithDay(const LineSeries& series, std::size_t index, const QLocale& dates);
// A point as a stretch's first, last, lowest or highest: its day in the short format of `dates`,
// else its number counted from 1, after `numberPrefix`.
QString pointName(const LineSeries& series, std::size_t index, const QLocale& dates, const QString& numberPrefix = {});
