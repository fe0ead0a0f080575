// Repaint and append at scale. Goals, as ratios within one run: a repaint with 1M points within
// 2x of the repaint with 1k, 10M within 5x; appending 10M points at most 10 % slower per point than
// appending 1k; the readout's lookup and one wheel step with its repaint at 10M points each at most
// 1.2x the same at 1k. The ratios, of the fastest repetition of each, are printed after the table.
// Two goals are times a user waits: a move of the pointer with the readout it brings at most 2 ms
// at 10M points, the statistics of a stretch of points at most 5 ms at 1M and 40 ms at 10M, and a
// step of the keyboard cursor with the readout's text it brings at most 1 ms at 10M. The summary
// assistive technology reads is worked out once a change of the points: asked again at 10M points
// it costs at most 1.2x the same at 1k. The moving average and the running total turned off and on
// at 10M redraw within 5x the 1k repaint, as any repaint at 10M does.
#include "batch/ChartTexts.h"
#include "bench/support/FastestRepetition.h"
#include "chart/LineChartWidget.h"
#include "chart/LinePath.h"
#include "chart/RangeStatistics.h"
#include "chart/Readout.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <time.h>

namespace {

// A pool of made-up daily figures and their texts, cycled, so that making them costs nothing.
struct Figures {
    Figures()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(0, 500);
        for (int i = 0; i < 4096; ++i) {
            values.push_back(std::round(value(random) * 100) / 100);
            labels.push_back(QString::number(values.back(), 'f', 2).replace(u'.', u','));
        }
    }
    std::vector<double> values;
    std::vector<QString> labels;
};

const Figures& figures()
{
    static const Figures pool;
    return pool;
}

void fill(LineSeries& series, std::size_t points)
{
    const Figures& pool = figures();
    // A day a point, as the window's load of a real file gives them.
    constexpr DayNumber FirstDay = 18262;  // 1 January 2020.
    for (std::size_t i = 0; i < points; ++i)
        series.append(double(i), pool.values[i & 4095], pool.labels[i & 4095], FirstDay + DayNumber(i % 2'000'000));
}

LineChartWidget& chartWith(std::size_t points)
{
    static std::map<std::size_t, std::unique_ptr<LineChartWidget>> charts;
    auto& chart = charts[points];
    if (!chart) {
        chart = std::make_unique<LineChartWidget>();
        chart->resize(1280, 800);
        chart->setNumberSeparators(u',', u' ');
        // The window's words, so the readout's text and the box are those a user sees.
        chart->setWording(EarningsChartWording());
        fill(chart->series(), points);
    }
    return *chart;
}

void Repaint(benchmark::State& state)
{
    // The whole picture drawn, as a paint after any change of what the chart shows; a paint that
    // changes only the pointer's marks copies the picture kept from the last one (ReadoutMove).
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    for (auto _ : state) {
        const QImage image = chart.pictureImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(Repaint)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Where a repaint's time goes: the layout alone and the line alone, without the painter.
void Layout(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    const ChartPicture picture = chart.picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutPicture(picture, chart.size(), &chart));
}
BENCHMARK(Layout)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void Line(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    const ChartLayout layout = chart.currentLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildLinePath(chart.series(), layout.bottomMap, layout.leftMap, QRectF(layout.plot), 1));
}
BENCHMARK(Line)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// The readout's lookup of the point under the pointer, at columns spread over the plot.
void Readout(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    const ChartLayout layout = chart.currentLayout();
    const QRect& plot = layout.plot;
    std::vector<QPointF> pointers;
    for (int column = plot.left(); column <= plot.right(); column += 7)
        pointers.emplace_back(column, plot.center().y());
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readoutPoint(chart.series(), layout.bottomMap, plot, pointers[next]));
        next = next + 1 < pointers.size() ? next + 1 : 0;
    }
}
BENCHMARK(Readout)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kNanosecond);

