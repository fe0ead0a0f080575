#pragma once

#include "chart/ChartInput.h"

#include <QRect>

#include <optional>

class QPainter;

// The view's own commands: a left drag from upper left to lower right zooms to its rectangle, the
// other way restores automatic scaling, a click ends the selection; the mouse's back and forward
// buttons go through the views the chart has had; and the keys "+", "=", "-", Home, 0, Y and, while
// a rectangle is being dragged, Escape.
class ChartZoomer : public ChartInput {
public:
    using ChartInput::ChartInput;

    void drawRubberBand(QPainter& painter) const;

protected:
    bool handle(QEvent& event) override;

private:
    bool press(const QMouseEvent& event);
    void release(QPoint point);
    bool key(const QKeyEvent& event);

    bool m_dragging = false;
    QPoint m_pressPoint;
    std::optional<QRect> m_rubberBand;
};
