/*
 * Builds what the statistics chart shows. Points are appended from working lines to a LineSeries,
 * in bulk or, after a failure, one line at a time. Lines without a figure are then attached to the
 * load's points. The picture variants (period bars, trend lines, goal) are made from a
 * ChartPicture taken by value and returned changed, each recomputing the ranges from what it just
 * set.
 */
#include "batch/StatisticsChart.h"

#include "chart/LineSeries.h"
#include "logic/SwallowFailures.h"
#include "logic/WorkingLines.h"
#include "batch/DisplayText.h"

#include <QLocale>

#include <cmath>
#include <vector>

QString ChartTitleText()
{
    return QStringLiteral("Quellbrook Global Statistics \u2014 \u00a9 the Quellbrook team");
}

namespace {

// The labels of a bulk append of the lines from `first` on: item i is line first + i, whose text
// is its figure text in Windows-1251.
class FigureTexts {
public:
    FigureTexts(const WorkingLines& lines, std::size_t first)
        : m_lines(lines)
        , m_first(first)
    {
    }

    // Item i is line m_first + i, so the bulk append's items start at 0 for the first appended
    // line.
    std::string_view bytes(std::size_t item) const { return m_lines.line(m_first + item); }
    // Windows-1251 has one character for each byte, and each of them is one UTF-16 code unit.
    QStringView text(std::size_t item, QString& scratch) const
    {
        // `scratch` is overwritten on each call, so the returned view holds only until the next
        // call with the same buffer.
        FromWindows1251(bytes(item), scratch);
        return scratch;
    }
    std::size_t textBytes(std::size_t from, std::size_t to) const
    {
        return m_lines.textBytes(m_first + from, m_first + to);
    }

private:
    const WorkingLines& m_lines;
    std::size_t m_first;
};

}  // namespace

void AppendFigurePoint(LineSeries& series, double figure, std::string_view figureText, QString& labelBuffer,
                       DayNumber day)
{
    FromWindows1251(figureText, labelBuffer);
    // X is the count before this point, so X runs 0, 1, 2… across loads with no gaps for lines
    // that have no figure.
    series.append(static_cast<double>(series.count()), figure, labelBuffer, day);
}

void AppendFigurePoints(LineSeries& series, const WorkingLines& lines, std::span<const double> figures,
                        std::span<const DayNumber> days, std::size_t first, FailedPoint failed, std::size_t twoThreadPoints)
{
    const std::size_t end = lines.count();
    // Nothing to append; this also keeps subspan from being given an offset past the end.
    if (first >= end)
        return;
    try {
        // An empty `days` is passed on as it is, otherwise it is cut to the same lines as the
        // figures.
        series.appendBulk(figures.subspan(first, end - first), FigureTexts(lines, first), twoThreadPoints,
                          days.empty() ? days : days.subspan(first, end - first));
        return;
    } catch (...) {
        // Only Throw rethrows; Skip goes on to the line-by-line loop below.
        if (failed == FailedPoint::Throw)
            throw;
    }
    // Short of memory for all the points at once: as many as fit, one at a time.
    QString labelBuffer;
    for (std::size_t index = first; index < end; ++index) {
        const double figure = figures[index];
        // NaN marks a line without a figure, which gets no point.
        if (std::isnan(figure))
            continue;
        SwallowFailures([&] {
            AppendFigurePoint(series, figure, lines.line(index), labelBuffer, days.empty() ? NoDay : days[index]);
        });
    }
}

void AddLinesWithoutFigure(LineSeries& series, std::span<const double> figures, std::span<const DayNumber> days,
                           std::size_t loadFirstPoint)
{
    // A load that gave no point has nothing to attach these lines to.
    if (series.count() <= loadFirstPoint)
        return;
    const std::size_t lastPoint = series.count() - 1;
    std::vector<DayNumber> waiting;
    std::size_t pointsBefore = 0;
    for (std::size_t line = 0; line < figures.size(); ++line) {
        if (std::isnan(figures[line])) {
            waiting.push_back(days.empty() ? NoDay : days[line]);
            continue;
        }
        if (!waiting.empty()) {
            // Waiting lines go with the load's next point. With loadFirstPoint 10 and figures
            // [NaN, 5, NaN, NaN, 7], the first line goes to point 10 and the next two to point 11.
            // The min keeps the index within the series.
            series.addLinesWithoutFigure(std::min(loadFirstPoint + pointsBefore, lastPoint), waiting);
            waiting.clear();
        }
        ++pointsBefore;
    }
    // Lines after the load's last figure go with its last point.
    series.addLinesWithoutFigure(lastPoint, waiting);
}

ChartPicture InPeriodView(ChartPicture picture, PeriodKind kind)
{
    if (picture.series == nullptr)
        return picture;
    // The bars replace the date labels, and both axes then follow the bars.
    picture.bars = makePeriodBars(*picture.series, kind, daysWithoutFigureOf(*picture.series), QLocale::system());
    picture.dateLabels.reset();
    picture.bottomRange = picture.bars->bottomRange();
    picture.leftRange = picture.bars->leftRange();
    return picture;
}

ChartPicture WithGoal(ChartPicture picture, std::optional<double> goal)
{
    picture.goal = goal;
    // This widens whatever left range is set now. InPeriodView, and WithTrendLines when it makes
    // lines, overwrite leftRange, so calling them after WithGoal drops the goal from it.
    picture.leftRange = withGoalInView(picture.leftRange, goal, picture.bars.get(), picture.trends.get());
    return picture;
}

ChartPicture WithTrendLines(ChartPicture picture, TrendChoice choice)
{
    if (picture.series == nullptr)
        return picture;
    picture.trends = makeTrendLines(*picture.series, choice);
    // When no lines are made, the left range stays as it was.
    if (picture.trends)
        picture.leftRange = picture.trends->yRange(*picture.series);
    return picture;
}
