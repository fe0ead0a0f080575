/*
 * Turns mouse, wheel and key events into pans of the canvas's view. handle() sends each event to
 * one handler by its type; a true result means the event was used, and false lets it go on. A
 * right press claims the canvas's drag, which is shared with the other inputs, and its release
 * gives the drag back. Scrolls from drags and wheels are made between beginViewStep() and
 * endViewStep(), and arrow keys go through panByTenth().
 */
#include "chart/ChartPanner.h"

#include "chart/ChartError.h"
#include "chart/LineChartWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

bool ChartPanner::handle(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent&>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent&>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent&>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent&>(event));
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent&>(event));
    default:
        return false;
    }
}

bool ChartPanner::press(const QMouseEvent& event)
{
    // Only a right press is taken, and only when no input holds the drag and the canvas grants it
    // to this one.
    if (event.button() != Qt::RightButton || canvas().isDragging() || !canvas().claimDrag(this))
        return false;
    const QPoint point = event.position().toPoint();
    m_dragging = true;
    // A press outside the plot is still tracked, so that a click there can open the menu, but it
    // never scrolls.
    m_scrolls = canvas().currentLayout().plot.contains(point);
    m_moved = false;
    m_pressPoint = point;
    m_lastPoint = point;
    canvas().startNewViewStep();
    return true;
}

bool ChartPanner::move(const QMouseEvent& event)
{
    if (!m_dragging)
        return false;
    const QPoint point = event.position().toPoint();
    const QPoint delta = point - m_lastPoint;
    m_lastPoint = point;
    // A move with no change is used up without counting as movement.
    if (delta.isNull())
        return true;
    m_moved = true;
    if (m_scrolls) {
        canvas().beginViewStep(ViewSteps::Input::RightDrag, std::int64_t(event.timestamp()));
        try {
            canvas().scrollByPixels(delta.x(), delta.y());
        } catch (const ChartError&) {
            // A scroll that would leave the double range is not taken; the view stays put.
        }
        // The catch sits inside the step, so endViewStep() runs even when the scroll is refused.
        canvas().endViewStep();
    }
    return true;
}

bool ChartPanner::release(const QMouseEvent& event)
{
    if (!m_dragging || event.button() != Qt::RightButton)
        return false;
    m_dragging = false;
    canvas().releaseDrag(this);
    // Any move with a nonzero change sets m_moved, so a drag that comes back to its start does not
    // open the menu.
    if (!m_moved && event.position().toPoint() == m_pressPoint)
        canvas().showContextMenu(event.globalPosition().toPoint());
    return true;
}

bool ChartPanner::wheel(QWheelEvent& event)
{
    const bool scrolls = !event.pixelDelta().isNull();
    const QPoint angle = event.angleDelta();
    // The plain wheel's notches are the magnifier's.
    if (!scrolls && angle.x() == 0 && !(event.modifiers() & Qt::ShiftModifier))
        return false;
    const ChartLayout& layout = canvas().currentLayout();
    if (canvas().isDragging() || chartAreaAt(layout, canvas().height(), event.position().toPoint()) == ChartArea::Outside)
        return false;
    const QRect plot = layout.plot;
    canvas().beginViewStep(scrolls ? ViewSteps::Input::TouchpadScroll : ViewSteps::Input::Wheel, std::int64_t(event.timestamp()));
    try {
        if (scrolls) {
            // A touchpad's two-finger scroll carries pixels and pans like a right drag.
            canvas().scrollByPixels(event.pixelDelta().x(), event.pixelDelta().y());
        } else {
            // Towards the earlier points for a turn to the left or away.
            const int notches = angle.x() != 0 ? angle.x() : angle.y();
            // For one notch (120) on a plot from 40 to 540, this gives 120 / 120 × 500 / 10 = 50
            // pixels, and −50 for −120.
            canvas().scrollByPixels(int(std::lround(notches / 120.0 * (plot.right() - plot.left()) / 10.0)), 0);
        }
    } catch (const ChartError&) {
        // A pan beyond the double range is not taken; the view stays put.
    }
    canvas().endViewStep();
    event.accept();
    return true;
}

bool ChartPanner::key(const QKeyEvent& event)
{
    if (!isPlainKey(event))
        return false;
    int columns = 0;
    int rows = 0;
    switch (event.key()) {
    case Qt::Key_Left:
        columns = -1;
        break;
    case Qt::Key_Right:
        columns = 1;
        break;
    case Qt::Key_Up:
        rows = -1;
        break;
    case Qt::Key_Down:
        rows = 1;
        break;
    default:
        return false;
    }
    try {
        canvas().panByTenth(columns, rows);
    } catch (const ChartError&) {
        // A pan beyond the double range is not taken; the view stays put.
    }
    return true;
}