// A move of the pointer over the plot as the window gets it: the readout's point, its text with the
// day, and the repaint the move asks for.
void ReadoutMove(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const QRect plot = chart.plotArea();
    std::vector<QPointF> pointers;
    for (int column = plot.left(); column <= plot.right(); column += 7)
        pointers.emplace_back(column, plot.top() + (column * 13) % plot.height());
    std::size_t next = 0;
    for (auto _ : state) {
        QMouseEvent move(QEvent::MouseMove, pointers[next], pointers[next], Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        next = next + 1 < pointers.size() ? next + 1 : 0;
    }
}
BENCHMARK(ReadoutMove)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A step of the keyboard cursor as the window gets its key: the point the key names, the readout
// and the view kept about it, and the readout's text that assistive technology hears. The keys
// take turns, all of them over the whole series in view: a point, a tenth of the view, a month
// (the nearest point of another month is searched for), the lowest and highest in view, the ends.
void CursorStep(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    chart.setDateLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart.restoreAutoScale();
    chart.showCursor();
    const std::optional<std::size_t> start = chart.cursorPoint();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&chart, &right);
    if (!start || chart.cursorPoint() != *start + 1) {
        state.SkipWithError("the cursor did not step");
        return;
    }
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
    };
    const Key keys[] = {
        {Qt::Key_Right, {}, 0},        {Qt::Key_Right, Qt::ControlModifier, 0}, {Qt::Key_PageDown, {}, 0},
        {Qt::Key_BracketRight, {}, 35}, {Qt::Key_PageUp, {}, 0},                {Qt::Key_Left, Qt::ControlModifier, 0},
        {Qt::Key_BracketLeft, {}, 34},  {Qt::Key_Left, {}, 0},                  {Qt::Key_End, {}, 0},
        {Qt::Key_Home, {}, 0},
    };
    std::size_t next = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, keys[next].key, keys[next].modifiers, keys[next].scanCode, 0, 0, QString());
        QApplication::sendEvent(&chart, &press);
        benchmark::DoNotOptimize(chart.readoutText());
        next = next + 1 < std::size(keys) ? next + 1 : 0;
    }
    chart.hideCursor();
}
BENCHMARK(CursorStep)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The chart's summary asked again, as assistive technology asks after every change of the view:
// the statistics of every point in it are worked out once a change of the points, not each time.
void SummaryAgain(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    benchmark::DoNotOptimize(chart.accessibleSummary());
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.accessibleSummary());
}
BENCHMARK(SummaryAgain)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// The statistics of every point, as the box shows them with a daily goal set: the pass over the
// figures, the count of those at or above the goal, and the lines.
void Statistics(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    const LineSeries& series = chart.series();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (auto _ : state) {
        const RangeStatistics statistics = statisticsOf(series, 0, series.count(), 250.0);
        QStringList lines = StretchStatisticsLines(series, statistics, ',', russian);
        lines << goalShareLine(statistics);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(Statistics)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// One notch of the wheel over the plot and the repaint it asks for; in and out in turn, so the
// view stays about the whole series.
void WheelStep(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const QRect plot = chart.plotArea();
    const QPointF at = plot.topLeft() + QPointF(plot.width() * 0.37, plot.height() * 0.61);
    int notch = 120;
    for (auto _ : state) {
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &wheel);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        notch = -notch;
    }
    chart.restoreAutoScale();
}
BENCHMARK(WheelStep)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A switch of «Вид» and the whole picture of the new view: the months and the weeks in turn, so
// every switch makes its totals and bars afresh (a view shown last is kept, and comes back at once).
void switchViews(benchmark::State& state, LineChartWidget& chart)
{
    bool months = true;
    for (auto _ : state) {
        chart.setView(months ? PeriodKind::Month : PeriodKind::Week);
        benchmark::DoNotOptimize(chart.periodBars());
        const QImage image = chart.pictureImage();
        benchmark::DoNotOptimize(image.constBits());
        months = !months;
    }
    chart.setView(std::nullopt);
}

void ViewSwitch(benchmark::State& state)
{
    switchViews(state, chartWith(std::size_t(state.range(0))));
}
BENCHMARK(ViewSwitch)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over the points of a file kept for eighty years, days in order, a few hundred lines a
// day as the statistics files of the logic's benchmarks: 960 months and 4,174 weeks, where the
// points above give each switch hundreds of thousands of bars.
void ViewSwitchOfEightyYears(benchmark::State& state)
{
    static LineChartWidget chart;
    const std::size_t points = std::size_t(state.range(0));
    if (chart.series().count() != points) {
        chart.resize(1280, 800);
        chart.setNumberSeparators(u',', u' ');
        chart.setWording(EarningsChartWording());
        chart.clearPoints();
        const Figures& pool = figures();
        constexpr DayNumber FirstDay = 3653;  // 1 January 1980.
        constexpr std::size_t Days = 29'220;  // Eighty years.
        for (std::size_t i = 0; i < points; ++i)
            chart.series().append(double(i), pool.values[i & 4095], pool.labels[i & 4095],
                                  FirstDay + DayNumber(i * Days / points));
    }
    switchViews(state, chart);
}
BENCHMARK(ViewSwitchOfEightyYears)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
// «Скользящее среднее» turned off and on again, with the whole picture each time: the average is
// made once for the points and kept, so the switch is a redraw of the line or of both lines.
void AverageToggle(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    chart.setAverageDays(30);
    benchmark::DoNotOptimize(chart.trendLines());
    bool on = true;
    for (auto _ : state) {
        on = !on;
        chart.setAverageDays(on ? 30 : 0);
        const QImage image = chart.pictureImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    chart.setAverageDays(0);
}
BENCHMARK(AverageToggle)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A switch between the 7- and the 30-day average with the whole picture: each switch makes the
// moving average and its line afresh (the last one made is kept, and comes back at once).
void AverageSwitch(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    // Across repetitions too: the window a repetition starts with is not the one kept from the last.
    static bool week = true;
    for (auto _ : state) {
        chart.setAverageDays(week ? 7 : 30);
        benchmark::DoNotOptimize(chart.trendLines());
        const QImage image = chart.pictureImage();
        benchmark::DoNotOptimize(image.constBits());
        week = !week;
    }
    chart.setAverageDays(0);
}
BENCHMARK(AverageSwitch)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// «Нарастающий итог» turned on, with the whole picture, and off again: the running totals are made
// once for the points and kept, so each switch is a new view at automatic scaling and a redraw.
void RunningTotalToggle(benchmark::State& state)
{
    LineChartWidget& chart = chartWith(std::size_t(state.range(0)));
    chart.setRunningTotalShown(true);
    benchmark::DoNotOptimize(chart.trendLines());
    bool on = true;
    for (auto _ : state) {
        on = !on;
        chart.setRunningTotalShown(on);
        const QImage image = chart.pictureImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    chart.setRunningTotalShown(false);
}
BENCHMARK(RunningTotalToggle)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of a followed file in a maximised window on a full HD screen: one new day appended, and
// the repaint it brings, through the widget's own paint. The picture with the new day is drawn off
// the window's thread, and the next day's append waits for it: a frame costs the picture's drawing,
// of which `window_thread_ms` is what the window's own thread spends.
void followFrames(benchmark::State& state, bool runningTotal, int averageDays = 0)
{
    LineChartWidget chart;
    chart.resize(1920, 1000);
    chart.setNumberSeparators(u',', u' ');
    fill(chart.series(), std::size_t(state.range(0)));
    chart.setRunningTotalShown(runningTotal);
    chart.setAverageDays(averageDays);
    chart.show();
    QCoreApplication::processEvents();
    const Figures& pool = figures();
    std::size_t next = chart.series().count();
    // The followed file's days go on from its last one.
    DayNumber day = *chart.series().day(next - 1);
    const auto threadCpuNs = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    };
    const double cpuBefore = threadCpuNs();
    for (auto _ : state) {
        chart.series().append(double(next), pool.values[next & 4095], pool.labels[next & 4095], ++day);
        ++next;
        chart.repaint();
    }
    state.counters["window_thread_ms"] = (threadCpuNs() - cpuBefore) / 1e6 / double(state.iterations());
}

void FollowFrame(benchmark::State& state)
{
    followFrames(state, false);
}
BENCHMARK(FollowFrame)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same with «Нарастающий итог» shown: each new day's running total goes on from the last, so a
// frame costs what it costs without it.
void FollowFrameRunningTotal(benchmark::State& state)
{
    followFrames(state, true);
}
BENCHMARK(FollowFrameRunningTotal)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same with the 30-day «Скользящее среднее» shown: a new day changes only the windows at or
// after it, so the kept average goes on from there and a frame costs what it costs without it, the
// new day's own window, and the second line in the picture drawn off the window's thread.
void FollowFrameAverage(benchmark::State& state)
{
    followFrames(state, false, 30);
}
BENCHMARK(FollowFrameAverage)->Arg(1'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(200);

void Append(benchmark::State& state)
{
    const std::size_t points = std::size_t(state.range(0));
    // A shown widget, so each append goes through the same update() as in the window.
    LineChartWidget owner;
    owner.resize(1280, 800);
    owner.show();
    for (auto _ : state) {
        auto series = std::make_unique<LineSeries>([&owner] { owner.update(); });
        fill(*series, points);
        benchmark::DoNotOptimize(series->count());
        // Handing the memory back is not appending.
        state.PauseTiming();
        series.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Append)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoals (fastest repetition of each)\n");
    reporter.printRatio("repaint 1M / repaint 1k", "Repaint/1000000", "Repaint/1000", 2);
    reporter.printRatio("repaint 10M / repaint 1k", "Repaint/10000000", "Repaint/1000", 5);
    reporter.printRatio("append per point, 10M / 1k", "Append/10000000", "Append/1000", 1.1, 10'000);
    reporter.printRatio("readout lookup, 10M / 1k", "Readout/10000000", "Readout/1000", 1.2);
    reporter.printRatio("wheel step and repaint, 10M / 1k", "WheelStep/10000000", "WheelStep/1000", 1.2);
    reporter.printTime("pointer move with readout, 10M", "ReadoutMove/10000000", 2);
    reporter.printTime("keyboard cursor step, 10M", "CursorStep/10000000", 1);
    reporter.printRatio("summary asked again, 10M / 1k", "SummaryAgain/10000000", "SummaryAgain/1000", 1.2);
    reporter.printTime("statistics of 1M points", "Statistics/1000000", 5);
    reporter.printTime("statistics of 10M points", "Statistics/10000000", 40);
    reporter.printTime("view switch (months, weeks) and its picture, 10M, 2M days", "ViewSwitch/10000000", 100);
    reporter.printTime("view switch (months, weeks) and its picture, 10M, 80 years", "ViewSwitchOfEightyYears/10000000", 100);
    reporter.printRatio("moving average off and on, its picture, 10M / repaint 1k", "AverageToggle/10000000", "Repaint/1000", 5);
    reporter.printRatio("running total off and on, its picture, 10M / repaint 1k", "RunningTotalToggle/10000000", "Repaint/1000", 5);
    // The average's own part of a followed day's frame does not grow with the points; drawing the
    // second line adds about the same to the picture at every size.
    reporter.printRatio("followed day's frame with the 30-day average, 10M / 1k", "FollowFrameAverage/10000000",
                        "FollowFrameAverage/1000", 1.2);
    reporter.printTime("7- and 30-day average in turn, made afresh, and its picture, 10M", "AverageSwitch/10000000", 100);
    benchmark::Shutdown();
    return 0;
}
