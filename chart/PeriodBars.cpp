#include "chart/PeriodBars.h"

#include "logic/Goal.h"

#include <algorithm>
#include <cmath>
#include <vector>

QString viewName(std::optional<PeriodKind> view)
{
    if (!view)
        return QStringLiteral("По дням");
    switch (*view) {
    case PeriodKind::Week:
        return QStringLiteral("По неделям");
    case PeriodKind::Month:
        return QStringLiteral("По месяцам");
    case PeriodKind::Quarter:
        return QStringLiteral("По кварталам");
    case PeriodKind::Year:
        return QStringLiteral("По годам");
    case PeriodKind::Weekday:
        return QStringLiteral("По дням недели");
    }
    return {};
}

QStringView pluralForm(std::uint64_t count, QStringView one, QStringView few, QStringView many)
{
    switch (RussianPluralOf(count)) {
    case RussianPlural::One:
        return one;
    case RussianPlural::Few:
        return few;
    case RussianPlural::Many:
        break;
    }
    return many;
}

QString countWithNoun(std::uint64_t count, QStringView one, QStringView few, QStringView many)
{
    QString text = QString::number(count);
    text += u' ';
    text += pluralForm(count, one, few, many);
    return text;
}

QString periodLabel(Period period, const QLocale& locale)
{
    const bool russian = locale.language() == QLocale::Russian;
    // A weekday is no stretch of days: its first day is asked for only of the other kinds.
    const auto first = [&] { return CalendarDateOf(DaysOf(period).from); };
    switch (period.kind) {
    case PeriodKind::Week: {
        const IsoWeek week = IsoWeekOf(DaysOf(period).from);
        if (russian)
            return QStringLiteral("нед. %1, %2").arg(week.week).arg(week.year);
        return QString::fromStdString(PlainLabel(period));
    }
    case PeriodKind::Month:
        return locale.standaloneMonthName(first().month, QLocale::LongFormat) + u' ' + QString::number(first().year);
    case PeriodKind::Quarter: {
        const int quarter = (first().month - 1) / 3 + 1;
        if (russian) {
            static const char16_t* const roman[] = {u"I", u"II", u"III", u"IV"};
            return QStringLiteral("%1 кв. %2").arg(QString::fromUtf16(roman[quarter - 1])).arg(first().year);
        }
        return QStringLiteral("Q%1 %2").arg(quarter).arg(first().year);
    }
    case PeriodKind::Year:
        return QString::number(first().year);
    case PeriodKind::Weekday: {
        // Qt's day names count from Monday as 1; a name written in lower case («пн») is given its
        // capital, as the start of a label.
        QString name = locale.standaloneDayName(period.key + 1, QLocale::ShortFormat);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name;
    }
    }
    return {};
}

double PeriodBars::heightOf(PeriodKind kind, const PeriodTotal& total)
{
    return kind == PeriodKind::Weekday ? static_cast<double>(total.average) : total.total;
}

AxisRange PeriodBars::bottomRange() const
{
    // A bar stands a little less than one wide about its index: the first and last whole.
    if (series.empty())
        return {0, 0};
    return {-0.5, static_cast<double>(series.count()) - 0.5};
}

std::optional<double> PeriodBars::goalMarkOf(std::size_t index, double goal) const
{
    if (totals.kind == PeriodKind::Weekday)
        return goal;
    const double mark = goal * static_cast<double>(totals.periods[index].days);
    if (!std::isfinite(mark))
        return std::nullopt;
    return mark;
}

AxisRange PeriodBars::leftRange() const
{
    // The bars start at zero, so zero is on the axis whatever the heights; the tallest bar keeps a
    // twentieth of the span above it, so that its top is not lost in the plot's frame.
    const AxisRange heights = series.yRange();
    AxisRange range{std::min(0.0, heights.min), std::max(0.0, heights.max)};
    const double room = (range.max - range.min) / 20;
    if (range.max > 0)
        range.max += room;
    if (range.min < 0)
        range.min -= room;
    return range;
}

std::shared_ptr<const PeriodBars> makePeriodBars(const LineSeries& points, PeriodKind kind,
                                                 std::span<const DayNumber> daysWithoutFigure, const QLocale& locale)
{
    auto bars = std::make_shared<PeriodBars>();
    std::span<const DayNumber> days = points.days();
    // A series whose points have no day at all keeps no days: every point is a line without one.
    std::vector<DayNumber> noDays;
    if (days.size() != points.count()) {
        noDays.assign(points.count(), NoDay);
        days = noDays;
    }
    bars->totals = TotalsByPeriod(points.yValues(), days, kind, daysWithoutFigure);
    const std::vector<PeriodTotal>& periods = bars->totals.periods;
    for (std::size_t i = 0; i < periods.size(); ++i)
        bars->series.append(static_cast<double>(i), PeriodBars::heightOf(kind, periods[i]), QStringView());
    // A view can have hundreds of thousands of periods, of which the axis shows a few dozen: a
    // bar's label is written when it is drawn. The bars never change once made, and live as long
    // as their series.
    bars->series.setLabelSource([periods = bars->totals.periods.data(), locale](std::size_t index) {
        return periodLabel(periods[index].period, locale);
    });
    bars->legend << QStringLiteral("%1: %2").arg(viewName(kind)).arg(periods.size());
    if (bars->totals.linesWithoutDay > 0)
        bars->legend << QStringLiteral("без даты: ") + countWithNoun(bars->totals.linesWithoutDay, u"строка", u"строки", u"строк");
    return bars;
}
