// A writer appending 1,000 lines a second to a file the window follows, offscreen, for a number of
// seconds (the argument; 60 by default): the longest the window's thread is kept from its events
// (a timer every millisecond measures the gaps: appends, label updates and the chart's repaints all
// fall in them), the 99th percentile of those gaps, and the resident memory the run adds per point.

#include "bench/logic/StatisticsFileGenerator.h"
#include "chart/LineChartWidget.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

void WriterAppending1000LinesASecond(benchmark::State& state)
{
    const auto directory = std::filesystem::temp_directory_path() / "quellbrook-follow-writer";
    std::filesystem::create_directories(directory);
    const auto file = directory / "followed.txt";
    writeStatisticsFile(file, 100'000);
    for (auto _ : state) {
        TForm1 form;
        form.setErrorReport([&](const QString& text) { state.SkipWithError(text.toStdString().c_str()); });
        form.resize(1280, 900);
        form.show();
        form.setFollowing(true);
        form.loadFilePath(file);
        const std::size_t pointsBefore = form.Series1->count();
        // One repaint of the chart as loaded, the least a frame that shows new points costs.
        QCoreApplication::processEvents();
        QElapsedTimer repaint;
        repaint.start();
        form.Chart1->repaint();
        state.counters["one_repaint_ms"] = double(repaint.nsecsElapsed()) / 1e6;
        const double residentBefore = ResidentBytes();

        std::atomic<bool> stop = false;
        std::thread writer([&] {
            StatisticsFileGenerator generator(99);
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            // Ten lines every 10 ms, each in a write of its own.
            for (auto next = std::chrono::steady_clock::now(); fd >= 0 && !stop; next += std::chrono::milliseconds(10)) {
                for (int i = 0; i < 10; ++i) {
                    std::string line;
                    generator.appendLine(line);
                    if (::write(fd, line.data(), line.size()) < 0)
                        break;
                }
                std::this_thread::sleep_until(next);
            }
            if (fd >= 0)
                ::close(fd);
        });

        std::vector<double> gapsMs;
        QElapsedTimer clock;
        clock.start();
        qint64 lastNs = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gapsMs.push_back(double(now - lastNs) / 1e6);
            lastNs = now;
        });
        tick.start(1);
        QTimer::singleShot(int(state.range(0) * 1000), [&] { QCoreApplication::exit(); });
        QApplication::exec();
        stop = true;
        writer.join();

        std::sort(gapsMs.begin(), gapsMs.end());
        const std::size_t added = form.Series1->count() - pointsBefore;
        state.counters["max_gap_ms"] = gapsMs.empty() ? 0 : gapsMs.back();
        state.counters["p99_gap_ms"] = gapsMs.empty() ? 0 : gapsMs[gapsMs.size() * 99 / 100];
        state.counters["points_added"] = double(added);
        state.counters["resident_bytes_per_point"] = added ? (ResidentBytes() - residentBefore) / double(added) : 0;
    }
    std::filesystem::remove_all(directory);
}

BENCHMARK(WriterAppending1000LinesASecond)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
