// Times a followed file keeping up: one line appended to a followed file of many lines, from the
// look at the file to the points handed to the chart (the repaint request), against reading just
// the appended bytes; and «Обновить» of a file against a fresh load of it, both ending with the
// points on the chart. The files come from StatisticsFileGenerator and are kept in
// QUELLBROOK_BENCH_DIR (/tmp/quellbrook-bench when unset).

#include "batch/StatisticsChart.h"
#include "bench/logic/StatisticsFileGenerator.h"
#include "chart/LineSeries.h"
#include "logic/FileFollower.h"
#include "logic/StatisticsLoad.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char DecimalSeparator = ',';

std::filesystem::path BenchDirectory()
{
    const char* configured = std::getenv("QUELLBROOK_BENCH_DIR");
    return configured && *configured ? configured : "/tmp/quellbrook-bench";
}

// A copy of the generated file of `lineCount` lines that the benchmark may append to.
std::filesystem::path FollowedFile(std::int64_t lineCount)
{
    std::filesystem::create_directories(BenchDirectory());
    const auto generated = BenchDirectory()
        / ("statistics-" + std::to_string(lineCount) + "-" + std::to_string(StatisticsFileGenerator::DefaultSeed) + ".txt");
    if (!std::filesystem::exists(generated))
        writeStatisticsFile(generated, static_cast<std::size_t>(lineCount));
    const auto followed = BenchDirectory() / ("followed-" + std::to_string(lineCount) + ".txt");
    std::filesystem::copy_file(generated, followed, std::filesystem::copy_options::overwrite_existing);
    return followed;
}

// Writes the generator's next line at the end of the file open as `fd`, and returns it.
std::string AppendALine(benchmark::State& state, StatisticsFileGenerator& generator, int fd)
{
    std::string line;
    generator.appendLine(line);
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        state.SkipWithError("cannot append");
    return line;
}

// One line appended, then one look: only the new bytes are read and reduced, and the points of
// the new line handed to a series that holds the file's points already.
void AppendOneLine(benchmark::State& state)
{
    const auto file = FollowedFile(state.range(0));
    FileFollower follower(file, DecimalSeparator);
    LineSeries series([] { });
    FileFollower::Update loaded = follower.readAgain();
    AppendFigurePoints(series, loaded.lines.lines, loaded.lines.figures, loaded.lines.days, 0, FailedPoint::Skip);
    StatisticsFileGenerator generator(7);
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const std::uint64_t readBefore = follower.bytesRead();
    std::uint64_t appendedBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        appendedBytes += AppendALine(state, generator, fd).size();
        state.ResumeTiming();
        FileFollower::Update update = follower.poll(false);
        AppendFigurePoints(series, update.lines.lines, update.lines.figures, update.lines.days, 0, FailedPoint::Skip);
        benchmark::DoNotOptimize(update.outcome.texts);
    }
    ::close(fd);
    // The bytes read beyond those appended: the few compared before each new piece, never the file.
    state.counters["old_bytes_read_per_look"] =
        double(follower.bytesRead() - readBefore - appendedBytes) / double(state.iterations());
    state.counters["points"] = double(series.count());
}

// The floor: reading the appended line's bytes alone, after a stat of the file.
void ReadAppendedBytesOnly(benchmark::State& state)
{
    const auto file = FollowedFile(state.range(0));
    StatisticsFileGenerator generator(7);
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string line = AppendALine(state, generator, fd);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        state.ResumeTiming();
        struct stat status {};
        ::stat(file.c_str(), &status);
        std::string bytes(line.size(), '\0');
        benchmark::DoNotOptimize(::pread(fd, bytes.data(), bytes.size(), end - static_cast<off_t>(line.size())));
    }
    ::close(fd);
}

// «Обновить»: the file read again by the follower, the last load's points replaced.
void Reload(benchmark::State& state)
{
    const auto file = FollowedFile(state.range(0));
    FileFollower follower(file, DecimalSeparator);
    LineSeries series([] { });
    for (auto _ : state) {
        FileFollower::Update update = follower.readAgain();
        series.truncate(0);
        AppendFigurePoints(series, update.lines.lines, update.lines.figures, update.lines.days, 0, FailedPoint::Skip);
        benchmark::DoNotOptimize(update.outcome.texts);
    }
}

// A fresh load of the same file, as "Загрузить" hands it to the chart without drawing.
void FreshLoad(benchmark::State& state)
{
    const auto file = FollowedFile(state.range(0));
    LineSeries series([] { });
    for (auto _ : state) {
        const ReducedFile reduced = LoadReducedFile(file, DecimalSeparator);
        series.clear();
        AppendFigurePoints(series, reduced.lines, reduced.figures, reduced.days, 0, FailedPoint::Skip);
        benchmark::DoNotOptimize(FinishLoad(reduced.lines, reduced.figures, DecimalSeparator).texts);
    }
}

BENCHMARK(AppendOneLine)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(ReadAppendedBytesOnly)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(FreshLoad)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Reload)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
