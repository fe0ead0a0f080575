#include "chart/ChartZoomer.h"

#include "chart/ChartError.h"
#include "chart/LineChartWidget.h"

#include <QMouseEvent>
#include <QPainter>

bool ChartZoomer::handle(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent&>(event));
    case QEvent::MouseMove:
        if (!m_dragging)
            return false;
        m_rubberBand = QRect(m_pressPoint, static_cast<QMouseEvent&>(event).position().toPoint());
        canvas().update();
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_dragging || static_cast<QMouseEvent&>(event).button() != Qt::LeftButton)
            return false;
        release(static_cast<QMouseEvent&>(event).position().toPoint());
        return true;
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent&>(event));
    default:
        return false;
    }
}

bool ChartZoomer::press(const QMouseEvent& event)
{
    if (canvas().isDragging())
        return false;
    if (event.button() == Qt::BackButton || event.button() == Qt::ForwardButton) {
        if (event.button() == Qt::BackButton)
            canvas().goBack();
        else
            canvas().goForward();
        return true;
    }
    const QPoint point = event.position().toPoint();
    const ChartLayout& layout = canvas().currentLayout();
    // Shift and a left drag on the plot select instead; on an axis's strip they zoom as without it.
    const bool selects = (event.modifiers() & Qt::ShiftModifier) && layout.plot.contains(point);
    if (event.button() != Qt::LeftButton || selects || chartAreaAt(layout, canvas().height(), point) == ChartArea::Outside
        || !canvas().claimDrag(this))
        return false;
    m_dragging = true;
    m_pressPoint = point;
    return true;
}

void ChartZoomer::release(QPoint point)
{
    m_dragging = false;
    canvas().releaseDrag(this);
    m_rubberBand.reset();
    const DragAction action = classifyDrag(m_pressPoint.x(), m_pressPoint.y(), point.x(), point.y());
    // A click, a press and release that neither zooms nor restores, ends the selection.
    if (action == DragAction::None && point == m_pressPoint)
        canvas().clearSelection();
    switch (action) {
    case DragAction::Zoom:
        try {
            canvas().zoomToRect(QRect(m_pressPoint, point));
        } catch (const ChartError&) {
            // A rectangle beyond the double range zooms to nothing; the view stays put.
        }
        break;
    case DragAction::Restore:
        canvas().restoreAutoScale();
        break;
    case DragAction::None:
        break;
    }
    canvas().update();
}

bool ChartZoomer::key(const QKeyEvent& event)
{
    // Ctrl with "+" and "-" belongs to the window's shortcuts, not to these keys.
    if (!isPlainKey(event))
        return false;
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        emit canvas().zoomInRequested();
        return true;
    case Qt::Key_Minus:
        emit canvas().zoomOutRequested();
        return true;
    case Qt::Key_Home:
    case Qt::Key_0:
        canvas().restoreAutoScale();
        return true;
    case Qt::Key_Y:
        try {
            canvas().fitHeightToView();
        } catch (const ChartError&) {
            // A height beyond the double range is not taken; the view stays put.
        }
        return true;
    case Qt::Key_Escape:
        if (!m_dragging)
            return false;
        // The rubber band goes; the release that follows does nothing.
        m_dragging = false;
        canvas().releaseDrag(this);
        m_rubberBand.reset();
        canvas().update();
        return true;
    default:
        return false;
    }
}

void ChartZoomer::drawRubberBand(QPainter& painter) const
{
    if (!m_rubberBand)
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rubberBand->normalized());
}
