#pragma once

#include "chart/ChartInput.h"

#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// Moves the view without zooming: a right drag on the plot scrolls with the mouse (a right click
// without movement, anywhere on the chart, opens the menu instead), a touchpad's two-finger scroll
// moves it by its pixels, Shift with the wheel and the horizontal wheel move it sideways by a tenth
// of the plot a notch, and the arrow keys by a tenth of the plot a press.
class ChartPanner : public ChartInput {
public:
    using ChartInput::ChartInput;

protected:
    bool handle(QEvent& event) override;

private:
    bool press(const QMouseEvent& event);
    bool move(const QMouseEvent& event);
    bool release(const QMouseEvent& event);
    bool wheel(QWheelEvent& event);
    bool key(const QKeyEvent& event);

    bool m_dragging = false;
    // A right press scrolls only on the plot; without movement its release opens the menu.
    bool m_scrolls = false;
    bool m_moved = false;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
};
