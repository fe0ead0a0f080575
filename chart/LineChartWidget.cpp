#include "chart/LineChartWidget.h"

#include "chart/LinePath.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QFont chartFont()
{
    // Arial at 8 points; on Linux the metric-compatible Liberation Sans answers to that name.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

TextMetrics metricsFor(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return {[metrics](QStringView text) { return metrics.horizontalAdvance(text.toString()); }, metrics.height()};
}

}

LineChartWidget::LineChartWidget(QWidget* parent)
    : QWidget(parent)
    , m_series(this)
    , m_chartFont(chartFont())
    , m_titleFont(chartFont())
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

ChartLayout LineChartWidget::currentLayout() const
{
    return layoutChart(m_series, axisRange(Axis::Bottom), axisRange(Axis::Left), size(), metricsFor(m_chartFont),
                       m_separators, m_title);
}

void LineChartWidget::paintEvent(QPaintEvent*)
{
    m_series.markPainted();
    const ChartLayout layout = currentLayout();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setFont(m_chartFont);
    // Grid first, so the line lies over it.
    drawGrid(painter, layout);
    drawAxes(painter, layout);
    drawLine(painter, layout);
    drawLegend(painter, layout);
    drawTitle(painter, layout);
    drawRubberBand(painter);
}

void LineChartWidget::drawGrid(QPainter& painter, const ChartLayout& layout) const
{
    const QRect& plot = layout.plot;
    // One device pixel drawn, one left out, at any device pixel ratio: a cosmetic pen's width and
    // dashes are device pixels, where a plain pen's would grow with the ratio until the dots merge.
    QPen gridPen(QColor(128, 128, 128), 1);
    gridPen.setCosmetic(true);
    gridPen.setDashPattern({1, 1});
    painter.setPen(gridPen);
    for (const AxisLabel& label : layout.leftLabels)
        painter.drawLine(QPointF(plot.left(), label.positionPx), QPointF(plot.right(), label.positionPx));
    for (const AxisLabel& label : layout.bottomLabels)
        painter.drawLine(QPointF(label.positionPx, plot.top()), QPointF(label.positionPx, plot.bottom()));
}

void LineChartWidget::drawAxes(QPainter& painter, const ChartLayout& layout) const
{
    // The outline, the ticks and the labels. drawText writes plain text, whatever a label holds.
    const QRect& plot = layout.plot;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    const double textHeight = QFontMetricsF(m_chartFont).height();
    for (const AxisLabel& label : layout.leftLabels) {
        painter.drawLine(QPointF(plot.left() - TickLengthPx, label.positionPx), QPointF(plot.left() - 1, label.positionPx));
        const QRectF box(0, label.positionPx - textHeight / 2, layout.leftLabelRightPx, textHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine, label.text);
    }
    for (const AxisLabel& label : layout.bottomLabels) {
        painter.drawLine(QPointF(label.positionPx, plot.bottom() + 1), QPointF(label.positionPx, plot.bottom() + TickLengthPx));
        const QRectF box(label.textLeftPx, layout.bottomLabelTopPx, 1, textHeight);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, label.text);
    }
}

void LineChartWidget::drawLine(QPainter& painter, const ChartLayout& layout) const
{
    // One device pixel per column.
    const qreal ratio = devicePixelRatioF();
    painter.save();
    painter.setClipRect(layout.plot);
    painter.setPen(QPen(Qt::red, 1));
    const LinePath path = buildLinePath(m_series, layout.bottomMap, layout.leftMap, QRectF(layout.plot),
                                        1.0 / std::max<qreal>(1, ratio));
    if (!path.segments.empty())
        painter.drawLines(path.segments.data(), static_cast<int>(path.segments.size()));
    painter.restore();
    // Without a clip the painter fills these straight into the image, which keeps a million points fast.
    const QColor lineColour(Qt::red);
    for (const QRectF& fill : path.fills)
        painter.fillRect(fill, lineColour);
}

void LineChartWidget::drawLegend(QPainter& painter, const ChartLayout& layout) const
{
    if (layout.legend.isNull())
        return;
    const QRect& box = layout.legend;
    painter.fillRect(box.translated(LegendShadowPx, LegendShadowPx), Qt::black);
    painter.fillRect(box, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.save();
    painter.setClipRect(box.adjusted(1, 1, -1, -1));
    for (const LegendRow& row : layout.legendRows) {
        painter.setPen(QPen(Qt::red, 1));
        const int symbolLeft = box.left() + LegendPaddingPx;
        painter.drawLine(symbolLeft, row.symbolY, symbolLeft + LegendSymbolPx - 1, row.symbolY);
        painter.setPen(Qt::black);
        painter.drawText(row.textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.text);
    }
    painter.restore();
}

void LineChartWidget::drawTitle(QPainter& painter, const ChartLayout& layout) const
{
    painter.setFont(m_titleFont);
    painter.setPen(Qt::blue);
    painter.drawText(layout.titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                     layout.title);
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
