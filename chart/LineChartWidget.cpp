#include "chart/LineChartWidget.h"

#include "chart/ChartPicture.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

LineChartWidget::LineChartWidget(QWidget* parent)
    : QWidget(parent)
    , m_series(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Viewport::AutoRanges LineChartWidget::automaticRanges() const
{
    Viewport::AutoRanges ranges;
    ranges[Axis::Left] = m_series.yRange();
    ranges[Axis::Bottom] = m_series.xRange();
    return ranges;
}

AxisRange LineChartWidget::axisRange(Axis axis) const
{
    return m_viewport.range(axis, automaticRanges());
}

void LineChartWidget::zoomPercent(double percent)
{
    m_viewport.zoomPercent(percent, automaticRanges());
    // Painted before returning, not merely scheduled: a zoom pressed during a load's pause shows at
    // once, and the zoom buttons never leave the counter ahead of the picture.
    repaint();
}

void LineChartWidget::restoreAutoScale()
{
    m_viewport.restore();
    update();
}

void LineChartWidget::zoomToRect(const QRect& rect)
{
    const ChartLayout layout = currentLayout();
    m_viewport.zoomToPixels(layout.bottomMap, layout.leftMap, rect.left(), rect.top(), rect.right(), rect.bottom());
    update();
}

void LineChartWidget::scrollByPixels(int dx, int dy)
{
    const ChartLayout layout = currentLayout();
    m_viewport.scrollByPixels(layout.bottomMap, layout.leftMap, dx, dy);
    update();
}

void LineChartWidget::setNumberSeparators(QChar decimal, QChar group)
{
    m_separators = {decimal, group};
    update();
}

void LineChartWidget::setTitleText(const QString& text)
{
    m_title = text;
    update();
}

ChartPicture LineChartWidget::picture() const
{
    ChartPicture picture;
    picture.series = &m_series;
    picture.bottomRange = axisRange(Axis::Bottom);
    picture.leftRange = axisRange(Axis::Left);
    picture.separators = m_separators;
    picture.title = m_title;
    picture.background = palette().color(QPalette::Button);
    return picture;
}

ChartLayout LineChartWidget::currentLayout() const
{
    return layoutPicture(picture(), size(), this);
}

void LineChartWidget::paintEvent(QPaintEvent*)
{
    m_series.markPainted();
    const ChartPicture shown = picture();
    const ChartLayout layout = layoutPicture(shown, size(), this);
    QPainter painter(this);
    drawChart(painter, shown, layout, devicePixelRatioF());
    drawRubberBand(painter);
}

void LineChartWidget::drawRubberBand(QPainter& painter) const
{
    if (!m_rubberBand)
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rubberBand->normalized());
}

bool LineChartWidget::canStartDrag(const ChartLayout& layout, QPoint point) const
{
    // The plot area with the strips of the left and bottom axes beside it; the line is inside.
    const QRect& plot = layout.plot;
    const QRect leftAxis(QPoint(0, plot.top()), QPoint(plot.left() - 1, plot.bottom()));
    const QRect bottomAxis(QPoint(plot.left(), plot.bottom() + 1), QPoint(plot.right(), height() - 1));
    return plot.contains(point) || leftAxis.contains(point) || bottomAxis.contains(point);
}

void LineChartWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_dragButton != Qt::NoButton)
        return;
    const QPoint point = event->position().toPoint();
    const ChartLayout layout = currentLayout();
    if (event->button() == Qt::LeftButton && canStartDrag(layout, point)) {
        m_dragButton = Qt::LeftButton;
    } else if (event->button() == Qt::RightButton && layout.plot.contains(point)) {
        m_dragButton = Qt::RightButton;
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPoint = point;
    m_lastPoint = point;
    event->accept();
}

void LineChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragButton == Qt::LeftButton) {
        m_rubberBand = QRect(m_pressPoint, point);
        update();
    } else if (m_dragButton == Qt::RightButton) {
        const QPoint delta = point - m_lastPoint;
        m_lastPoint = point;
        if (!delta.isNull()) {
            try {
                scrollByPixels(delta.x(), delta.y());
            } catch (const ChartError&) {
                // A scroll that would leave the double range is not taken; the view stays put.
            }
        }
    } else {
        QWidget::mouseMoveEvent(event);
    }
}

void LineChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != m_dragButton || m_dragButton == Qt::NoButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    m_dragButton = Qt::NoButton;
    if (event->button() == Qt::LeftButton) {
        m_rubberBand.reset();
        switch (classifyDrag(m_pressPoint.x(), m_pressPoint.y(), point.x(), point.y())) {
        case DragAction::Zoom:
            try {
                zoomToRect(QRect(m_pressPoint, point));
            } catch (const ChartError&) {
                // A rectangle beyond the double range zooms to nothing; the view stays put.
            }
            break;
        case DragAction::Restore:
            restoreAutoScale();
            break;
        case DragAction::None:
            break;
        }
        update();
    }
    event->accept();
}
