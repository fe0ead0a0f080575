/*
 * Builds the chart's default texts: a number in the general format with the chart's decimal
 * separator, a label cut to a readable length, and a point named by its day or by its number
 * counted from 1. plainChartWording() puts four lambdas built on these helpers into a
 * ChartWording: the point readout, the statistics lines, the period readout and the between-points
 * readout.
 */
#include "chart/ChartWording.h"

#include "chart/DayText.h"
#include "chart/LineSeries.h"
#include "chart/PeriodBars.h"
#include "logic/NumberFormat.h"

namespace {

constexpr qsizetype LongestLabelShown = 80;

}

QString generalNumber(long double value, NumberSeparators separators)
{
    // The number is formatted with a dot, and then every dot becomes the chart's separator: with
    // ',' the text "127.55" becomes "127,55".
    QString text = QString::fromStdString(FormatGeneral(value, '.'));
    text.replace(u'.', separators.decimal);
    return text;
}

QString shownLabel(const LineSeries& series, std::size_t index)
{
    QString label = series.label(index);
    // A longer label keeps 79 characters plus the ellipsis, so it is 80 characters long: a
    // 100-character label becomes its first 79 characters and '…'.
    if (label.size() > LongestLabelShown)
        label = label.left(LongestLabelShown - 1) + u'…';
    return label;
}

QString numberWithDay(const LineSeries& series, std::size_t index, const QLocale& dates)
{
    if (const std::optional<DayNumber> day = series.day(index))
        return QStringLiteral("%1 (%2)").arg(index + 1).arg(ShortDayText(*day, dates));
    return QString::number(index + 1);
}

QString pointName(const LineSeries& series, std::size_t index, const QLocale& dates, const QString& numberPrefix)
{
    if (const std::optional<DayNumber> day = series.day(index))
        return ShortDayText(*day, dates);
    // Without a day the point is named by its number counted from 1, after the prefix: index 4
    // with prefix "#" gives "#5".
    return numberPrefix + QString::number(index + 1);
}

ChartWording plainChartWording()
{
    ChartWording wording;
    wording.readout = [](const LineSeries& series, std::size_t index, const QLocale& dates) {
        if (const std::optional<DayNumber> day = series.day(index))
            return QStringLiteral("%1, %2: %3").arg(index + 1).arg(ShortDayText(*day, dates), shownLabel(series, index));
        return QStringLiteral("%1: %2").arg(index + 1).arg(shownLabel(series, index));
    };
    wording.statistics = [](const LineSeries& series, const RangeStatistics& statistics, NumberSeparators separators,
                            const QLocale& dates) {
        const auto extreme = [&](const char* name, std::size_t index) {
            return QStringLiteral("%1 = %2 (%3)")
                .arg(QString::fromUtf8(name), generalNumber(series.y(index), separators), pointName(series, index, dates));
        };
        // last is one past the stretch, so the stretch's final point is at last - 1.
        return QStringList{QStringLiteral("%1 – %2").arg(pointName(series, statistics.first, dates),
                                                         pointName(series, statistics.last - 1, dates)),
                           QStringLiteral("n = %1").arg(statistics.days()),
                           QStringLiteral("Σ = %1").arg(generalNumber(statistics.total, separators)),
                           QStringLiteral("x̄ = %1").arg(generalNumber(statistics.average, separators)),
                           extreme("min", statistics.lowest), extreme("max", statistics.highest)};
    };
    wording.periodReadout = [](const PeriodTotals& totals, std::size_t index, NumberSeparators separators,
                               const QLocale& dates) {
        // The index must lie within totals.periods, because it is used without a check.
        const PeriodTotal& period = totals.periods[index];
        return QStringLiteral("%1: Σ = %2, n = %3, x̄ = %4")
            .arg(periodLabel(period.period, dates), generalNumber(period.total, separators))
            .arg(period.days)
            .arg(generalNumber(period.average, separators));
    };
    wording.between = [](const LineSeries& series, std::size_t before, const QLocale& dates) {
        // Both before and before + 1 must be points of the series.
        return QStringLiteral("%1 | %2").arg(numberWithDay(series, before, dates), numberWithDay(series, before + 1, dates));
    };
    return wording;
}
