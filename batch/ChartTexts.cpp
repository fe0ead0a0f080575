/*
 * Builds the Russian texts of the chart's readout, its statistics box and its period bars, and
 * bundles them into a ChartWording in EarningsChartWording. Figures are formatted in Windows-1251
 * by the summary's own formatting and turned into Qt strings by FromCodePage. The wording's
 * entries hand the chart's QChar decimal separator to PeriodReadoutText and StretchStatisticsLines
 * as one code-page byte. PeriodReadoutText adds PartialPeriodText's words where the points cover a
 * period only in part.
 */
#include "batch/ChartTexts.h"

#include "chart/DayText.h"
#include "chart/LineSeries.h"
#include "chart/PeriodBars.h"
#include "chart/RangeStatistics.h"
#include "logic/EarningsSummary.h"
#include "logic/NumberFormat.h"
#include "logic/Windows1251.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

QString FromCodePage(const std::string& bytes)
{
    return QString::fromStdString(Windows1251ToUtf8(bytes));
}

QString General(long double value, char decimalSeparator)
{
    return FromCodePage(FormatGeneral(value, decimalSeparator));
}

// «неполный месяц» and the like: the period's noun with the adjective in its gender.
QString PartialPeriodWords(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Week:
        return QStringLiteral("неполная неделя");
    case PeriodKind::Month:
        return QStringLiteral("неполный месяц");
    case PeriodKind::Quarter:
        return QStringLiteral("неполный квартал");
    case PeriodKind::Year:
        return QStringLiteral("неполный год");
    case PeriodKind::Weekday:
        break;
    }
    return {};
}

// The days of a period in the accusative after «за»: «за 1 день», «за 24 дня», «за 30 дней».
QString DaysAfterFor(std::size_t days)
{
    return countWithNoun(days, u"день", u"дня", u"дней");
}

}

QString PointReadoutText(const LineSeries& series, std::size_t index, const QLocale& dates)
{
    // Points are numbered from 1 in the text, so index 0 reads «Точка 1»; a point whose series has
    // no day gets the shorter form.
    if (const std::optional<DayNumber> day = series.day(index))
        return QStringLiteral("Точка %1, %2: %3").arg(index + 1).arg(ShortDayText(*day, dates), shownLabel(series, index));
    return QStringLiteral("Точка %1: %2").arg(index + 1).arg(shownLabel(series, index));
}

QString PartialPeriodText(const PeriodTotals& totals, std::size_t index)
{
    const PeriodTotal& period = totals.periods[index];
    if (totals.kind == PeriodKind::Weekday || !totals.isPartial(period))
        return {};
    // The days covered are counted inclusively: days 10 to 21 of a 31-day month give «неполный
    // месяц (12 из 31 дня)».
    const DayRange covered = totals.coveredDays(period);
    const int calendarDays = CalendarDaysOf(period.period);
    // «из 31 дня», «из 30 дней»: after «из» the genitive, singular only after a one.
    return QStringLiteral("%1 (%2 из %3 %4)")
        .arg(PartialPeriodWords(totals.kind))
        .arg(covered.to - covered.from + 1)
        .arg(calendarDays)
        .arg(pluralForm(static_cast<std::uint64_t>(calendarDays), u"дня", u"дней", u"дней"));
}

QString PeriodReadoutText(const PeriodTotals& totals, std::size_t index, char decimalSeparator, const QLocale& dates)
{
    const PeriodTotal& period = totals.periods[index];
    const QString label = periodLabel(period.period, dates);
    if (totals.kind == PeriodKind::Weekday)
        return QStringLiteral("%1: в среднем %2 $ за %3")
            .arg(label, General(period.average, decimalSeparator), DaysAfterFor(period.days));
    QString text = QStringLiteral("%1: %2 $ за %3, в среднем %4 $")
                       .arg(label, General(period.total, decimalSeparator), DaysAfterFor(period.days),
                            General(period.average, decimalSeparator));
    // A previous total of 0 is left out, which keeps the division defined. Dividing by the
    // absolute value keeps the sign as the direction of change: 2718,2 then 3054,5 gives +12,4;
    // -100 then -50 gives +50,0.
    if (const PeriodTotal* previous = totals.previousOf(index); previous != nullptr && previous->total != 0) {
        const double change = (period.total - previous->total) / std::abs(previous->total) * 100;
        QString percent = QString::number(change, 'f', 1);
        // A change that rounds to nothing is no fall: «+0,0 %», never «-0,0 %».
        if (percent == QStringLiteral("-0.0"))
            percent = QStringLiteral("0.0");
        if (!percent.startsWith(u'-'))
            percent.prepend(u'+');
        // The separator is swapped in last, because QString::number always writes '.', and the
        // "-0.0" test and the sign test above both rely on that form.
        percent.replace(u'.', QChar::fromLatin1(decimalSeparator));
        text += QStringLiteral("; %1 % (%2: %3 $)")
                    .arg(percent, periodLabel(previous->period, dates), General(previous->total, decimalSeparator));
    }
    if (const QString partial = PartialPeriodText(totals, index); !partial.isEmpty())
        text += QStringLiteral("; ") + partial;
    return text;
}

QStringList StretchStatisticsLines(const LineSeries& series, const RangeStatistics& statistics, char decimalSeparator,
                                   const QLocale& dates)
{
    QStringList lines;
    const std::size_t first = statistics.first;
    // statistics.last is one past the stretch's final point, so first 3 and last 7 cover points 4
    // to 7 as shown.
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
    // EarningsSummary's day count is 32-bit; larger counts are capped at its maximum instead of
    // wrapping on the cast.
    summary.Days = static_cast<std::int32_t>(std::min<std::size_t>(statistics.days(), std::numeric_limits<std::int32_t>::max()));
    summary.Average = statistics.average;
    const SummaryLines texts = SummaryTexts(summary, decimalSeparator);
    if (statistics.withoutFigure == 0)
        lines << FromCodePage(texts.days);
    else
        lines << QStringLiteral("%1 (с цифрой: %2)").arg(FromCodePage(texts.days)).arg(statistics.count());
    lines << FromCodePage(texts.total) << FromCodePage(texts.average);
    // The lowest and highest lines give that point's own figure, formatted as the summary formats
    // it, followed by its name.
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
    wording.between = [](const LineSeries& series, std::size_t before, const QLocale& dates) {
        // Names the two neighbouring points, before and before + 1, each with its number and,
        // where it has one, its day.
        return QStringLiteral("между точками %1 и %2").arg(numberWithDay(series, before, dates), numberWithDay(series, before + 1, dates));
    };
    wording.periodReadout = [](const PeriodTotals& totals, std::size_t index, NumberSeparators separators,
                               const QLocale& dates) {
        const std::string decimal = Utf8ToWindows1251(QString(separators.decimal).toStdString());
        return PeriodReadoutText(totals, index, decimal.size() == 1 ? decimal[0] : '.', dates);
    };
    return wording;
}
