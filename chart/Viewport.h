#pragma once

#include "chart/Axis.h"
#include "chart/ChartError.h"
#include "chart/ScaleMap.h"


// The percentage zoom of one range by p percent: each end moves inwards by (max - min) *
// (p - 100) %, so 105 shows the middle 90 % and 95 shows 110 %. Ends that cross are swapped, and
// a range narrower than 1e-10 becomes [min, min + 1e-10], so a zero range can be zoomed at all.
// Throws ChartError when p or the result is not a finite number.
AxisRange zoomByPercent(AxisRange range, double percent);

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
    // Every axis scales automatically again, as before the first zoom.
    void restore();

private:
    struct State {
        bool automatic = true;
        AxisRange fixed;
    };
    PerAxis<State> m_axes;
};

// What a left-button press and release mean: a drag down and to the right by more than 16 pixels
// each way zooms; one up and to the left by more than 16 each way restores; anything else, such as
// a click or a diagonal the other way, does nothing.
enum class DragAction { None, Zoom, Restore };
inline constexpr int DragThresholdPx = 16;
DragAction classifyDrag(int pressX, int pressY, int releaseX, int releaseY);
