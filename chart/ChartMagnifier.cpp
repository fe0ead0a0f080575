#include "chart/ChartMagnifier.h"

#include "chart/ChartError.h"
#include "chart/LineChartWidget.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>

bool ChartMagnifier::handle(QEvent& event)
{
    switch (event.type()) {
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent&>(event));
    case QEvent::NativeGesture:
        return pinch(static_cast<QNativeGestureEvent&>(event));
    default:
        return false;
    }
}

bool ChartMagnifier::wheel(QWheelEvent& event)
{
    const QPointF pointer = event.position();
    const ChartLayout& layout = canvas().currentLayout();
    const ChartArea area = chartAreaAt(layout, canvas().height(), pointer.toPoint());
    if (area == ChartArea::Outside || canvas().isDragging())
        return false;
    const QRect plot = layout.plot;
    canvas().beginViewStep(ViewSteps::Input::Wheel, std::int64_t(event.timestamp()));
    if (event.angleDelta().y() != 0) {
        const Viewport::ZoomAxes axes = area == ChartArea::LeftAxis ? Viewport::ZoomAxes::LeftOnly
                                        : area == ChartArea::BottomAxis || (event.modifiers() & Qt::ControlModifier)
                                            ? Viewport::ZoomAxes::BottomOnly
                                            : Viewport::ZoomAxes::Both;
        // Over an axis strip the zoom is about the pointer's value on that axis.
        const QPointF about(std::clamp<double>(pointer.x(), plot.left(), plot.right()),
                            std::clamp<double>(pointer.y(), plot.top(), plot.bottom()));
        try {
            canvas().zoomAtPixel(about, wheelZoomFactor(event.angleDelta().y()), axes);
        } catch (const ChartError&) {
            // A zoom beyond the double range is not taken; the view stays put.
        }
    }
    canvas().endViewStep();
    event.accept();
    return true;
}

bool ChartMagnifier::pinch(QNativeGestureEvent& event)
{
    // Each pinch is one step back, however many events it sends.
    if (event.gestureType() == Qt::BeginNativeGesture)
        canvas().startNewViewStep();
    // A pinch reports the growth of its spread since the last event: 0.1 shows a tenth larger.
    if (event.gestureType() == Qt::ZoomNativeGesture && 1 + event.value() > 0) {
        canvas().beginViewStep(ViewSteps::Input::Pinch, std::int64_t(event.timestamp()));
        try {
            canvas().zoomAtPixel(event.position(), 1 / (1 + event.value()));
        } catch (const ChartError&) {
            // A zoom beyond the double range is not taken; the view stays put.
        }
        canvas().endViewStep();
    }
    event.accept();
    return true;
}
