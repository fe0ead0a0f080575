#include "chart/ReadoutTracker.h"

#include "chart/LineChartWidget.h"
#include "chart/RangeStatistics.h"
#include "chart/Readout.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Room between the readout's text and its frame.
constexpr double ReadoutPaddingPx = 3;

QSizeF readoutTextSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * ReadoutPaddingPx + 1, metrics.height() + 2 * ReadoutPaddingPx};
}

// The text in the colours of a tooltip, on one line, inside the plot.
void paintTextBox(QPainter& painter, const QRect& plot, const QRectF& box, const QString& text, const QFont& font,
                  const QPalette& palette)
{
    painter.save();
    painter.setClipRect(plot.adjusted(0, 0, 1, 1));
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.setBrush(palette.color(QPalette::ToolTipBase));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(font);
    painter.drawText(box.adjusted(ReadoutPaddingPx, ReadoutPaddingPx, -ReadoutPaddingPx, -ReadoutPaddingPx),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

}

bool ReadoutTracker::handle(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseMove: {
        const QPointF position = static_cast<QMouseEvent&>(event).position();
        // Qt repeats the last move when the widgets under the pointer change: only a real move
        // takes the readout from the keyboard cursor.
        if (m_pinned && m_pointer == position)
            break;
        m_pinned = false;
        m_pointer = position;
        // The readout follows every move over the plot, without waiting for the pointer to rest.
        if (!canvas().isDragging())
            show(*m_pointer);
        break;
    }
    case QEvent::MouseButtonPress:
        if (!canvas().isDragging())
            hide();
        break;
    case QEvent::Leave:
        m_pointer.reset();
        if (!m_pinned)
            hide();
        break;
    default:
        break;
    }
    return false;
}

void ReadoutTracker::show(QPointF pointer)
{
    const ChartLayout& layout = canvas().currentLayout();
    const std::optional<std::size_t> found = readoutPoint(canvas().shownSeries(), layout.bottomMap, layout.plot, pointer);
    if (!found) {
        const QRect& plot = layout.plot;
        const bool onPlot = plot.contains(pointer.toPoint());
        const std::optional<std::size_t> before = onPlot ? pointBeforeEmptyView() : std::nullopt;
        if (before != m_before || (before && m_point)) {
            m_point.reset();
            m_before = before;
            canvas().update();
        }
        if (!before)
            hide();
        return;
    }
    m_before.reset();
    if (found != m_point) {
        m_point = found;
        canvas().update();
    }
}

void ReadoutTracker::pin(std::size_t point)
{
    m_pinned = true;
    m_point = point;
    m_before.reset();
    canvas().update();
}

void ReadoutTracker::unpin()
{
    if (!m_pinned)
        return;
    m_pinned = false;
    refresh();
}

void ReadoutTracker::hide()
{
    m_pinned = false;
    if (!m_point && !m_before)
        return;
    m_point.reset();
    m_before.reset();
    canvas().update();
}

std::optional<std::size_t> ReadoutTracker::pointBeforeEmptyView() const
{
    if (canvas().view())
        return std::nullopt;
    const AxisRange x = canvas().axisRange(Axis::Bottom);
    return pointBeforeEmptyStretch(canvas().series(), x.min, x.max);
}

void ReadoutTracker::refresh()
{
    // The keyboard cursor's point stays under the readout; the cursor drops it where it goes.
    if (m_pinned) {
        canvas().update();
        return;
    }
    if (m_pointer && !canvas().isDragging())
        show(*m_pointer);
    else
        hide();
}

QString ReadoutTracker::text() const
{
    if (m_before && canvas().wording().between && *m_before + 1 < canvas().series().count())
        return canvas().wording().between(canvas().series(), *m_before, canvas().dateLocale());
    if (!m_point)
        return {};
    return textOf(*m_point);
}

QString ReadoutTracker::textOf(std::size_t point) const
{
    if (const std::shared_ptr<const PeriodBars> bars = canvas().periodBars()) {
        if (point >= bars->totals.periods.size() || !canvas().wording().periodReadout)
            return {};
        return canvas().wording().periodReadout(bars->totals, point, canvas().numberSeparators(), canvas().dateLocale());
    }
    if (point >= canvas().series().count())
        return {};
    QString text = canvas().wording().readout(canvas().series(), point, canvas().dateLocale());
    if (const std::shared_ptr<const TrendLines> trends = canvas().trendLines())
        text += trends->readoutSuffix(canvas().series(), point, canvas().numberSeparators());
    return text;
}

void ReadoutTracker::draw(QPainter& painter, const ChartLayout& layout) const
{
    if (m_before && m_pointer) {
        // No point to ring: the text alone, beside the pointer.
        drawTextBox(painter, layout.plot, *m_pointer, text());
        return;
    }
    const LineSeries& series = canvas().shownSeries();
    if (!m_point || *m_point >= series.count())
        return;
    // A point far above or below the plot (zoomed in on one axis only) may lie beyond any pixel a
    // painter can take: its ring stands just off the plot's edge, out of sight, and its text inside.
    const QRect& plot = layout.plot;
    const QPointF point(pixelWithin(layout.bottomMap.toPixel(series.x(*m_point)), plot.left() - 16.0, plot.right() + 16.0),
                        pixelWithin(layout.leftMap.toPixel(series.y(*m_point)), plot.top() - 16.0, plot.bottom() + 16.0));
    const QString text = this->text();
    const QSizeF textSize = readoutTextSize(canvas().font(), text);
    const ReadoutMarks marks = placeReadout(point, textSize, plot);
    painter.save();
    // The guide runs down the plot; the ring is drawn whole even where its point lies on the plot's
    // edge, over the frame.
    painter.setClipRect(plot.adjusted(-8, -8, 8, 8));
    painter.setPen(QPen(QColor(0, 0, 160, 110), 1));
    painter.drawLine(QPointF(marks.guideX, plot.top()), QPointF(marks.guideX, plot.bottom()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A white halo under a dark ring, so it shows on the red line and on the grid alike.
    painter.setPen(QPen(Qt::white, 3.5));
    painter.drawEllipse(marks.ring, ReadoutRingRadiusPx, ReadoutRingRadiusPx);
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawEllipse(marks.ring, ReadoutRingRadiusPx, ReadoutRingRadiusPx);
    painter.restore();
    paintTextBox(painter, plot, marks.textBox, text, canvas().font(), canvas().palette());
}

void ReadoutTracker::drawTextBox(QPainter& painter, const QRect& plot, QPointF at, const QString& text) const
{
    const QRectF box = placeReadout(at, readoutTextSize(canvas().font(), text), plot).textBox;
    paintTextBox(painter, plot, box, text, canvas().font(), canvas().palette());
}

