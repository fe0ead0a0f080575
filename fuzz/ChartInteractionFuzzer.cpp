// The chart widget driven as a user would: a series of any finite values (repeated and huge ones
// included), then any sequence of wheel notches and partial deltas, touchpad pans, pinches, drags,
// keys, clears, resizes, percentage zooms, loads appending more points and pauses for the readout.
// After every event: the axes' ranges are finite and ordered, and the readout names an existing
// point or none. After the last: every coordinate the chart hands its painter is finite, and a
// paint into an image completes.
#include "chart/LineChartWidget.h"
#include "chart/RangeStatistics.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QPointingDevice>
#include <QTransform>
#include <QWheelEvent>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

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

// The points' texts, which the bottom axis shows: made once, of the lengths and kinds a file gives
// and beyond (none, a digit, a long figure, letters of other scripts).
const QString& SomeLabel(FuzzedDataProvider& input)
{
    static const QString labels[] = {
        QString(), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("-1"), QStringLiteral("12,5"),
        QStringLiteral("405.17"), QStringLiteral("1 000 000,01"), QStringLiteral("-0.000001"),
        QStringLiteral("1.7976931348623157e+308"), QStringLiteral("123456789012345678901234567890"),
        QStringLiteral("NaN"), QStringLiteral("Ёжик"), QStringLiteral("日本"), QStringLiteral("a b\tc"),
        QStringLiteral("99"), QStringLiteral("3.14")};
    return labels[input.ConsumeIntegralInRange<int>(0, std::size(labels) - 1)];
}

void AppendPoints(LineSeries& series, FuzzedDataProvider& input, int count, bool xIsIndex)
{
    double repeated = SomeValue(input);
    const QString* label = &SomeLabel(input);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        if (!input.ConsumeBool() || i == 0) {
            repeated = SomeValue(input);
            label = &SomeLabel(input);
        }
        const double last = series.empty() ? 0 : series.x(series.count() - 1);
        const double x = xIsIndex ? double(series.count()) : last + input.ConsumeIntegralInRange<int>(0, 3);
        try {
            series.append(x, repeated, *label);
        } catch (const ChartError&) {
            // X beyond the doubles' exact integers: the series refuses nothing else.
        }
    }
}

