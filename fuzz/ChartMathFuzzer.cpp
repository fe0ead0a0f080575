// The chart's math on any series, ranges, sizes and text widths, through any sequence of zooms,
// rubber-band zooms, scrolls and restores, as the widget drives it. Nothing may crash or hang, and
// every coordinate handed to the painter is finite and lies where it is drawn: labels on their
// axis, line segments in the plot area grown by a pixel, fills in the plot area.
#include "chart/ChartLayout.h"
#include "chart/LinePath.h"
#include "chart/LineSeries.h"
#include "chart/Scale.h"
#include "chart/Viewport.h"
#include "fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Any finite double, each bit pattern as likely as the next; a NaN or infinity becomes 0.
double AnyFiniteDouble(FuzzedDataProvider& input)
{
    const double value = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    return std::isfinite(value) ? value : 0.0;
}

// Mostly the values a screen and a file give, sometimes anything.
double SomeDouble(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return input.ConsumeIntegralInRange<int>(-1000, 1000);
    case 1:
        return input.ConsumeIntegralInRange<int>(-1000000, 1000000) / 100.0;
    case 2:
        return std::ldexp(1.0, input.ConsumeIntegralInRange<int>(-1074, 1023)) * (input.ConsumeBool() ? -1 : 1);
    default:
        return AnyFiniteDouble(input);
    }
}

AxisRange SomeRange(FuzzedDataProvider& input) { return {SomeDouble(input), SomeDouble(input)}; }

void CheckScale(AxisRange range, double lengthPx, double minSpacingPx)
{
    const Scale scale = computeScale(range, lengthPx, minSpacingPx);
    const double lo = std::min(range.min, range.max);
    const double hi = std::max(range.min, range.max);
    FUZZ_CHECK(!scale.values.empty() || hi > lo);
    FUZZ_CHECK(scale.values.size() <= std::floor(std::max(lengthPx, 1.0) / std::max(minSpacingPx, 1.0)) + 2);
    for (std::size_t i = 0; i < scale.values.size(); ++i) {
        FUZZ_CHECK(std::isfinite(scale.values[i]));
        FUZZ_CHECK(i == 0 || scale.values[i] > scale.values[i - 1]);
        FUZZ_CHECK(hi > lo ? scale.values[i] >= lo && scale.values[i] <= hi : scale.values[i] == range.min);
    }
}

bool Within(double value, double low, double high, double slack)
{
    return std::isfinite(value) && value >= low - slack && value <= high + slack;
}

// Returns the layout checked, which the next zoom or scroll works from, as the widget's would.
ChartLayout CheckLayoutAndPath(const LineSeries& series, const Viewport& viewport, QSize size, const TextMetrics& text,
                               NumberSeparators separators, const QString& title, double columnWidthPx)
{
    Viewport::AutoRanges automatic{};
    automatic[Axis::Left] = series.yRange();
    automatic[Axis::Bottom] = series.xRange();
    const ChartLayout layout = layoutChart(series, viewport.range(Axis::Bottom, automatic),
                                           viewport.range(Axis::Left, automatic), size, text, separators, title);
    const QRect& plot = layout.plot;
    FUZZ_CHECK(plot.left() <= plot.right() + 1 && plot.top() <= plot.bottom() + 1);
    for (const AxisLabel& label : layout.leftLabels)
        FUZZ_CHECK(Within(label.positionPx, plot.top(), plot.bottom(), 1));
    for (const AxisLabel& label : layout.bottomLabels) {
        FUZZ_CHECK(Within(label.positionPx, plot.left(), plot.right(), 1));
        // The text stays whole within the chart, unless it is wider than the chart.
        const double widthPx = text.widthPx(label.text);
        FUZZ_CHECK(Within(label.textLeftPx, 0, size.width(), 1e-9));
        FUZZ_CHECK(widthPx >= size.width() || label.textLeftPx + widthPx <= size.width() + 1e-9);
    }
    FUZZ_CHECK(layout.legendRows.size() <= series.count());

    const QRectF clip(plot);
    const LinePath path = buildLinePath(series, layout.bottomMap, layout.leftMap, clip, columnWidthPx);
    const double slack = 1e-6 * (1 + std::fabs(clip.right()) + std::fabs(clip.bottom()));
    const QRectF grown = clip.adjusted(-1, -1, 1, 1);
    FUZZ_CHECK(path.segments.size() < std::max<std::size_t>(series.count(), 1));
    for (const QLineF& segment : path.segments) {
        for (const QPointF& end : {segment.p1(), segment.p2()}) {
            if (!Within(end.x(), grown.left(), grown.right(), slack) || !Within(end.y(), grown.top(), grown.bottom(), slack)) {
                std::fprintf(stderr, "segment end (%.17g, %.17g) outside (%g, %g)-(%g, %g); %zu points\n", end.x(), end.y(),
                             grown.left(), grown.top(), grown.right(), grown.bottom(), series.count());
                for (std::size_t i = 0; i < series.count() && i < 40; ++i)
                    std::fprintf(stderr, "  point %zu: %.17g, %.17g\n", i, series.x(i), series.y(i));
                const AxisRange x = layout.bottomMap.range();
                const AxisRange y = layout.leftMap.range();
                std::fprintf(stderr, "  bottom %.17g..%.17g left %.17g..%.17g\n", x.min, x.max, y.min, y.max);
                FuzzFailure("segment ends lie in the plot area grown by a pixel");
            }
        }
    }
    for (const QRectF& fill : path.fills) {
        FUZZ_CHECK(fill.width() >= 0 && fill.height() >= 0);
        FUZZ_CHECK(Within(fill.left(), clip.left(), clip.right(), slack));
        FUZZ_CHECK(Within(fill.right(), clip.left(), clip.right(), slack));
        FUZZ_CHECK(Within(fill.top(), clip.top(), clip.bottom(), slack));
        FUZZ_CHECK(Within(fill.bottom(), clip.top(), clip.bottom(), slack));
    }
    return layout;
}

}  // namespace

