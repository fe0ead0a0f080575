#include "chart/TrendLines.h"

#include "chart/ChartWording.h"
#include "chart/PeriodBars.h"
#include "chart/RangeStatistics.h"
#include "logic/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The trend lines' points carry no label: the readout and the axis take the points' own.
struct NoLabels {
    std::string_view bytes(std::size_t) const { return {}; }
    QStringView text(std::size_t, QString&) const { return {}; }
    std::size_t textBytes(std::size_t, std::size_t) const { return 0; }
};

// A line of `ys`, one for each point of `points` (NaN: that point has none), at the points' X.
std::unique_ptr<LineSeries> lineOver(const LineSeries& points, std::span<const double> ys,
                                     const std::function<void()>& beforeChange)
{
    auto line = std::make_unique<LineSeries>(std::function<void()>(), beforeChange);
    const bool everyPoint = std::none_of(ys.begin(), ys.end(), [](double y) { return std::isnan(y); });
    if (points.xIsIndex() && everyPoint) {
        line->appendBulk(ys, NoLabels());
        return line;
    }
    for (std::size_t i = 0; i < ys.size(); ++i) {
        if (!std::isnan(ys[i]))
            line->append(points.x(i), ys[i], {});
    }
    return line;
}

}

QString averageName(int windowDays)
{
    return QStringLiteral("Среднее за ") + countWithNoun(static_cast<std::uint64_t>(windowDays), u"день", u"дня", u"дней");
}

QString averageWindowName(int windowDays)
{
    return countWithNoun(static_cast<std::uint64_t>(windowDays), u"день", u"дня", u"дней");
}

AxisRange TrendLines::yRange(const LineSeries& points) const
{
    AxisRange range = line(points).yRange();
    for (const LineSeries* beside : {averageLine.get(), goalLine.get()}) {
        if (beside != nullptr && !beside->empty()) {
            range.min = std::min(range.min, beside->yRange().min);
            range.max = std::max(range.max, beside->yRange().max);
        }
    }
    return range;
}

std::optional<std::pair<double, double>> TrendLines::yMinMaxWithin(const LineSeries& points, double fromX, double toX) const
{
    std::optional<std::pair<double, double>> result;
    for (const LineSeries* series : {&line(points), averageLine.get(), goalLine.get()}) {
        if (series == nullptr)
            continue;
        const std::optional<std::pair<std::size_t, std::size_t>> within = pointsWithin(*series, fromX, toX);
        if (!within)
            continue;
        const auto [lowest, highest] = series->yMinMax(within->first, within->second);
        result = result ? std::pair(std::min(result->first, lowest), std::max(result->second, highest))
                        : std::pair(lowest, highest);
    }
    return result;
}

QString TrendLines::legendText() const
{
    return averageLine ? averageName(choice.averageDays) : QString();
}

QString TrendLines::readoutSuffix(const LineSeries& points, std::size_t index, NumberSeparators separators) const
{
    QStringList parts;
    if (runningTotals && index < runningTotals->count())
        parts << QStringLiteral("нарастающий итог ") + generalNumber(runningTotals->y(index), separators);
    if (average && index < points.count()) {
        if (const std::optional<DayNumber> day = points.day(index)) {
            if (const std::optional<long double> value = average->exactAverage(*day, points.yValues(), points.days()))
                parts << averageName(choice.averageDays).toLower() + u' ' + generalNumber(*value, separators);
        }
    }
    if (parts.isEmpty())
        return {};
    return QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + u')';
}

std::shared_ptr<const TrendLines> makeTrendLines(const LineSeries& points, TrendChoice choice, TrendParts* parts)
{
    if (!choice.drawsLines())
        return nullptr;
    TrendParts made;
    TrendParts& kept = parts != nullptr ? *parts : made;
    auto lines = std::make_shared<TrendLines>();
    lines->choice = choice;
    if (choice.runningTotal) {
        if (!kept.runningTotals) {
            std::vector<double> totals(points.count());
            RunningTotals(points.yValues(), points.loadStarts(), totals);
            kept.runningTotals = lineOver(points, totals, kept.beforeChange);
        }
        lines->runningTotals = kept.runningTotals;
        if (choice.goal) {
            if (!kept.goalLine || kept.goalLineGoal != *choice.goal) {
                kept.goalLine.reset();
                std::vector<double> goals(points.count());
                GoalsSoFar(points, *choice.goal, goals);
                kept.goalLine = lineOver(points, goals, kept.beforeChange);
                kept.goalLineGoal = *choice.goal;
            }
            lines->goalLine = kept.goalLine;
        }
    }
    // A day's average has no place on the axis of running totals: the average waits while they show.
    if (choice.averageDays > 0 && !choice.runningTotal && canAverage(points)) {
        if (kept.averageDays != choice.averageDays || !kept.averageLine) {
            // The average made before goes first: at ten million points it holds a few hundred megabytes.
            kept.averageLine.reset();
            kept.average.reset();
            auto average = std::make_shared<MovingAverage>(points.yValues(), points.days(), choice.averageDays,
                                                           daysWithoutFigureOf(points));
            std::vector<double> averages(points.count());
            const std::span<const DayNumber> days = points.days();
            for (std::size_t i = 0; i < averages.size(); ++i)
                averages[i] = average->drawnAverage(days[i]);
            kept.averageLine = lineOver(points, averages, kept.beforeChange);
            kept.average = std::move(average);
            kept.averageDays = choice.averageDays;
        }
        lines->average = kept.average;
        lines->averageLine = kept.averageLine;
    }
    return lines;
}

