// A writer appending 1,000 lines a second to a file the window follows, offscreen, for a number of
// seconds (the argument; 60 by default): the longest the window's thread is kept from its events
// (a timer every millisecond measures the gaps: appends, label updates and the chart's repaints all
// fall in them), the 99th percentile of those gaps, how many exceed a 16 ms frame, the longest the
// window's thread itself was busy within one gap (the rest of a gap is the machine's: waiting for a
// core), and the resident memory the run adds per point. All of it is measured from the writer's
// second second on: the first brings what the window makes once (the memory its pictures are drawn
// into off its thread).

#include "bench/logic/StatisticsFileGenerator.h"
#include "chart/LineChartWidget.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWindow>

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
#include <time.h>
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

// The processor time the calling thread has used.
qint64 ThreadCpuNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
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
        // A window manager maps, frames and may resize a new window some time after show(): the
        // window as a user follows a file with it is the one it has settled to.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 500 || (form.windowHandle() && !form.windowHandle()->isExposed() && settling.elapsed() < 5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        form.setFollowing(true);
        form.loadFilePath(file);
        const std::size_t pointsBefore = form.Series1->count();
        const std::uint64_t clearsBefore = form.Series1->clearCount();
        // The whole picture of the chart as loaded drawn once, the least a frame that shows new points
        // costs; after a first paint and a first picture, which load the fonts and their glyphs.
        QCoreApplication::processEvents();
        form.Chart1->repaint();
        benchmark::DoNotOptimize(form.Chart1->pictureImage().constBits());
        {
            QElapsedTimer repaint;
            repaint.start();
            const QImage picture = form.Chart1->pictureImage();
            state.counters["one_repaint_ms"] = double(repaint.nsecsElapsed()) / 1e6;
            benchmark::DoNotOptimize(picture.constBits());
        }
        // The gaps' own storage is made and written before the memory is measured: it is the
        // benchmark's, not the window's.
        const std::size_t ticks = std::size_t(state.range(0)) * 1000 + 1000;
        std::vector<double> gapsMs(ticks);
        std::vector<double> busyMs(ticks);
        gapsMs.clear();
        busyMs.clear();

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

        // The first second is the window's once for all: the first pictures with new points, and the
        // memory they are drawn into, are made then.
        QElapsedTimer warming;
        warming.start();
        while (warming.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::size_t pointsMeasuredFrom = form.Series1->count();
        const double residentBefore = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        qint64 lastNs = clock.nsecsElapsed();
        qint64 lastCpuNs = ThreadCpuNs();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpuNow = ThreadCpuNs();
            gapsMs.push_back(double(now - lastNs) / 1e6);
            busyMs.push_back(double(cpuNow - lastCpuNs) / 1e6);
            lastNs = now;
            lastCpuNs = cpuNow;
        });
        tick.start(1);
        QTimer::singleShot(int(state.range(0) * 1000), [&] { QCoreApplication::exit(); });
        QApplication::exec();
        stop = true;
        writer.join();

        const std::size_t added = form.Series1->count() - pointsBefore;
        // The file read again from its start (its points taken away and handed over anew), which a
        // writer that only appends should never bring.
        state.counters["read_again"] = double(form.Series1->clearCount() - clearsBefore);
        state.counters["max_busy_ms"] = busyMs.empty() ? 0 : *std::max_element(busyMs.begin(), busyMs.end());
        std::sort(gapsMs.begin(), gapsMs.end());
        state.counters["max_gap_ms"] = gapsMs.empty() ? 0 : gapsMs.back();
        state.counters["p99_gap_ms"] = gapsMs.empty() ? 0 : gapsMs[gapsMs.size() * 99 / 100];
        state.counters["gaps_over_16ms"] = double(gapsMs.end() - std::upper_bound(gapsMs.begin(), gapsMs.end(), 16.0));
        state.counters["points_added"] = double(added);
        const std::size_t measuredPoints = form.Series1->count() - pointsMeasuredFrom;
        state.counters["resident_bytes_per_point"] = measuredPoints ? (ResidentBytes() - residentBefore) / double(measuredPoints) : 0;
    }
    std::filesystem::remove_all(directory);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // A first argument that is a number gives the seconds the writer writes for.
    long seconds = 60;
    if (argc > 1) {
        char* end = nullptr;
        const long given = std::strtol(argv[1], &end, 10);
        if (end != argv[1] && *end == '\0' && given > 0) {
            seconds = given;
            std::copy(argv + 2, argv + argc, argv + 1);
            --argc;
        }
    }
    benchmark::RegisterBenchmark("WriterAppending1000LinesASecond", WriterAppending1000LinesASecond)
        ->Arg(seconds)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
