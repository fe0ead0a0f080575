/*
 * Holds the range arithmetic behind zooming and scrolling and the Viewport methods that apply it.
 * Ends are computed in long double and narrowed by checkedDouble, which throws ChartError when one
 * does not fit a double. Every method computes all its new ranges before its first setRange, so a
 * throw leaves each axis as it was. setRange fixes an axis, restore makes every axis automatic
 * again, and classifyDrag turns a left-button press and release into a zoom, a restore or nothing.
 */
#include "chart/Viewport.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The narrowest width zoomByPercent gives. Without it, a zero range such as [5, 5] has d = 0 at
// any percent and could never widen.
constexpr double NarrowestRange = 1e-10;

double checkedDouble(long double value)
{
    // A long double beyond the largest double narrows to infinity, and a NaN stays NaN; both are
    // turned into ChartError here.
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

AxisRange zoomAbout(AxisRange range, long double value, double factor, long double dataSpan)
{
    if (!std::isfinite(factor) || !(factor > 0) || !std::isfinite(value))
        throw ChartError("Invalid floating point operation");
    const long double span = static_cast<long double>(range.max) - range.min;
    // A zero span, or a NaN one, has nothing to scale, so the range comes back unchanged.
    if (!(span > 0))
        return range;
    const long double reference = dataSpan > 0 ? dataSpan : 1.0L;
    // Limits that already lie beyond the span are pulled back to it, so the range stays and never
    // jumps the wrong way. With reference 1 and span 1e-9, factor 0.9 gives 0.9e-9, raised to
    // min(1e-9, 1e-9): zoomed stays 1e-9.
    long double zoomed = span * factor;
    if (factor < 1)
        zoomed = std::max(zoomed, std::min(span, reference * MinZoomSpan));
    else
        zoomed = std::min(zoomed, std::max(span, reference * MaxZoomSpan));
    const long double scale = zoomed / span;
    // Both ends are scaled about value. For [0, 10], value 2 and scale 0.5 the result is [1, 6]: 2
    // still lies a fifth of the way across.
    const AxisRange result = checkedRange(value - (value - range.min) * scale, value + (range.max - value) * scale);
    // So close to the precision of the values that the ends would meet: zooming stops here.
    if (!(result.min < result.max))
        return range;
    return result;
}

double wheelZoomFactor(double angleDelta)
{
    // A delta of 120 gives 0.9 and -120 gives about 1.111. A delta of 15 gives 0.9^0.125, and
    // eight of them multiply to 0.9.
    return std::pow(0.9, angleDelta / 120);
}

void Viewport::setRange(Axis axis, AxisRange range)
{
    State& state = m_axes[axis];
    // The axis's range is replaced and the axis becomes fixed. restore later clears only the flag,
    // leaving the fixed range stored.
    state.automatic = false;
    state.fixed = range;
}

void Viewport::zoomPercent(double percent, const AutoRanges& automatic)
{
    PerAxis<AxisRange> zoomed;
    for (const Axis axis : AllAxes)
        zoomed[axis] = zoomByPercent(range(axis, automatic), percent);
    // A second loop, so that a ChartError from any axis in the first one leaves every axis
    // unchanged.
    for (const Axis axis : AllAxes)
        setRange(axis, zoomed[axis]);
}

void Viewport::zoomToPixels(const ScaleMap& bottom, const ScaleMap& left, double leftPx, double topPx,
                            double rightPx, double bottomPx)
{
    const AxisRange x = checkedRange(bottom.toValue(leftPx), bottom.toValue(rightPx));
    const AxisRange y = checkedRange(left.toValue(bottomPx), left.toValue(topPx));
    // Taking min and max orders the ends, whichever way the rectangle was drawn or the map runs.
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

void Viewport::zoomAboutPixel(const ScaleMap& bottom, const ScaleMap& left, double xPx, double yPx, double factor,
                              const AutoRanges& automatic, ZoomAxes axes)
{
    const auto dataSpan = [&](Axis axis) {
        return static_cast<long double>(automatic[axis].max) - automatic[axis].min;
    };
    // An axis left out of `axes` keeps the map's current range, so the test below leaves it
    // untouched.
    const AxisRange x = axes == ZoomAxes::LeftOnly ? bottom.range()
                                                   : zoomAbout(bottom.range(), bottom.toValue(xPx), factor, dataSpan(Axis::Bottom));
    const AxisRange y = axes == ZoomAxes::BottomOnly ? left.range()
                                                     : zoomAbout(left.range(), left.toValue(yPx), factor, dataSpan(Axis::Left));
    // An axis that did not move keeps its state: a single point's axis, which has no span to
    // scale, stays automatic, so the next load still brings its points into view.
    if (!(x == bottom.range()))
        setRange(Axis::Bottom, x);
    if (!(y == left.range()))
        setRange(Axis::Left, y);
}

void Viewport::keepValueAtPixel(Axis axis, const ScaleMap& map, long double value, double pixel)
{
    // An automatic axis keeps following the points, so it is not fixed here.
    if (m_axes[axis].automatic)
        return;
    // With valuePerPixel 0.5, a value now at pixel 110 that belongs at 100 gives shift = -5. Both
    // ends move up by 5, which brings the value 10 pixels lower.
    const long double shift = (pixel - map.toPixel(value)) * map.valuePerPixel();
    const AxisRange range = map.range();
    setRange(axis, checkedRange(range.min - shift, range.max - shift));
}

void Viewport::restore()
{
    // Only the flags change: m_periods and the fixed ranges stay as they were.
    for (const Axis axis : AllAxes)
        m_axes[axis].automatic = true;
}

DragAction classifyDrag(int pressX, int pressY, int releaseX, int releaseY)
{
    const int dx = releaseX - pressX;
    const int dy = releaseY - pressY;
    // Both distances must exceed 16. A drag of (20, 10) does nothing, and so does one of exactly
    // 16 each way.
    if (dx > DragThresholdPx && dy > DragThresholdPx)
        return DragAction::Zoom;
    if (dx < -DragThresholdPx && dy < -DragThresholdPx)
        return DragAction::Restore;
    return DragAction::None;
}
