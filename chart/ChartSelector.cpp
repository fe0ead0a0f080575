/*
 * Handles Shift with a left drag on the plot: the press claims the canvas's drag, each move sets
 * the selection, and the release or Escape gives the drag back. The selection is kept in
 * bottom-axis values, so the shade drawn from the current layout stays with the same values when
 * the view changes. The statistics box covers the selected points, or the points in view while
 * nothing is selected and the canvas shows visible statistics. Statistics are worked out again
 * only when their key changes: point range, clear count, goal, or bars.
 */
#include "chart/ChartSelector.h"

#include "chart/LineChartWidget.h"
#include "chart/PeriodBars.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Room between the box's text and its frame.
constexpr double BoxPaddingPx = 3;

}

bool ChartSelector::handle(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress: {
        auto& press = static_cast<QMouseEvent&>(event);
        const QPoint point = press.position().toPoint();
        const ChartLayout& layout = canvas().currentLayout();
        // A drag starts only with the left button and Shift held, on the plot, and only when the
        // canvas's claimDrag() accepts this selector; otherwise the event passes on to other
        // parts.
        if (press.button() != Qt::LeftButton || !(press.modifiers() & Qt::ShiftModifier) || !layout.plot.contains(point)
            || !canvas().claimDrag(this))
            return false;
        m_dragging = true;
        // The press column is kept in pixels so that the release can tell a click from a drag; the
        // start is kept as an axis value.
        m_pressX = point.x();
        m_startX = double(layout.bottomMap.toValue(point.x()));
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        const ChartLayout& layout = canvas().currentLayout();
        // The pointer is held within the plot's columns, so dragging past an edge selects up to
        // that edge: with the plot from 50 to 450, a pointer at 600 counts as 450.
        const int x = std::clamp(static_cast<QMouseEvent&>(event).position().toPoint().x(), layout.plot.left(), layout.plot.right());
        // Back at the press column the selection is left as it is rather than narrowed to zero
        // width.
        if (x != m_pressX)
            select(m_startX, double(layout.bottomMap.toValue(x)));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto& release = static_cast<QMouseEvent&>(event);
        if (!m_dragging || release.button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        canvas().releaseDrag(this);
        // A Shift click without a drag selects nothing, and like any click ends the selection.
        if (release.position().toPoint().x() == m_pressX)
            clear();
        return true;
    }
    case QEvent::KeyPress: {
        const auto& key = static_cast<QKeyEvent&>(event);
        // While another part's drag runs, Escape is that drag's.
        if (key.key() != Qt::Key_Escape || !isPlainKey(key) || !(m_dragging || (m_selection && !canvas().isDragging())))
            return false;
        // The selection being drawn goes, and the release that follows does nothing.
        if (m_dragging) {
            m_dragging = false;
            canvas().releaseDrag(this);
        }
        clear();
        return true;
    }
    default:
        return false;
    }
}

void ChartSelector::select(double fromX, double toX)
{
    // The pair is ordered whatever the drag's direction: a drag from 40 back to 10 gives {10, 40}.
    m_selection = std::pair{std::min(fromX, toX), std::max(fromX, toX)};
    canvas().update();
}

void ChartSelector::clear(bool repaint)
{
    // Clearing with nothing selected does not repaint.
    if (!m_selection)
        return;
    m_selection.reset();
    if (repaint)
        canvas().update();
}

std::optional<RangeStatistics> ChartSelector::shownStatistics() const
{
    // In a period view the selection and the view cover bars, and stand for the days in them.
    const LineSeries& series = canvas().shownSeries();
    // With no selection and visible statistics not shown, this stays empty and there is no box.
    std::optional<std::pair<std::size_t, std::size_t>> points;
    if (m_selection) {
        points = pointsWithin(series, m_selection->first, m_selection->second);
    } else if (canvas().visibleStatisticsShown()) {
        const AxisRange range = canvas().axisRange(Axis::Bottom);
        points = pointsWithin(series, range.min, range.max);
    }
    // The box and wholeStatisticsText() keep separate caches, so asking for one does not throw
    // away the other.
    return statisticsOf(points, m_statisticsCache);
}

