#include "chart/ChartInput.h"

#include "chart/LineChartWidget.h"

ChartInput::ChartInput(LineChartWidget& canvas)
    : m_canvas(canvas)
{
    canvas.installEventFilter(this);
}

bool ChartInput::eventFilter(QObject* watched, QEvent* event)
{
    return watched == &m_canvas && handle(*event);
}

ChartArea chartAreaAt(const ChartLayout& layout, int chartHeight, QPoint point)
{
    // The strips of the left and bottom axes run beside the plot, to the chart's edges.
    const QRect& plot = layout.plot;
    if (plot.contains(point))
        return ChartArea::Plot;
    if (QRect(QPoint(0, plot.top()), QPoint(plot.left() - 1, plot.bottom())).contains(point))
        return ChartArea::LeftAxis;
    if (QRect(QPoint(plot.left(), plot.bottom() + 1), QPoint(plot.right(), chartHeight - 1)).contains(point))
        return ChartArea::BottomAxis;
    return ChartArea::Outside;
}