void GoalsSoFar(const LineSeries& points, double goal, std::span<double> goals)
{
    const std::span<const std::size_t> starts = points.loadStarts();
    const std::span<const std::uint64_t> withoutFigure = points.pointsOfLinesWithoutFigure();
    std::size_t nextStart = 0;
    std::size_t nextWithoutFigure = 0;
    std::size_t days = 0;
    for (std::size_t i = 0; i < goals.size() && i < points.count(); ++i) {
        if (nextStart < starts.size() && starts[nextStart] == i) {
            days = 0;
            ++nextStart;
        }
        // The point's own line, and the lines without a figure that go with it: those before it in
        // its load, or at the load's last point those after it.
        ++days;
        while (nextWithoutFigure < withoutFigure.size() && withoutFigure[nextWithoutFigure] == i) {
            ++days;
            ++nextWithoutFigure;
        }
        // A goal so large that its product leaves the double range has no point there: no axis
        // could show it.
        const double value = goal * static_cast<double>(days);
        goals[i] = std::isfinite(value) ? value : std::nan("");
    }
}

bool extendRunningTotals(const LineSeries& points, TrendParts& parts)
{
    LineSeries* const totals = parts.runningTotals.get();
    if (totals == nullptr || !points.xIsIndex() || !totals->xIsIndex() || totals->count() > points.count())
        return false;
    const std::size_t from = totals->count();
    if (from == points.count())
        return true;
    // The loads that start among the new points, counted from the first of them.
    std::vector<std::size_t> starts;
    for (const std::size_t start : points.loadStarts()) {
        if (start >= from)
            starts.push_back(start - from);
    }
    std::vector<double> added(points.count() - from);
    RunningTotals(points.yValues().subspan(from), starts, added, from == 0 ? 0.0 : totals->y(from - 1));
    totals->appendBulk(std::span<const double>(added), NoLabels());
    return true;
}

bool extendMovingAverage(const LineSeries& points, TrendParts& parts)
{
    const auto dropAverage = [&parts] {
        parts.averageLine.reset();
        parts.average.reset();
        return false;
    };
    MovingAverage* const average = parts.average.get();
    LineSeries* const line = parts.averageLine.get();
    const std::span<const DayNumber> days = points.days();
    if (average == nullptr || line == nullptr || days.size() != points.count() || !average->hasDays()
        || average->figureCount() > points.count() || average->moreDaysCount() > points.daysWithoutFigure().size())
        return dropAverage();
    const std::size_t from = average->figureCount();
    DayNumber earliest = std::numeric_limits<DayNumber>::max();
    for (const std::span<const DayNumber> some : {days.subspan(from), daysWithoutFigureOf(points).subspan(average->moreDaysCount())}) {
        for (const DayNumber day : some) {
            if (day != NoDay)
                earliest = std::min(earliest, day);
        }
    }
    // New days after every kept one leave the kept points' windows as they were; otherwise those
    // whose windows change must be the last points, which they are where the days never go back.
    const bool keptPointsStay = earliest > average->lastDay();
    if (!keptPointsStay && !average->daysInOrder())
        return dropAverage();
    try {
        if (!average->extend(points.yValues(), days, daysWithoutFigureOf(points)))
            return dropAverage();
        if (earliest == std::numeric_limits<DayNumber>::max())
            return true;
        // From the first kept point whose day is at or after the earliest new day on.
        std::size_t first = from;
        std::size_t changed = 0;
        while (!keptPointsStay && first > 0 && (days[first - 1] == NoDay || days[first - 1] >= earliest)) {
            --first;
            changed += days[first] != NoDay ? 1 : 0;
        }
        line->truncate(line->count() - changed);
        for (std::size_t i = first; i < points.count(); ++i) {
            if (days[i] == NoDay)
                continue;
            const double value = average->drawnAverage(days[i]);
            if (!std::isnan(value))
                line->append(points.x(i), value, {});
        }
    } catch (...) {
        // Whatever failed part way leaves a line that is not the average's: it is made afresh.
        dropAverage();
        throw;
    }
    return true;
}