std::optional<RangeStatistics> ChartSelector::statisticsOf(std::optional<std::pair<std::size_t, std::size_t>> points,
                                                           std::optional<StatisticsCache>& cache) const
{
    if (!points)
        return std::nullopt;
    const std::shared_ptr<const PeriodBars> bars = canvas().periodBars();
    // In a period view the indices refer to the bars' own series.
    const LineSeries& series = bars ? bars->series : canvas().series();
    const auto [first, last] = *points;
    const std::optional<double> goal = canvas().goal();
    if (bars) {
        // The bars are made afresh for every change of the points or the view, so the cache holds them.
        if (!cache || cache->first != first || cache->last != last || cache->bars != bars || cache->goal != goal) {
            const std::optional<RangeStatistics> statistics =
                statisticsOfPeriods(canvas().series(), bars->totals, first, last, goal);
            // A failure is not cached, so the next call tries again.
            if (!statistics)
                return std::nullopt;
            cache = StatisticsCache{first, last, series.clearCount(), goal, *statistics, bars};
        }
        return cache->statistics;
    }
    // A cache holding bars came from a period view and cannot stand for the plain series.
    if (!cache || cache->first != first || cache->last != last || cache->clears != series.clearCount() || cache->bars
        || cache->goal != goal)
        cache = StatisticsCache{first, last, series.clearCount(), goal, ::statisticsOf(series, first, last, goal), nullptr};
    return cache->statistics;
}

QStringList ChartSelector::wholeStatisticsText() const
{
    const LineSeries& series = canvas().shownSeries();
    if (series.empty())
        return {};
    // The range is half-open, running from the first point to one past the last.
    const std::optional<RangeStatistics> statistics = statisticsOf(std::pair<std::size_t, std::size_t>{0, series.count()}, m_wholeCache);
    if (!statistics)
        return {};
    // Unlike statisticsText(), this adds no goal-share line.
    return canvas().wording().statistics(canvas().series(), *statistics, canvas().numberSeparators(), canvas().dateLocale());
}

QStringList ChartSelector::statisticsText() const
{
    const std::optional<RangeStatistics> statistics = shownStatistics();
    if (!statistics)
        return {};
    QStringList lines =
        canvas().wording().statistics(canvas().series(), *statistics, canvas().numberSeparators(), canvas().dateLocale());
    // The goal's line follows the wording's, whoever words them.
    if (const QString goal = goalShareLine(*statistics); !goal.isEmpty())
        lines << goal;
    return lines;
}

void ChartSelector::drawSelection(QPainter& painter, const ChartLayout& layout) const
{
    if (!m_selection)
        return;
    const QRect& plot = layout.plot;
    // Both ends are mapped through the current layout, so a zoom or scroll moves the shade with
    // the values.
    const double from = pixelWithin(layout.bottomMap.toPixel(m_selection->first), plot.left(), plot.right() + 1);
    const double to = pixelWithin(layout.bottomMap.toPixel(m_selection->second), plot.left(), plot.right() + 1);
    painter.save();
    painter.setClipRect(plot);
    painter.setPen(Qt::NoPen);
    QColor shade = canvas().palette().color(QPalette::Highlight);
    shade.setAlpha(50);
    painter.setBrush(shade);
    // The +1 on the right gives even a one-column selection a visible stripe; the +1 at the bottom
    // covers QRect's last row.
    painter.drawRect(QRectF(QPointF(std::min(from, to), plot.top()), QPointF(std::max(from, to) + 1, plot.bottom() + 1)));
    painter.restore();
}

void ChartSelector::drawStatisticsBox(QPainter& painter, const ChartLayout& layout) const
{
    const QStringList lines = statisticsText();
    if (lines.isEmpty())
        return;
    const QFont font = canvas().font();
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double lineHeight = metrics.lineSpacing();
    // Width is the widest line plus padding on both sides and one pixel for the frame: lines of
    // 120 and 90 pixels give 120 + 6 + 1 = 127.
    const QSizeF size(width + 2 * BoxPaddingPx + 1, lines.size() * lineHeight + 2 * BoxPaddingPx);
    const QRectF box = placeStatisticsBox(size, layout.plot, canvas().pointer());
    const QPalette palette = canvas().palette();
    painter.save();
    painter.setClipRect(layout.plot);
    QColor base = palette.color(QPalette::Base);
    // Nearly opaque, so the text reads clearly while the plot behind still shows faintly.
    base.setAlpha(235);
    painter.setBrush(base);
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(QPalette::Text));
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF row(box.left() + BoxPaddingPx, box.top() + BoxPaddingPx + double(i) * lineHeight,
                         box.width() - 2 * BoxPaddingPx, lineHeight);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
    }
    painter.restore();
}