// `plot` is the chart's plot area as the event began: laid out once per event, not once per point.
QPointF SomePoint(FuzzedDataProvider& input, const LineChartWidget& chart, const QRect& plot)
{
    // Mostly on the plot, sometimes on its edges, where the first and last points stand, and
    // sometimes anywhere around the chart.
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

// Small sizes: every layout rule applies at a few hundred pixels as at a screen's width, and a
// small picture paints in a fraction of the time. From a pixel up, where the plot has no room.
constexpr int MaxWidth = 320;
constexpr int MaxHeight = 240;
void Resize(LineChartWidget& chart, FuzzedDataProvider& input)
{
    chart.resize(input.ConsumeIntegralInRange<int>(1, MaxWidth), input.ConsumeIntegralInRange<int>(1, MaxHeight));
}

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

void Drag(LineChartWidget& chart, FuzzedDataProvider& input, const QRect& plot, Qt::MouseButton button)
{
    const QPointF from = SomePoint(input, chart, plot);
    Mouse(chart, QEvent::MouseButtonPress, from, button, button);
    const int moves = input.ConsumeIntegralInRange<int>(0, 4);
    QPointF at = from;
    for (int i = 0; i < moves; ++i) {
        at = SomePoint(input, chart, plot);
        Mouse(chart, QEvent::MouseMove, at, Qt::NoButton, button);
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            Key(chart, Qt::Key_Escape);
    }
    Mouse(chart, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void Act(LineChartWidget& chart, FuzzedDataProvider& input)
{
    const int what = input.ConsumeIntegralInRange<int>(0, 11);
    // Laid out only for the events that pick points on the chart.
    const QRect plot = what <= 4 || what == 9 ? chart.plotArea() : QRect();
    switch (what) {
    case 0: {
        const int deltas[] = {120, -120, 15, -15, 240, -360};
        const int delta = input.ConsumeBool() ? deltas[input.ConsumeIntegralInRange<int>(0, 5)]
                                              : input.ConsumeIntegral<std::int16_t>();
        const QPointF at = SomePoint(input, chart, plot);
        QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        Send(chart, wheel);
        break;
    }
    case 1: {
        const QPointF at = SomePoint(input, chart, plot);
        const QPoint pixels(input.ConsumeIntegralInRange<int>(-3000, 3000), input.ConsumeIntegralInRange<int>(-3000, 3000));
        QWheelEvent wheel(at, chart.mapToGlobal(at), pixels, pixels * 3, Qt::NoButton, Qt::NoModifier,
                          Qt::ScrollUpdate, false);
        Send(chart, wheel);
        break;
    }
    case 2: {
        const QPointF at = SomePoint(input, chart, plot);
        const double value = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-100, 500) / 100.0
                                                 : AnyFiniteDouble(input);
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  chart.mapToGlobal(at), value, QPointF());
        Send(chart, pinch);
        break;
    }
    case 3:
        Drag(chart, input, plot, Qt::LeftButton);
        break;
    case 4:
        Drag(chart, input, plot, Qt::RightButton);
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
        Resize(chart, input);
        break;
    case 8:
        try {
            chart.zoomPercent(input.ConsumeBool() ? 105 : 95);
        } catch (const ChartError&) {
            // Beyond the double range: the window shows the error report, the view stays.
        }
        break;
    case 9: {
        const QPoint at = SomePoint(input, chart, plot).toPoint();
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
    // Its showing and hiding leave events for the window system and the menu, delivered here as
    // the event loop would, so they do not pile up from input to input.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QApplication::processEvents();
    }
}

// After every event: the view, ordered and finite, and the readout.
void CheckView(LineChartWidget& chart)
{
    for (const Axis axis : AllAxes) {
        const AxisRange range = chart.axisRange(axis);
        FUZZ_CHECK(std::isfinite(range.min) && std::isfinite(range.max));
        FUZZ_CHECK(range.min <= range.max);
    }
    const std::optional<std::size_t> readout = chart.readoutPoint();
    FUZZ_CHECK(!readout || *readout < chart.series().count());
    const QString text = chart.readoutText();
    if (readout) {
        FUZZ_CHECK(!text.isEmpty());
    } else if (!text.isEmpty()) {
        // A text without a point names the two points on either side of a view that holds none.
        const AxisRange x = chart.axisRange(Axis::Bottom);
        FUZZ_CHECK(!chart.view() && !pointsWithin(chart.series(), x.min, x.max));
    }
}

// After the last event, a paint whose every coordinate is checked. The widget draws the chart
// itself, with the pointer's marks over it, onto a device whose transform is no plain scale: so it
// does not draw the picture it keeps for the screen (which it hands such a device as one image) but
// every line and text of it, each checked here. Once per input, not after every event: the state
// any event leaves is the last state of the input cut after that event, which libFuzzer's
// mutations make and keep where it reaches new code.
void CheckPaint(LineChartWidget& chart)
{
    FiniteCheckingDevice device(chart.size());
    QPainter painter(&device);
    painter.setTransform(QTransform::fromScale(1, 1).shear(0, 1e-6));
    chart.render(&painter);
    painter.end();
    FUZZ_CHECK(device.drawn() > 0);
}

// After the last event, a paint into an image: the raster engine's own work on the same
// coordinates is checked by the sanitizers once per input, not after every event.
void PaintIntoImage(LineChartWidget& chart)
{
    // Into the same memory each time: an image of fresh memory costs a page fault every 4 KiB.
    static std::vector<uchar> pixels(std::size_t(MaxWidth) * MaxHeight * 4);
    const QSize size = chart.size().boundedTo(QSize(MaxWidth, MaxHeight));
    QImage image(pixels.data(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
}

}

// AddressSanitizer keeps freed memory from reuse until 256 MB more has been freed, so that a late
// use of it is caught; an input here frees a few megabytes, mostly in Qt's text shaping and
// painting, and so walks the whole of that quarantine every hundred inputs, touching fresh pages
// all along: half of an input's time went to page faults. A quarantine of 16 MB still holds what
// several whole inputs free, so a use after free within an input, or in the next one, is caught
// as before. ASAN_OPTIONS overrides it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

// One chart for the whole run, reset after each input to the state of a fresh one: a chart built
// for each input would spend most of the input resolving its fonts, style and menu. Reset at the
// input's end, it hands back the points and pictures the input gave it; the widths of texts it
// has measured stay, as Qt's own caches do.
LineChartWidget* TheChart = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Leaks are looked for once, as the run ends, not after each input. libFuzzer runs an input
    // again, and then searches the whole heap, whenever it allocated more than it freed; here about
    // half of them do, in Qt's caches (a glyph drawn at a new position, the context menu's first
    // connection), which took half of the run's time. A leak of this code is still reported, with
    // the stack that allocated it, and fails the run. A -detect_leaks given on the command line,
    // read after this one, still decides.
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    static char noLeakChecksPerInput[] = "-detect_leaks=0";
    arguments.insert(arguments.begin() + std::min(*argc, 1), noLeakChecksPerInput);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives for the whole run and is never destroyed: destroyed at exit, after Qt's own statics,
    // it would crash the run's end. So does the chart.
    static QApplication* application = new QApplication(*argc, *argv);
    Q_UNUSED(application);
    // The font database and its caches are filled once here, not inside the first input, where
    // libFuzzer would count fontconfig's own never-freed memory as a leak of that input.
    TheChart = new LineChartWidget;
    TheChart->resize(200, 100);
    TheChart->series().append(0, 1, u"1");
    TheChart->series().append(1, 2, u"2");
    QImage image(TheChart->size(), QImage::Format_ARGB32_Premultiplied);
    TheChart->render(&image);
    // So is the context menu's window, made at its first showing: a right click opens it.
    const QPointF centre = TheChart->plotArea().center();
    Mouse(*TheChart, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
    Mouse(*TheChart, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    TheChart->resetToFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    LineChartWidget& chart = *TheChart;
    Resize(chart, input);
    chart.setNumberSeparators(u',', u' ');
    chart.setTitleText(QStringLiteral("Title"));
    AppendPoints(chart.series(), input, input.ConsumeIntegralInRange<int>(1, 1000), input.ConsumeIntegralInRange<int>(0, 3) > 0);
    for (int events = 0; events < 40 && input.remaining_bytes() > 0; ++events) {
        Act(chart, input);
        CheckView(chart);
    }
    CheckPaint(chart);
    PaintIntoImage(chart);
    chart.resetToFresh();
    return 0;
}
