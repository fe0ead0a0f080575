// The chart widget driven as a user would: a series of any finite values (repeated and huge ones
// included), then any sequence of wheel notches and partial deltas, touchpad pans, pinches, drags,
// keys, clears, resizes, percentage zooms, loads appending more points and pauses for the readout.
// After every event: the axes' ranges are finite, the readout names an existing point or none,
// every coordinate the chart hands its painter is finite, and a paint into an image completes.
#include "chart/LineChartWidget.h"
#include "fuzz/FuzzCheck.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointingDevice>
#include <QWheelEvent>

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }
bool Finite(const QRectF& r) { return Finite(r.topLeft()) && Finite(r.bottomRight()); }

// A paint engine that draws nothing and checks every coordinate it is handed.
class FiniteCheckingEngine : public QPaintEngine {
public:
    FiniteCheckingEngine()
        : QPaintEngine(AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform) {
            const QTransform& t = state.transform();
            for (const qreal component : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
                FUZZ_CHECK(std::isfinite(component));
        }
        if (state.state() & DirtyClipRegion)
            FUZZ_CHECK(Finite(QRectF(state.clipRegion().boundingRect())));
        if (state.state() & DirtyClipPath)
            checkPath(state.clipPath());
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            FUZZ_CHECK(Finite(lines[i].p1()) && Finite(lines[i].p2()));
        drawn += count;
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            FUZZ_CHECK(Finite(rects[i]));
        drawn += count;
    }
    void drawEllipse(const QRectF& rect) override
    {
        FUZZ_CHECK(Finite(rect));
        ++drawn;
    }
    void drawPath(const QPainterPath& path) override
    {
        checkPath(path);
        ++drawn;
    }
    void drawPoints(const QPointF* points, int count) override
    {
        for (int i = 0; i < count; ++i)
            FUZZ_CHECK(Finite(points[i]));
        drawn += count;
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        for (int i = 0; i < count; ++i)
            FUZZ_CHECK(Finite(points[i]));
        ++drawn;
    }
    void drawTextItem(const QPointF& at, const QTextItem&) override
    {
        FUZZ_CHECK(Finite(at));
        ++drawn;
    }
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF& source) override
    {
        FUZZ_CHECK(Finite(target) && Finite(source));
        ++drawn;
    }
    void drawImage(const QRectF& target, const QImage&, const QRectF& source, Qt::ImageConversionFlags) override
    {
        FUZZ_CHECK(Finite(target) && Finite(source));
        ++drawn;
    }
    Type type() const override { return User; }

    long drawn = 0;

private:
    static void checkPath(const QPainterPath& path)
    {
        for (int i = 0; i < path.elementCount(); ++i)
            FUZZ_CHECK(Finite(QPointF(path.elementAt(i))));
    }
};

class FiniteCheckingDevice : public QPaintDevice {
public:
    explicit FiniteCheckingDevice(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    long drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable FiniteCheckingEngine m_engine;
};

double AnyFiniteDouble(FuzzedDataProvider& input)
{
    const double value = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    return std::isfinite(value) ? value : 0.0;
}

// Mostly the values a file gives, sometimes huge ones or anything at all.
double SomeValue(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return input.ConsumeIntegralInRange<int>(-1000000, 1000000) / 100.0;
    case 1:
        return input.ConsumeBool() ? 1.7976931348623157e308 : -1.7976931348623157e308;
    case 2:
        return std::ldexp(1.0, input.ConsumeIntegralInRange<int>(-1074, 1023)) * (input.ConsumeBool() ? -1 : 1);
    default:
        return AnyFiniteDouble(input);
    }
}

void AppendPoints(LineSeries& series, FuzzedDataProvider& input, int count, bool xIsIndex)
{
    double repeated = SomeValue(input);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        if (!input.ConsumeBool() || i == 0)
            repeated = SomeValue(input);
        const double last = series.empty() ? 0 : series.x(series.count() - 1);
        const double x = xIsIndex ? double(series.count()) : last + input.ConsumeIntegralInRange<int>(0, 3);
        try {
            series.append(x, repeated, QString::number(repeated));
        } catch (const ChartError&) {
            // X beyond the doubles' exact integers: the series refuses nothing else.
        }
    }
}

QPointF SomePoint(FuzzedDataProvider& input, const LineChartWidget& chart)
{
    // Mostly on the plot, sometimes on its edges, where the first and last points stand, and
    // sometimes anywhere around the chart.
    const QRect plot = chart.plotArea();
    const int where = input.ConsumeIntegralInRange<int>(0, 4);
    if (where == 0)
        return QPointF(input.ConsumeBool() ? plot.left() : plot.right(), input.ConsumeBool() ? plot.top() : plot.bottom());
    if (where > 1)
        return QPointF(input.ConsumeIntegralInRange<int>(plot.left(), std::max(plot.left(), plot.right())),
                       input.ConsumeIntegralInRange<int>(plot.top(), std::max(plot.top(), plot.bottom())));
    return QPointF(input.ConsumeIntegralInRange<int>(-20, chart.width() + 20),
                   input.ConsumeIntegralInRange<int>(-20, chart.height() + 20));
}

