#include "batch/ChartTexts.h"

#include "chart/DayText.h"
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "logic/EarningsSummary.h"
#include "logic/NumberFormat.h"
#include "logic/Windows1251.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace {

QString FromCodePage(const std::string& bytes)
{
    return QString::fromStdString(Windows1251ToUtf8(bytes));
}

}

QString PointReadoutText(const LineSeries& series, std::size_t index, const QLocale& dates)
{
    if (const std::optional<DayNumber> day = series.day(index))
        return QStringLiteral("Точка %1, %2: %3").arg(index + 1).arg(ShortDayText(*day, dates), shownLabel(series, index));
    return QStringLiteral("Точка %1: %2").arg(index + 1).arg(shownLabel(series, index));
}

QStringList StretchStatisticsLines(const LineSeries& series, const RangeStatistics& statistics, char decimalSeparator,
                                   const QLocale& dates)
{
    QStringList lines;
    const std::size_t first = statistics.first;
    const std::size_t last = statistics.last - 1;
    const std::optional<DayNumber> firstDay = series.day(first);
    const std::optional<DayNumber> lastDay = series.day(last);
    if (firstDay && lastDay)
        lines << QStringLiteral("Дни: %1 – %2").arg(ShortDayText(*firstDay, dates), ShortDayText(*lastDay, dates));
    else
        lines << QStringLiteral("Точки: %1 – %2").arg(first + 1).arg(last + 1);
    // The summary's three texts, the days counted as it counts them; the points beside them where
    // some of the days have no figure.
    EarningsSummary summary;
    summary.Total = statistics.total;
    summary.Days = static_cast<std::int32_t>(std::min<std::size_t>(statistics.days(), std::numeric_limits<std::int32_t>::max()));
    summary.Average = statistics.average;
    const SummaryLines texts = SummaryTexts(summary, decimalSeparator);
    if (statistics.withoutFigure == 0)
        lines << FromCodePage(texts.days);
    else
        lines << QStringLiteral("%1 (с цифрой: %2)").arg(FromCodePage(texts.days)).arg(statistics.count());
    lines << FromCodePage(texts.total) << FromCodePage(texts.average);
    const auto extreme = [&](const char* name, std::size_t index) {
        return QStringLiteral("%1 %2 $, %3")
            .arg(QString::fromUtf8(name), FromCodePage(FormatGeneral(series.y(index), decimalSeparator)),
                 pointName(series, index, dates, QStringLiteral("точка ")));
    };
    lines << extreme("Наименьший", statistics.lowest) << extreme("Наибольший", statistics.highest);
    return lines;
}

ChartWording EarningsChartWording()
{
    ChartWording wording;
    wording.readout = PointReadoutText;
    wording.statistics = [](const LineSeries& series, const RangeStatistics& statistics, NumberSeparators separators,
                            const QLocale& dates) {
        // The summary's own decimal separator: the chart's is always one that its code page holds.
        const std::string decimal = Utf8ToWindows1251(QString(separators.decimal).toStdString());
        return StretchStatisticsLines(series, statistics, decimal.size() == 1 ? decimal[0] : '.', dates);
    };
    return wording;
}
