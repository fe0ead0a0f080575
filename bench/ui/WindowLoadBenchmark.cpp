// The load as the user sees it: from the dialog's answer to the repainted window, against the
// logic's own load of the same file in the same run, the lines' days read as the window reads them
// (and, for what the days cost, without them). The show-drawing box is unticked. Then the
// peak resident memory of a window that has loaded a larger file, measured in a process of its own.
//
// With the box ticked, the paced load («Показывать прорисовку»): 2,000 lines at the window's full
// size, and --paced-lines N more (0 to leave them out), each line's share of the time printed, so
// that a pace that grows with the points drawn shows.
//
// Usage: window_load_benchmark [--lines N] [--peak-lines N] [--paced-lines N] [google benchmark flags]
// Goals, judged on the fastest repetition: the window's load within 1.2x the logic alone (N lines,
// 1M by default); the window's peak resident memory at most 2 S + 64 MiB for a file of S bytes
// (--peak-lines, 10M by default, 0 to leave it out); the paced load of 2,000 lines within 4 s, and
// a line of the longer paced load within 1.2x a line of the 2,000. The files are generated once
// under /tmp.

#include "bench/logic/LoadLikeTheWindow.h"
#include "bench/logic/StatisticsFileGenerator.h"
#include "bench/support/FastestRepetition.h"
#include "chart/LineChartWidget.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::size_t g_lineCount = 1'000'000;
std::size_t g_peakLineCount = 10'000'000;
std::size_t g_pacedLineCount = 100'000;
constexpr double MiB = 1024.0 * 1024.0;

std::filesystem::path StatisticsFile(std::size_t lineCount = g_lineCount)
{
    const std::filesystem::path file = "/tmp/quellbrook-window-bench-" + std::to_string(lineCount) + ".txt";
    if (!std::filesystem::exists(file))
        writeStatisticsFile(file, lineCount);
    return file;
}

std::unique_ptr<TForm1> WindowFor(const QString& file)
{
    auto form = std::make_unique<TForm1>();
    form->resize(1280, 800);
    form->setOpenDialog([file](QWidget*, const QString&) { return std::optional<QString>(file); });
    form->setErrorReport([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); std::abort(); });
    form->show();
    QApplication::processEvents();
    return form;
}

// The peak resident memory of this process so far ("VmHWM"), in bytes.
std::size_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

// Run as `--peak-of FILE` in a process of its own: loads FILE into a fresh window, repaints it and
// prints the peak resident memory in bytes.
int MeasurePeakOf(const char* file)
{
    auto form = WindowFor(QString::fromLocal8Bit(file));
    form->Button1Click();
    form->repaint();
    std::printf("%zu\n", PeakResidentBytes());
    return 0;
}

void PrintPeakGoal(const char* program)
{
    const std::filesystem::path file = StatisticsFile(g_peakLineCount);
    std::string command = "'";
    command.append(program).append("' --peak-of '").append(file.string()).append("'");
    std::size_t peak = 0;
    if (std::FILE* child = ::popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%zu", &peak) != 1)
            peak = 0;
        ::pclose(child);
    }
    const double fileBytes = double(std::filesystem::file_size(file));
    const double limit = 2 * fileBytes + 64 * MiB;
    if (peak == 0) {
        std::printf("  window peak resident, %zu lines: could not be measured\n", g_peakLineCount);
        return;
    }
    std::printf("  window peak resident, %zu lines: %.1f MiB for S = %.1f MiB (goal <= 2 S + 64 MiB = %.1f MiB)  %s\n",
                g_peakLineCount, double(peak) / MiB, fileBytes / MiB, limit / MiB, double(peak) <= limit ? "met" : "MISSED");
}

void LogicAlone(benchmark::State& state)
{
    const auto file = StatisticsFile();
    for (auto _ : state) {
        // The window's own load, the lines' days read as the window reads them, so the ratio is the
        // window's share alone.
        const LoadResult result = loadLikeTheWindow(file, '.', KeepPoints::All, LineDays::Read);
        benchmark::DoNotOptimize(result.points.data());
    }
    state.counters["lines"] = double(g_lineCount);
}

// The same without the days, as the summary loads: what reading the days costs.
void LogicWithoutDays(benchmark::State& state)
{
    const auto file = StatisticsFile();
    for (auto _ : state) {
        const LoadResult result = loadLikeTheWindow(file, '.');
        benchmark::DoNotOptimize(result.points.data());
    }
    state.counters["lines"] = double(g_lineCount);
}

// Loads the file of `lines` lines into a fresh window for each iteration, its chart keeping every
// point it was ever given, timed from the dialog's answer to the repainted window; `paced` ticks
// the show-drawing box first.
void LoadIntoFreshWindows(benchmark::State& state, std::size_t lines, bool paced)
{
    const QString file = QString::fromStdString(StatisticsFile(lines).string());
    for (auto _ : state) {
        state.PauseTiming();
        auto form = WindowFor(file);
        form->CheckBox1->setChecked(paced);
        state.ResumeTiming();

        form->Button1Click();
        form->repaint();

        state.PauseTiming();
        benchmark::DoNotOptimize(form->Series1->count());
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
}

void IntoTheWindow(benchmark::State& state)
{
    LoadIntoFreshWindows(state, g_lineCount, false);
}

// The load with the show-drawing box ticked, from the dialog's answer to the last point shown.
void Paced(benchmark::State& state)
{
    LoadIntoFreshWindows(state, std::size_t(state.range(0)), true);
}

BENCHMARK(LogicAlone)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(LogicWithoutDays)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(IntoTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(Paced)->Arg(2'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reads `--name N` from the arguments, removing it; false with a message when N is no count.
bool TakeCount(int& argc, char** argv, const char* name, std::size_t& count, bool mayBeZero)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) != 0)
            continue;
        const std::string_view text = argv[i + 1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc() || end != text.data() + text.size() || (count == 0 && !mayBeZero)) {
            std::fprintf(stderr, "%s needs a whole number of lines%s, not \"%s\"\n", name, mayBeZero ? "" : " above 0", argv[i + 1]);
            return false;
        }
        for (int k = i; k + 2 < argc; ++k)
            argv[k] = argv[k + 2];
        argc -= 2;
        return true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!TakeCount(argc, argv, "--lines", g_lineCount, false) || !TakeCount(argc, argv, "--peak-lines", g_peakLineCount, true)
        || !TakeCount(argc, argv, "--paced-lines", g_pacedLineCount, true))
        return 2;
    if (g_pacedLineCount > 0)
        benchmark::RegisterBenchmark("Paced", Paced)->Arg(std::int64_t(g_pacedLineCount))->Unit(benchmark::kMillisecond)->Iterations(1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    if (argc == 3 && std::strcmp(argv[1], "--peak-of") == 0)
        return MeasurePeakOf(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoals (fastest repetition of each)\n");
    reporter.printRatio("into the window / logic alone", "IntoTheWindow", "LogicAlone", 1.2);
    std::printf("  (the lines' days: the logic with them / without them %.2f)\n",
                reporter.fastestSeconds("LogicAlone").value_or(0) / reporter.fastestSeconds("LogicWithoutDays").value_or(1));
    reporter.printTime("paced load of 2,000 lines", "Paced/2000", 4000);
    if (g_pacedLineCount > 0)
        reporter.printRatio("a paced line, longer load / 2,000 lines", "Paced/" + std::to_string(g_pacedLineCount), "Paced/2000",
                            1.2, double(g_pacedLineCount) / 2000);
    if (g_peakLineCount > 0)
        PrintPeakGoal(argv[0]);
    benchmark::Shutdown();
    return 0;
}
