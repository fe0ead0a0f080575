// Times one load of a statistics file as the window runs it, against the floor of reading the
// same file into memory and counting its line breaks, and measures the peak resident memory of a
// load. The files are made up once by StatisticsFileGenerator and kept in QUELLBROOK_BENCH_DIR
// (/tmp/quellbrook-bench when unset), so later runs read them warm from the page cache.

#include "bench/logic/LoadLikeTheWindow.h"
#include "bench/logic/StatisticsFileGenerator.h"
#include "bench/support/FastestRepetition.h"
#include "logic/Figures.h"
#include "logic/MovingAverage.h"
#include "logic/Periods.h"
#include "logic/StatisticsLoad.h"
#include "memory/HugePageBuffer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

constexpr char DecimalSeparator = ',';
constexpr std::int64_t LineCounts[] = {1'000, 100'000, 1'000'000, 10'000'000};
constexpr double MiB = 1024.0 * 1024.0;

std::filesystem::path benchDirectory()
{
    const char* configured = std::getenv("QUELLBROOK_BENCH_DIR");
    return configured && *configured ? configured : "/tmp/quellbrook-bench";
}

// The name carries the seed, so a change to the generator's seed never reuses an old file.
std::filesystem::path statisticsFile(std::int64_t lineCount)
{
    return benchDirectory()
        / ("statistics-" + std::to_string(lineCount) + "-" + std::to_string(StatisticsFileGenerator::DefaultSeed) + ".txt");
}

// Into the same kind of buffer the load reads into, so the floor pays what the load pays for memory.
HugePageBuffer readWholeFile(const std::filesystem::path& file, std::size_t& size)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open " + file.string() + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        throw std::runtime_error("Cannot stat " + file.string());
    }
    size = static_cast<std::size_t>(status.st_size);
    HugePageBuffer buffer(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, static_cast<char*>(buffer.data()) + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ::close(fd);
            throw std::runtime_error("Cannot read " + file.string());
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return buffer;
}

// Makes the file on first use and reads it once, so every timed run starts from the page cache.
const std::filesystem::path& preparedFile(std::int64_t lineCount)
{
    static std::map<std::int64_t, std::filesystem::path> prepared;
    if (const auto found = prepared.find(lineCount); found != prepared.end())
        return found->second;
    const std::filesystem::path file = statisticsFile(lineCount);
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(file.parent_path());
        writeStatisticsFile(file, static_cast<std::size_t>(lineCount));
    }
    std::size_t size = 0;
    readWholeFile(file, size);
    return prepared.emplace(lineCount, file).first->second;
}

void setCounters(benchmark::State& state, const std::filesystem::path& file)
{
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fileMiB"] = static_cast<double>(bytes) / MiB;
}

// The floor: what any program that looks at every line of the file must at least do.
void BM_ReadAndCountLineBreaks(benchmark::State& state)
{
    const std::filesystem::path& file = preparedFile(state.range(0));
    std::size_t breaks = 0;
    for (auto _ : state) {
        std::size_t size = 0;
        const auto text = readWholeFile(file, size);
        breaks = 0;
        const char* const begin = static_cast<const char*>(text.data());
        const char* end = begin + size;
        for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at)
            ++breaks;
        benchmark::DoNotOptimize(breaks);
    }
    if (breaks != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("The file does not have the expected number of lines");
    setCounters(state, file);
}

void BM_LoadLikeTheWindow(benchmark::State& state)
{
    const std::filesystem::path& file = preparedFile(state.range(0));
    for (auto _ : state) {
        LoadResult result = loadLikeTheWindow(file, DecimalSeparator);
        benchmark::DoNotOptimize(result);
    }
    setCounters(state, file);
}

// The same load with the whole text in one chunk on the calling thread: what the chunks on one
// thread per processor have to beat.
void BM_LoadInOneChunk(benchmark::State& state)
{
    const std::filesystem::path& file = preparedFile(state.range(0));
    for (auto _ : state) {
        ReducedFile reduced = LoadReducedFile(file, DecimalSeparator, std::numeric_limits<std::size_t>::max());
        benchmark::DoNotOptimize(FinishLoad(reduced.lines, reduced.figures, DecimalSeparator));
    }
    setCounters(state, file);
}

