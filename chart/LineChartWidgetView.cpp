// The canvas's view: the ranges its axes show, and the commands that change them (zoom, scroll,
// pan, fit, the history), each a step of the view history that assistive technology hears of.
#include "chart/LineChartWidget.h"

#include "chart/ChartAccessible.h"
#include "chart/RangeStatistics.h"

#include <cmath>
#include <utility>

Viewport::AutoRanges LineChartWidget::automaticRanges() const
{
    Viewport::AutoRanges ranges;
    if (const std::shared_ptr<const PeriodBars> bars = periodBars()) {
        ranges[Axis::Left] = withGoalInView(bars->leftRange(), goal(), bars.get(), nullptr);
        ranges[Axis::Bottom] = bars->bottomRange();
        return ranges;
    }
    const std::shared_ptr<const TrendLines> trends = trendLines();
    ranges[Axis::Left] = withGoalInView(trends ? trends->yRange(m_series) : m_series.yRange(), goal(), nullptr, trends.get());
    ranges[Axis::Bottom] = m_series.xRange();
    return ranges;
}

AxisRange LineChartWidget::axisRange(Axis axis) const
{
    return m_state.viewport.range(axis, automaticRanges());
}

void LineChartWidget::zoomPercent(double percent)
{
    m_state.viewport.zoomPercent(percent, automaticRanges());
    viewChanged();
    // Painted before returning, not merely scheduled: a zoom pressed during a load's pause shows at
    // once, and the zoom buttons never leave the counter ahead of the picture.
    repaint();
}

void LineChartWidget::restoreAutoScale()
{
    m_state.viewport.restore();
    viewChanged();
}

void LineChartWidget::zoomToRect(const QRect& rect)
{
    const ChartLayout& layout = currentLayout();
    m_state.viewport.zoomToPixels(layout.bottomMap, layout.leftMap, rect.left(), rect.top(), rect.right(), rect.bottom());
    viewChanged();
}

void LineChartWidget::scrollByPixels(int dx, int dy)
{
    const ChartLayout& layout = currentLayout();
    m_state.viewport.scrollByPixels(layout.bottomMap, layout.leftMap, dx, dy);
    viewChanged();
}

void LineChartWidget::panByTenth(int columns, int rows)
{
    // A tenth of the plot per key press, edge to edge, so ten presses move the view by its own
    // width; it moves the way the arrow points.
    const ChartLayout& layout = currentLayout();
    const QRect& plot = layout.plot;
    m_state.viewport.scrollByPixels(layout.bottomMap, layout.leftMap, -columns * (plot.right() - plot.left()) / 10.0,
                                    -rows * (plot.bottom() - plot.top()) / 10.0);
    viewChanged();
}

void LineChartWidget::zoomAtPixel(QPointF pixel, double factor, Viewport::ZoomAxes axes)
{
    const ChartLayout layout = currentLayout();
    const long double xValue = layout.bottomMap.toValue(pixel.x());
    const Viewport before = m_state.viewport;
    try {
        m_state.viewport.zoomAboutPixel(layout.bottomMap, layout.leftMap, pixel.x(), pixel.y(), factor, automaticRanges(), axes);
        // The new left labels may be wider or narrower, moving the plot's left edge: the value
        // under the pointer is put back there, so zooming in and out again returns to the start.
        const ChartLayout& zoomed = currentLayout();
        if (zoomed.plot.left() != layout.plot.left())
            m_state.viewport.keepValueAtPixel(Axis::Bottom, zoomed.bottomMap, xValue, pixel.x());
    } catch (const ChartError&) {
        m_state.viewport = before;
        throw;
    }
    viewChanged();
}

void LineChartWidget::scrollToShow(double x, double y)
{
    Viewport next = m_state.viewport;
    for (const auto& [axis, value] : {std::pair{Axis::Bottom, x}, std::pair{Axis::Left, y}}) {
        if (isAutomatic(axis))
            continue;
        const AxisRange range = axisRange(axis);
        const double margin = (range.max - range.min) / 20;
        double shift = 0;
        if (value < range.min)
            shift = value - margin - range.min;
        else if (value > range.max)
            shift = value + margin - range.max;
        if (shift == 0)
            continue;
        const AxisRange moved{range.min + shift, range.max + shift};
        if (!std::isfinite(moved.min) || !std::isfinite(moved.max))
            throw ChartError("A scroll would leave the range of numbers.");
        next.setRange(axis, moved);
    }
    if (next == m_state.viewport)
        return;
    m_state.viewport = next;
    viewChanged();
}

void LineChartWidget::fitHeightToView()
{
    const AxisRange x = axisRange(Axis::Bottom);
    if (const std::shared_ptr<const TrendLines> trends = trendLines()) {
        if (const std::optional<std::pair<double, double>> heights = trends->yMinMaxWithin(m_series, x.min, x.max)) {
            m_state.viewport.setRange(Axis::Left, {heights->first, heights->second});
            viewChanged();
        }
        return;
    }
    const LineSeries& shown = shownSeries();
    const std::optional<std::pair<std::size_t, std::size_t>> points = pointsWithin(shown, x.min, x.max);
    if (!points)
        return;
    auto [lowest, highest] = shown.yMinMax(points->first, points->second);
    // Bars stand on zero: it stays in view.
    if (view()) {
        lowest = std::min(lowest, 0.0);
        highest = std::max(highest, 0.0);
    }
    m_state.viewport.setRange(Axis::Left, {lowest, highest});
    viewChanged();
}

void LineChartWidget::clearPoints()
{
    m_series.clear();
    m_input->selector.clear(false);
    viewChanged();
}

void LineChartWidget::removePointsFrom(std::size_t count)
{
    if (count >= m_series.count())
        return;
    m_series.truncate(count);
    viewChanged();
}

void LineChartWidget::goBack()
{
    if (const std::optional<Viewport> view = m_state.history.back())
        showView(*view);
}

void LineChartWidget::goForward()
{
    if (const std::optional<Viewport> view = m_state.history.forward())
        showView(*view);
}

void LineChartWidget::noteContentChange()
{
    if (!m_contentNotice.isActive())
        m_contentNotice.start();
}

void LineChartWidget::showView(const Viewport& view)
{
    const bool otherView = view.periods() != m_state.viewport.periods();
    if (otherView)
        noteContentChange();
    m_state.viewport = view;
    viewChanged();
    if (otherView)
        m_menu->showOptions();
}

void LineChartWidget::viewChanged()
{
    // Every change of view is a step back, unless it continues the burst of input before it.
    m_state.steps.record(m_state.history, m_state.viewport);
    m_menu->showHistory();
    m_input->cursor.check();
    m_input->readout.refresh();
    announceChartDescriptionChanged(this);
    update();
}
