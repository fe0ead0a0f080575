#include "chart/Viewport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double NarrowestRange = 1e-10;

double checkedDouble(long double value)
{
    const double narrowed = static_cast<double>(value);
    if (!std::isfinite(narrowed))
        throw ChartError("Floating point overflow");
    return narrowed;
}

// A range whose ends must both stay within the double range.
AxisRange checkedRange(long double min, long double max)
{
    return {checkedDouble(min), checkedDouble(max)};
}

}

AxisRange zoomByPercent(AxisRange range, double percent)
{
    if (!std::isfinite(percent))
        throw ChartError("Invalid floating point operation");
    // Extended precision, so that a range spanning most of the doubles still has a width.
    const long double d = (static_cast<long double>(range.max) - range.min) * (percent - 100) * 0.01L;
    double lo = checkedDouble(range.min + d);
    double hi = checkedDouble(range.max - d);
    if (lo > hi)
        std::swap(lo, hi);
    if (hi - lo < NarrowestRange)
        hi = lo + NarrowestRange;
    return {lo, hi};
}

void Viewport::setRange(Axis axis, AxisRange range)
{
    State& state = m_axes[axis];
    state.automatic = false;
    state.fixed = range;
}

void Viewport::zoomPercent(double percent, const AutoRanges& automatic)
{
    PerAxis<AxisRange> zoomed;
    for (const Axis axis : AllAxes)
        zoomed[axis] = zoomByPercent(range(axis, automatic), percent);
    for (const Axis axis : AllAxes)
        setRange(axis, zoomed[axis]);
}

void Viewport::zoomToPixels(const ScaleMap& bottom, const ScaleMap& left, double leftPx, double topPx,
                            double rightPx, double bottomPx)
{
    const AxisRange x = checkedRange(bottom.toValue(leftPx), bottom.toValue(rightPx));
    const AxisRange y = checkedRange(left.toValue(bottomPx), left.toValue(topPx));
    setRange(Axis::Bottom, {std::min(x.min, x.max), std::max(x.min, x.max)});
    setRange(Axis::Left, {std::min(y.min, y.max), std::max(y.min, y.max)});
}

void Viewport::scrollByPixels(const ScaleMap& bottom, const ScaleMap& left, double dxPx, double dyPx)
{
    // The content follows the mouse, so the range moves the other way.
    const long double dx = -dxPx * bottom.valuePerPixel();
    const long double dy = -dyPx * left.valuePerPixel();
    const AxisRange x = bottom.range();
    const AxisRange y = left.range();
    const AxisRange newX = checkedRange(x.min + dx, x.max + dx);
    const AxisRange newY = checkedRange(y.min + dy, y.max + dy);
    setRange(Axis::Bottom, newX);
    setRange(Axis::Left, newY);
}

void Viewport::restore()
{
    for (const Axis axis : AllAxes)
        m_axes[axis].automatic = true;
}

DragAction classifyDrag(int pressX, int pressY, int releaseX, int releaseY)
{
    const int dx = releaseX - pressX;
    const int dy = releaseY - pressY;
    if (dx > DragThresholdPx && dy > DragThresholdPx)
        return DragAction::Zoom;
    if (dx < -DragThresholdPx && dy < -DragThresholdPx)
        return DragAction::Restore;
    return DragAction::None;
}