// The same with the default chunks, points not kept: the pair to compare with the one above.
void BM_LoadInChunks(benchmark::State& state)
{
    const std::filesystem::path& file = preparedFile(state.range(0));
    for (auto _ : state) {
        ReducedFile reduced = LoadReducedFile(file, DecimalSeparator);
        benchmark::DoNotOptimize(FinishLoad(reduced.lines, reduced.figures, DecimalSeparator));
    }
    setCounters(state, file);
}

void addLineCounts(benchmark::internal::Benchmark* benchmark)
{
    for (std::int64_t count : LineCounts)
        benchmark->Arg(count);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
    // With --benchmark_repetitions, the fastest repetition is what the goals below are judged on.
    FastestRepetitionReporter::addMinimumStatistic(benchmark);
}

// A load's figures and days with its days read, made once per line count, outside the timings.
const ReducedFile& loadWithDays(std::int64_t lineCount)
{
    static std::map<std::int64_t, ReducedFile> loads;
    auto found = loads.find(lineCount);
    if (found == loads.end())
        found = loads.emplace(lineCount, LoadReducedFile(preparedFile(lineCount), DecimalSeparator, 0, LineDays::Read)).first;
    return found->second;
}

// The totals of every period of one kind over a load's figures and days, as the window's period
// views and `--totals` compute them.
void BM_TotalsByPeriod(benchmark::State& state)
{
    const ReducedFile& reduced = loadWithDays(state.range(0));
    const auto kind = static_cast<PeriodKind>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(TotalsByPeriod(reduced.figures, reduced.days, kind));
    state.counters["periods"] = static_cast<double>(TotalsByPeriod(reduced.figures, reduced.days, kind).periods.size());
}

// The same over the chart benchmark's points: 10M lines whose days run five times over two million
// days in a row (5,479 years), so that a view has hundreds of thousands of periods of a few lines each,
// the hardest case for the totals' pass (most of its time goes to changing from period to period).
void BM_TotalsByPeriodOfSpreadDays(benchmark::State& state)
{
    static const auto lines = [] {
        constexpr std::size_t Count = 10'000'000;
        constexpr DayNumber FirstDay = 18262;  // 1 January 2020.
        std::pair<std::vector<double>, std::vector<DayNumber>> made;
        made.first.reserve(Count);
        made.second.reserve(Count);
        std::uint64_t random = 0x9E3779B97F4A7C15;
        for (std::size_t i = 0; i < Count; ++i) {
            random = random * 6364136223846793005 + 1442695040888963407;
            made.first.push_back(static_cast<double>(random >> 44) / 100);
            made.second.push_back(FirstDay + static_cast<DayNumber>(i % 2'000'000));
        }
        return made;
    }();
    const auto kind = static_cast<PeriodKind>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TotalsByPeriod(lines.first, lines.second, kind));
    state.counters["periods"] = static_cast<double>(TotalsByPeriod(lines.first, lines.second, kind).periods.size());
}

// The moving average of a load's lines by a window of calendar days, as the chart makes it once
// for its line of averages: the generated file runs over 80 years of days again and again, so
// each day holds a few hundred lines in no order.
void BM_MovingAverage(benchmark::State& state)
{
    const ReducedFile& reduced = loadWithDays(state.range(0));
    const int windowDays = static_cast<int>(state.range(1));
    for (auto _ : state) {
        const MovingAverage average(reduced.figures, reduced.days, windowDays);
        benchmark::DoNotOptimize(&average);
    }
}