void Send(QWidget& chart, QEvent& event) { QApplication::sendEvent(&chart, &event); }

void Mouse(LineChartWidget& chart, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, chart.mapToGlobal(at), button, held, Qt::NoModifier);
    Send(chart, event);
}

void Key(LineChartWidget& chart, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    Send(chart, press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    Send(chart, release);
}

void Drag(LineChartWidget& chart, FuzzedDataProvider& input, Qt::MouseButton button)
{
    const QPointF from = SomePoint(input, chart);
    Mouse(chart, QEvent::MouseButtonPress, from, button, button);
    const int moves = input.ConsumeIntegralInRange<int>(0, 4);
    QPointF at = from;
    for (int i = 0; i < moves; ++i) {
        at = SomePoint(input, chart);
        Mouse(chart, QEvent::MouseMove, at, Qt::NoButton, button);
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            Key(chart, Qt::Key_Escape);
    }
    Mouse(chart, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void Act(LineChartWidget& chart, FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 11)) {
    case 0: {
        const int deltas[] = {120, -120, 15, -15, 240, -360};
        const int delta = input.ConsumeBool() ? deltas[input.ConsumeIntegralInRange<int>(0, 5)]
                                              : input.ConsumeIntegral<std::int16_t>();
        const QPointF at = SomePoint(input, chart);
        QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        Send(chart, wheel);
        break;
    }
    case 1: {
        const QPointF at = SomePoint(input, chart);
        const QPoint pixels(input.ConsumeIntegralInRange<int>(-3000, 3000), input.ConsumeIntegralInRange<int>(-3000, 3000));
        QWheelEvent wheel(at, chart.mapToGlobal(at), pixels, pixels * 3, Qt::NoButton, Qt::NoModifier,
                          Qt::ScrollUpdate, false);
        Send(chart, wheel);
        break;
    }
    case 2: {
        const QPointF at = SomePoint(input, chart);
        const double value = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-100, 500) / 100.0
                                                 : AnyFiniteDouble(input);
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  chart.mapToGlobal(at), value, QPointF());
        Send(chart, pinch);
        break;
    }
    case 3:
        Drag(chart, input, Qt::LeftButton);
        break;
    case 4:
        Drag(chart, input, Qt::RightButton);
        break;
    case 5: {
        const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Plus, Qt::Key_Equal,
                            Qt::Key_Minus, Qt::Key_Home, Qt::Key_0, Qt::Key_Escape, Qt::Key_A};
        Key(chart, keys[input.ConsumeIntegralInRange<int>(0, 10)]);
        break;
    }
    case 6:
        chart.clearAction()->trigger();
        break;
    case 7:
        chart.resize(input.ConsumeIntegralInRange<int>(1, 900), input.ConsumeIntegralInRange<int>(1, 700));
        break;
    case 8:
        try {
            chart.zoomPercent(input.ConsumeBool() ? 105 : 95);
        } catch (const ChartError&) {
            // Beyond the double range: the window shows the error report, the view stays.
        }
        break;
    case 9: {
        const QPoint at = SomePoint(input, chart).toPoint();
        QHelpEvent rest(QEvent::ToolTip, at, chart.mapToGlobal(at));
        Send(chart, rest);
        break;
    }
    case 10:
        AppendPoints(chart.series(), input, input.ConsumeIntegralInRange<int>(1, 50), chart.series().xIsIndex());
        break;
    default:
        chart.restoreAction()->trigger();
        break;
    }
    // A menu opened by a right click would take the next events; it is closed as a user would.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void Check(LineChartWidget& chart)
{
    for (const Axis axis : AllAxes) {
        const AxisRange range = chart.axisRange(axis);
        FUZZ_CHECK(std::isfinite(range.min) && std::isfinite(range.max));
    }
    const std::optional<std::size_t> readout = chart.readoutPoint();
    FUZZ_CHECK(!readout || *readout < chart.series().count());
    FUZZ_CHECK(readout.has_value() == !chart.readoutText().isEmpty());

    FiniteCheckingDevice device(chart.size());
    chart.render(&device);
    FUZZ_CHECK(device.drawn() > 0);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives for the whole run and is never destroyed: destroyed at exit, after Qt's own statics,
    // it would crash the run's end.
    static QApplication* application = new QApplication(*argc, *argv);
    Q_UNUSED(application);
    // The font database and its caches are filled once here, not inside the first input, where
    // libFuzzer would count fontconfig's own never-freed memory as a leak of that input.
    LineChartWidget chart;
    chart.resize(200, 100);
    chart.series().append(0, 1, u"1");
    chart.series().append(1, 2, u"2");
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    LineChartWidget chart;
    chart.resize(input.ConsumeIntegralInRange<int>(1, 900), input.ConsumeIntegralInRange<int>(1, 700));
    chart.setNumberSeparators(u',', u' ');
    chart.setTitleText(QStringLiteral("Title"));
    AppendPoints(chart.series(), input, input.ConsumeIntegralInRange<int>(1, 3000), input.ConsumeIntegralInRange<int>(0, 3) > 0);
    Check(chart);
    for (int events = 0; events < 40 && input.remaining_bytes() > 0; ++events) {
        Act(chart, input);
        Check(chart);
    }
    return 0;
}
