// The load as the user sees it: from the dialog's answer to the repainted window, against the
// logic's own load of the same file in the same run. The show-drawing box is unticked.
//
// Usage: window_load_benchmark [--lines N] [google benchmark flags]
// The file is generated once under /tmp and reused.

#include "bench/logic/LoadLikeTheWindow.h"
#include "bench/logic/StatisticsFileGenerator.h"
#include "chart/LineChartWidget.h"
#include "ui/Unit1.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <cstring>

namespace {

std::size_t g_lineCount = 1'000'000;

std::filesystem::path StatisticsFile()
{
    const std::filesystem::path file = "/tmp/quellbrook-window-bench-" + std::to_string(g_lineCount) + ".txt";
    if (!std::filesystem::exists(file))
        writeStatisticsFile(file, g_lineCount);
    return file;
}

void LogicAlone(benchmark::State& state)
{
    const auto file = StatisticsFile();
    for (auto _ : state) {
        const LoadResult result = loadLikeTheWindow(file, '.');
        benchmark::DoNotOptimize(result.points.data());
    }
    state.counters["lines"] = double(g_lineCount);
}

void IntoTheWindow(benchmark::State& state)
{
    const QString file = QString::fromStdString(StatisticsFile().string());
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh window each time: its chart keeps every point it was ever given.
        auto form = std::make_unique<TForm1>();
        form->resize(1280, 800);
        form->setOpenDialog([&](QWidget*, const QString&) { return std::optional<QString>(file); });
        form->setErrorReport([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); std::abort(); });
        form->show();
        QApplication::processEvents();
        state.ResumeTiming();

        form->Button1Click();
        form->repaint();

        state.PauseTiming();
        benchmark::DoNotOptimize(form->Series1->count());
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(g_lineCount);
}

BENCHMARK(LogicAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IntoTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0) {
            const std::string_view count = argv[i + 1];
            const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), g_lineCount);
            if (error != std::errc() || end != count.data() + count.size() || g_lineCount == 0) {
                std::fprintf(stderr, "--lines needs a whole number of lines above 0, not \"%s\"\n", argv[i + 1]);
                return 2;
            }
            for (int k = i; k + 2 < argc; ++k)
                argv[k] = argv[k + 2];
            argc -= 2;
            break;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