// One window's average by the summary's rule, as the readout shows it: the window's lines added in
// their order. The last line's window is taken, after a first call has put the lines in the order
// of their days (BM_MovingAverageFirstText times that).
void BM_MovingAverageExactWindow(benchmark::State& state)
{
    const ReducedFile& reduced = loadWithDays(state.range(0));
    const MovingAverage average(reduced.figures, reduced.days, static_cast<int>(state.range(1)));
    DayNumber day = NoDay;
    for (std::size_t i = reduced.days.size(); i-- > 0 && day == NoDay;)
        day = reduced.days[i];
    benchmark::DoNotOptimize(average.exactAverage(day, reduced.figures, reduced.days));
    for (auto _ : state)
        benchmark::DoNotOptimize(average.exactAverage(day, reduced.figures, reduced.days));
    state.counters["lines"] = static_cast<double>(average.linesInWindow(day));
}

// The first text asked for of a fresh moving average: the lines put in the order of their days,
// then one window added.
void BM_MovingAverageFirstText(benchmark::State& state)
{
    const ReducedFile& reduced = loadWithDays(state.range(0));
    const auto firstDay = std::find_if(reduced.days.begin(), reduced.days.end(), [](DayNumber day) { return day != NoDay; });
    if (firstDay == reduced.days.end()) {
        state.SkipWithError("no line has a day");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto average = std::make_unique<MovingAverage>(reduced.figures, reduced.days, 30);
        state.ResumeTiming();
        benchmark::DoNotOptimize(average->exactAverage(*firstDay, reduced.figures, reduced.days));
        state.PauseTiming();
        average.reset();
        state.ResumeTiming();
    }
}

// The running totals of a load, as the chart's «Нарастающий итог» draws them, into memory of the
// caller's made once: the chart keeps them in its own.
void BM_RunningTotals(benchmark::State& state)
{
    const ReducedFile& reduced = loadWithDays(state.range(0));
    std::vector<double> totals(reduced.figures.size());
    for (auto _ : state) {
        RunningTotals(reduced.figures, {}, totals);
        benchmark::DoNotOptimize(totals.data());
    }
}

