#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Passes every report on to the usual display and keeps the fastest real time per iteration of
// each benchmark, the figure least disturbed by other work on a shared machine. Goals are ratios
// of these figures, measured in the same run. A benchmark is named as "Function/arguments", e.g.
// "Repaint/1000".
class FastestRepetitionReporter : public benchmark::BenchmarkReporter {
public:
    FastestRepetitionReporter()
        : m_display(benchmark::CreateDefaultDisplayReporter())
    {
    }

    bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Each repetition, or with --benchmark_report_aggregates_only their "min" aggregate.
            const bool repetition = run.run_type == Run::RT_Iteration || run.aggregate_name == "min";
            if (!repetition || run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.args.empty() ? run.run_name.function_name
                                                               : run.run_name.function_name + "/" + run.run_name.args;
            auto [entry, added] = m_fastestSeconds.try_emplace(name, seconds);
            if (!added)
                entry->second = std::min(entry->second, seconds);
        }
        m_display->ReportRuns(runs);
    }

    void Finalize() override { m_display->Finalize(); }

    std::optional<double> fastestSeconds(const std::string& name) const
    {
        const auto found = m_fastestSeconds.find(name);
        return found == m_fastestSeconds.end() ? std::nullopt : std::optional(found->second);
    }

    // Prints slow / fast / perUnit against its goal (at most `goal`); nothing when either is missing.
    void printRatio(const char* what, const std::string& slow, const std::string& fast, double goal,
                    double perUnit = 1) const
    {
        const std::optional<double> slowSeconds = fastestSeconds(slow);
        const std::optional<double> fastSeconds = fastestSeconds(fast);
        if (!slowSeconds || !fastSeconds)
            return;
        const double ratio = *slowSeconds / *fastSeconds / perUnit;
        std::printf("  %-40s %7.2f  (goal <= %.2f)  %s  %.3f ms against %.3f ms\n", what, ratio, goal,
                    ratio <= goal ? "met   " : "MISSED", *slowSeconds * 1e3, *fastSeconds * 1e3);
    }

    // Prints the fastest time of `name` against its goal of at most `goalMs` milliseconds; nothing
    // when it is missing. For the goals stated as a time a user waits, not as a ratio.
    void printTime(const char* what, const std::string& name, double goalMs) const
    {
        const std::optional<double> seconds = fastestSeconds(name);
        if (!seconds)
            return;
        std::printf("  %-40s %7.3f ms  (goal <= %.1f ms)  %s\n", what, *seconds * 1e3, goalMs,
                    *seconds * 1e3 <= goalMs ? "met   " : "MISSED");
    }

    // Ends every benchmark registered with the "min" statistic, so the fastest repetition is
    // reported even when only aggregates are.
    static void addMinimumStatistic(benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
            return *std::min_element(times.begin(), times.end());
        });
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_display;
    std::map<std::string, double> m_fastestSeconds;
};
