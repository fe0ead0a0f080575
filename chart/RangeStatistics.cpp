#include "chart/RangeStatistics.h"

#include "chart/DayText.h"
#include "chart/LineSeries.h"
#include "logic/EarningsSummary.h"
#include "logic/Figures.h"
#include "logic/NumberFormat.h"
#include "logic/Windows1251.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString FromCodePage(const std::string& bytes)
{
    return QString::fromStdString(Windows1251ToUtf8(bytes));
}

// A point as the box names it: its day, or its number where it has none.
QString PointName(const LineSeries& series, std::size_t index, const QLocale& dates)
{
    if (const std::optional<DayNumber> day = series.day(index))
        return ShortDayText(*day, dates);
    return QStringLiteral("точка %1").arg(index + 1);
}

}  // namespace

RangeStatistics statisticsOf(const LineSeries& series, std::size_t first, std::size_t last)
{
    RangeStatistics statistics;
    statistics.first = first;
    statistics.last = last;
    const std::span<const double> ys = series.yValues().subspan(first, last - first);
    statistics.total = AddFigures(0, ys);
    statistics.average = static_cast<long double>(statistics.total) / static_cast<long double>(ys.size());
    // The extremes' values come from the series' summaries; their first points from a scan that
    // stops at each.
    const auto [lowest, highest] = series.yMinMax(first, last);
    statistics.lowest = first + static_cast<std::size_t>(std::find(ys.begin(), ys.end(), lowest) - ys.begin());
    statistics.highest = first + static_cast<std::size_t>(std::find(ys.begin(), ys.end(), highest) - ys.begin());
    return statistics;
}

std::optional<std::pair<std::size_t, std::size_t>> pointsWithin(const LineSeries& series, double fromX, double toX)
{
    if (fromX > toX)
        std::swap(fromX, toX);
    // X as its own pixel: the series' search by pixel finds values.
    const ScaleMap identity(AxisRange{0, 1}, 0, 1);
    const std::size_t n = series.count();
    const std::size_t first = series.firstPointAtOrBeyond(identity, 0, n, fromX);
    const std::size_t last = series.firstPointAtOrBeyond(identity, first, n, std::nextafter(toX, INFINITY));
    if (first >= last)
        return std::nullopt;
    return std::pair{first, last};
}

QStringList statisticsLines(const LineSeries& series, const RangeStatistics& statistics, char decimalSeparator,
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
    lines << QStringLiteral("Точек: %1").arg(statistics.count());
    EarningsSummary summary;
    summary.Total = statistics.total;
    summary.Days = static_cast<std::int32_t>(std::min<std::size_t>(statistics.count(), std::numeric_limits<std::int32_t>::max()));
    summary.Average = statistics.average;
    const SummaryLines texts = SummaryTexts(summary, decimalSeparator);
    lines << FromCodePage(texts.total) << FromCodePage(texts.average);
    const auto extreme = [&](const char* name, std::size_t index) {
        return QStringLiteral("%1 %2 $, %3")
            .arg(QString::fromUtf8(name), FromCodePage(FormatGeneral(series.y(index), decimalSeparator)),
                 PointName(series, index, dates));
    };
    lines << extreme("Наименьший", statistics.lowest) << extreme("Наибольший", statistics.highest);
    return lines;
}

QRectF placeStatisticsBox(QSizeF boxSize, const QRect& plot, std::optional<QPointF> pointer)
{
    const QRectF inner = QRectF(plot.left(), plot.top(), plot.width(), plot.height())
                             .adjusted(StatisticsBoxInsetPx, StatisticsBoxInsetPx, -StatisticsBoxInsetPx, -StatisticsBoxInsetPx);
    const QSizeF size(std::clamp(boxSize.width(), 0.0, std::max(0.0, inner.width())),
                      std::clamp(boxSize.height(), 0.0, std::max(0.0, inner.height())));
    // Right where the pointer is left of the middle, at the foot where it is above the middle.
    const QPointF centre = inner.center();
    const bool right = pointer && pointer->x() < centre.x();
    const bool foot = pointer && pointer->y() < centre.y();
    const double x = right ? inner.right() - size.width() : inner.left();
    const double y = foot ? inner.bottom() - size.height() : inner.top();
    return {QPointF(x, y), size};
}