BENCHMARK(BM_ReadAndCountLineBreaks)->Apply(addLineCounts);
BENCHMARK(BM_LoadLikeTheWindow)->Apply(addLineCounts);
BENCHMARK(BM_LoadInOneChunk)->Apply(addLineCounts);
BENCHMARK(BM_LoadInChunks)->Apply(addLineCounts);
BENCHMARK(BM_TotalsByPeriod)
    ->ArgsProduct({{1'000, 1'000'000, 10'000'000},
                   {static_cast<std::int64_t>(PeriodKind::Week), static_cast<std::int64_t>(PeriodKind::Month),
                    static_cast<std::int64_t>(PeriodKind::Year), static_cast<std::int64_t>(PeriodKind::Weekday)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(BM_MovingAverage)
    ->ArgsProduct({{1'000, 1'000'000, 10'000'000}, {7, 30, 365}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(BM_MovingAverageExactWindow)
    ->ArgsProduct({{1'000'000, 10'000'000}, {7, 30, 365}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(BM_MovingAverageFirstText)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(FastestRepetitionReporter::addMinimumStatistic);
BENCHMARK(BM_RunningTotals)
    ->ArgsProduct({{1'000, 1'000'000, 10'000'000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(FastestRepetitionReporter::addMinimumStatistic);

BENCHMARK(BM_TotalsByPeriodOfSpreadDays)
    ->Arg(static_cast<std::int64_t>(PeriodKind::Week))
    ->Arg(static_cast<std::int64_t>(PeriodKind::Month))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(FastestRepetitionReporter::addMinimumStatistic);

std::string runName(const char* benchmark, std::int64_t lineCount)
{
    return std::string(benchmark) + "/" + std::to_string(lineCount);
}

// Reads a size line such as "VmHWM:  123456 kB" of /proc/self/status, in bytes.
std::size_t statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t fieldLength = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, fieldLength, field) == 0)
            return std::strtoull(line.c_str() + fieldLength, nullptr, 10) * 1024;
    }
    return 0;
}

// Loads the file in a child process and returns the child's peak resident memory in bytes. The
// peak is first reset to what the child holds right after the fork, which is little: the parent
// has given back the memory of its timed runs by then.
std::optional<std::size_t> peakResidentBytesOfLoad(const std::filesystem::path& file)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(channel[0]);
        std::size_t peak = 0;
        try {
            // Memory the parent freed but kept in its heap would otherwise be counted and reused.
            ::malloc_trim(0);
            std::ofstream("/proc/self/clear_refs") << "5";
            {
                const LoadResult result = loadLikeTheWindow(file, DecimalSeparator);
                benchmark::DoNotOptimize(result);
                peak = statusBytes("VmHWM:");
            }
        } catch (...) {
            peak = 0;
        }
        const bool written = ::write(channel[1], &peak, sizeof peak) == static_cast<ssize_t>(sizeof peak);
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    std::size_t peak = 0;
    const bool received = ::read(channel[0], &peak, sizeof peak) == static_cast<ssize_t>(sizeof peak);
    ::close(channel[0]);
    int exitStatus = 0;
    ::waitpid(child, &exitStatus, 0);
    if (!received || peak == 0)
        return std::nullopt;
    return peak;
}

void printGoals(const FastestRepetitionReporter& reporter)
{
    std::printf("\nGoals (fastest run of each; %c as decimal separator; files warm in the page cache)\n",
        DecimalSeparator);
    const auto floor1M = reporter.fastestSeconds(runName("BM_ReadAndCountLineBreaks", 1'000'000));
    const auto load1M = reporter.fastestSeconds(runName("BM_LoadLikeTheWindow", 1'000'000));
    const auto load10M = reporter.fastestSeconds(runName("BM_LoadLikeTheWindow", 10'000'000));
    if (floor1M && load1M) {
        const double ratio = *load1M / *floor1M;
        std::printf("  1M lines, load / floor:   %7.2f  (goal <= 4)   %s  load %.1f ms, floor %.1f ms\n", ratio,
            ratio <= 4 ? "met   " : "MISSED", *load1M * 1e3, *floor1M * 1e3);
    }
    if (const auto months = reporter.fastestSeconds("BM_TotalsByPeriod/10000000/" + std::to_string(static_cast<int>(PeriodKind::Month))))
        std::printf("  monthly totals, 10M lines: %7.1f ms  (goal <= 60 ms)  %s\n", *months * 1e3, *months <= 0.060 ? "met" : "MISSED");
    for (const int windowDays : MovingAverage::WindowChoices) {
        if (const auto average = reporter.fastestSeconds("BM_MovingAverage/10000000/" + std::to_string(windowDays)))
            std::printf("  %d-day moving average, 10M lines: %7.1f ms  (goal <= 100 ms)  %s\n", windowDays, *average * 1e3,
                *average <= 0.100 ? "met" : "MISSED");
    }
    if (const auto totals = reporter.fastestSeconds("BM_RunningTotals/10000000"))
        std::printf("  running totals, 10M lines: %7.1f ms  (goal <= 60 ms)  %s\n", *totals * 1e3, *totals <= 0.060 ? "met" : "MISSED");
    if (load1M && load10M) {
        const double ratio = *load10M / *load1M;
        std::printf("  load, 10M / 1M lines:     %7.2f  (goal <= 11)  %s  10M %.1f ms, 1M %.1f ms\n", ratio,
            ratio <= 11 ? "met   " : "MISSED", *load10M * 1e3, *load1M * 1e3);
    }
    for (std::int64_t lineCount : LineCounts) {
        if (!reporter.fastestSeconds(runName("BM_LoadLikeTheWindow", lineCount)))
            continue;
        const std::filesystem::path& file = preparedFile(lineCount);
        const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
        const double limit = 2 * fileBytes + 32 * MiB;
        if (const auto peak = peakResidentBytesOfLoad(file)) {
            std::printf("  peak resident, %8lld lines: %8.1f MiB for S = %7.1f MiB (goal <= 2 S + 32 MiB = %7.1f MiB)  %s\n",
                static_cast<long long>(lineCount), static_cast<double>(*peak) / MiB, fileBytes / MiB, limit / MiB,
                static_cast<double>(*peak) <= limit ? "met" : "MISSED");
        } else {
            std::printf("  peak resident, %8lld lines: could not be measured\n", static_cast<long long>(lineCount));
        }
    }
}

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        FastestRepetitionReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printGoals(reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
