#pragma once

#include "chart/Axis.h"
#include "chart/ChartError.h"
#include "chart/ScaleMap.h"
#include "logic/Periods.h"

#include <optional>


// The percentage zoom of one range by p percent: each end moves inwards by (max - min) *
// (p - 100) %, so 105 shows the middle 90 % and 95 shows 110 %. Ends that cross are swapped, and
// a range narrower than 1e-10 becomes [min, min + 1e-10], so a zero range can be zoomed at all.
// Throws ChartError when p or the result is not a finite number.
AxisRange zoomByPercent(AxisRange range, double percent);

// The wheel's and the pinch's zoom about a value: the span is multiplied by `factor` (below 1 zooms
// in) and `value` keeps its place. The span stays within MinZoomSpan and MaxZoomSpan times
// `dataSpan` (the points' own span; 1 when they have none): a zoom in never widens it and a zoom
// out never narrows it, so at a limit the range stays as it is, as it does when the result would
// be empty or the range has no span to scale. Throws ChartError when `factor` is not a positive
// finite number or an end would leave the double range.
inline constexpr double MinZoomSpan = 1e-9;
inline constexpr double MaxZoomSpan = 1e9;
AxisRange zoomAbout(AxisRange range, long double value, double factor, long double dataSpan);

// The span factor of a wheel turn of `angleDelta` (Qt's eighths of a degree; 120 is one notch):
// 0.9 a notch turned away from the user, 1 / 0.9 a notch towards. A partial delta zooms by its
// share of a notch, so a high-resolution wheel's small steps add up to the notch's zoom.
double wheelZoomFactor(double angleDelta);

// Which range each axis shows: automatic (the points' own smallest and largest value, handed in
// by the caller) or fixed by a zoom or scroll until automatic scaling is restored.
class Viewport {
public:
    using AutoRanges = PerAxis<AxisRange>;

    bool isAutomatic(Axis axis) const { return m_axes[axis].automatic; }
    AxisRange range(Axis axis, const AutoRanges& automatic) const
    {
        const State& state = m_axes[axis];
        return state.automatic ? automatic[axis] : state.fixed;
    }
    void setRange(Axis axis, AxisRange range);

    // Zooms left, right, top and bottom, in that order, by `percent`. All or nothing: when one axis
    // would leave the double range, ChartError is thrown and no axis changes.
    void zoomPercent(double percent, const AutoRanges& automatic);
    // Fixes the bottom and left axes at the values under a pixel rectangle.
    void zoomToPixels(const ScaleMap& bottom, const ScaleMap& left, double leftPx, double topPx,
                      double rightPx, double bottomPx);
    // Moves the bottom and left axes so the content follows the mouse by (dx, dy) pixels.
    void scrollByPixels(const ScaleMap& bottom, const ScaleMap& left, double dxPx, double dyPx);
    // Zooms the bottom and left axes, or one of them, by `factor` about the pixel (xPx, yPx), the
    // values under it staying there, within the limits of zoomAbout(); `automatic` gives the points'
    // own spans. All or nothing: ChartError leaves both axes as they were.
    enum class ZoomAxes { Both, BottomOnly, LeftOnly };
    void zoomAboutPixel(const ScaleMap& bottom, const ScaleMap& left, double xPx, double yPx, double factor,
                        const AutoRanges& automatic, ZoomAxes axes = ZoomAxes::Both);
    // Moves a fixed `axis`, its span unchanged, so that `value` stands at `pixel` on `map`, the
    // axis's map after a new layout; an automatic axis is left alone. Where the left axis's labels
    // change width, the plot's left edge moves, and this puts the value back under the pointer.
    void keepValueAtPixel(Axis axis, const ScaleMap& map, long double value, double pixel);
    // Every axis scales automatically again, as before the first zoom. The view stays.
    void restore();

    // The period view the axes show (one bar a period), nothing for the view by days. Kept here so
    // that a step of the history holds the view with its ranges: back returns to both.
    std::optional<PeriodKind> periods() const { return m_periods; }
    void setPeriods(std::optional<PeriodKind> periods) { m_periods = periods; }

    // Two viewports are equal when every axis is automatic in both or fixed at the same range.
    // The range an automatic axis kept from before takes no part: the user sees the same view.
    friend bool operator==(const Viewport&, const Viewport&) = default;

private:
    struct State {
        bool automatic = true;
        AxisRange fixed;
        friend bool operator==(const State& a, const State& b)
        {
            return a.automatic == b.automatic && (a.automatic || a.fixed == b.fixed);
        }
    };
    PerAxis<State> m_axes;
    std::optional<PeriodKind> m_periods;
};

// What a left-button press and release mean: a drag down and to the right by more than 16 pixels
// each way zooms; one up and to the left by more than 16 each way restores; anything else, such as
// a click or a diagonal the other way, does nothing.
enum class DragAction { None, Zoom, Restore };
inline constexpr int DragThresholdPx = 16;
DragAction classifyDrag(int pressX, int pressY, int releaseX, int releaseY);
