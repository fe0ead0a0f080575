#pragma once

#include "chart/ChartInput.h"

class QNativeGestureEvent;
class QWheelEvent;

// Zooms about the pointer, the value under it staying put: the wheel's notches (both axes over the
// plot; X alone with Ctrl or over the bottom axis's strip, Y alone over the left one's) and a
// touchpad's pinch, each burst of them one step back.
class ChartMagnifier : public ChartInput {
public:
    using ChartInput::ChartInput;

protected:
    bool handle(QEvent& event) override;

private:
    bool wheel(QWheelEvent& event);
    bool pinch(QNativeGestureEvent& event);
};