// A quarantine of freed memory of 16 MB, not AddressSanitizer's 256: an input frees at most a few
// megabytes, so a use after free within it or the next is still caught, while walking through the
// larger quarantine made most of an input's time page faults on fresh memory. ASAN_OPTIONS
// overrides it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);

    // The scale alone, on any range, over any length a screen has (negative and zero included).
    const AxisRange scaleRange = SomeRange(input);
    const double lengthPx = input.ConsumeIntegralInRange<int>(-1000, 100000) / 4.0;
    CheckScale(scaleRange, lengthPx, input.ConsumeIntegralInRange<int>(-1000, 100000) / 16.0);

    // A widget's size and text measurement: a few pixels a character, a line about a font high.
    const QSize widgetSize(input.ConsumeIntegralInRange<int>(0, 4000), input.ConsumeIntegralInRange<int>(0, 3000));
    const double characterWidthPx = input.ConsumeIntegralInRange<int>(0, 400) / 10.0;
    TextMetrics text;
    text.widthPx = [characterWidthPx](QStringView s) { return characterWidthPx * double(s.size()); };
    text.heightPx = input.ConsumeIntegralInRange<int>(0, 1000) / 10.0;
    const NumberSeparators separators{QChar(input.ConsumeIntegral<char16_t>()), QChar(input.ConsumeIntegral<char16_t>())};
    const double columnWidthPx = 1.0 / input.ConsumeIntegralInRange<int>(1, 3);

    // Points in ascending X, with short labels.
    LineSeries series;
    const int points = input.ConsumeIntegralInRange<int>(0, 2000);
    double x = SomeDouble(input);
    for (int i = 0; i < points && input.remaining_bytes() > 0; ++i) {
        const int step = input.ConsumeIntegralInRange<int>(0, 3);
        x += step == 3 ? std::fabs(SomeDouble(input)) : step;
        const double y = input.ConsumeBool() ? SomeDouble(input) : input.ConsumeIntegralInRange<int>(-50, 50);
        const std::string label = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<int>(0, 12));
        try {
            series.append(x, y, QString::fromLatin1(label));
        } catch (const ChartError&) {
            break;  // X ran past the double range; the series keeps what it had.
        }
    }

    // With a title or without, which moves the plot's top.
    const QString title = input.ConsumeBool() ? QStringLiteral("Title") : QString();
    Viewport viewport;
    ChartLayout layout = CheckLayoutAndPath(series, viewport, widgetSize, text, separators, title, columnWidthPx);
    const int operations = input.ConsumeIntegralInRange<int>(0, 12);
    Viewport::AutoRanges automatic{};
    automatic[Axis::Left] = series.yRange();
    automatic[Axis::Bottom] = series.xRange();
    for (int i = 0; i < operations; ++i) {
        try {
            switch (input.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
                viewport.zoomPercent(105, automatic);
                break;
            case 1:
                viewport.zoomPercent(95, automatic);
                break;
            case 2:
                viewport.zoomPercent(SomeDouble(input), automatic);
                break;
            case 3: {
                // A rubber band in widget pixels, as the mouse gives it.
                const int left = input.ConsumeIntegralInRange<int>(-100, 5000);
                const int top = input.ConsumeIntegralInRange<int>(-100, 5000);
                viewport.zoomToPixels(layout.bottomMap, layout.leftMap, left, top,
                                      left + input.ConsumeIntegralInRange<int>(0, 5000),
                                      top + input.ConsumeIntegralInRange<int>(0, 5000));
                break;
            }
            case 4:
                viewport.scrollByPixels(layout.bottomMap, layout.leftMap, input.ConsumeIntegralInRange<int>(-5000, 5000),
                                        input.ConsumeIntegralInRange<int>(-5000, 5000));
                break;
            default:
                viewport.restore();
                break;
            }
        } catch (const ChartError&) {
            // A zoom or scroll beyond the double range is refused; the view stays as it was.
        }
        for (const Axis axis : AllAxes) {
            const AxisRange range = viewport.range(axis, automatic);
            FUZZ_CHECK(std::isfinite(range.min) && std::isfinite(range.max) && range.min <= range.max);
        }
        layout = CheckLayoutAndPath(series, viewport, widgetSize, text, separators, title, columnWidthPx);
    }
    return 0;
}
