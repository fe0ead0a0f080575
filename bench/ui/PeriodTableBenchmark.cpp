// The table of totals at the most periods a file can have: one month each of the years 1000 to
// 9999, 108,000 rows. What a user waits for: the rows made afresh for new totals (a view switch,
// a load), a sort by a column of numbers, the texts of a screenful of rows as a scroll repaints
// them, and the copy of every row. The bars' own making, which the chart does before any of it,
// is timed beside them.
//
// Usage: period_table_benchmark [google benchmark flags]
// Goals, judged on the fastest repetition: new totals shown within 16 ms beyond the bars (a
// frame), a sort within 100 ms, a screenful of 50 rows within 4 ms, the copy of all rows within 1 s.

#include "bench/support/FastestRepetition.h"
#include "chart/LineSeries.h"
#include "chart/PeriodBars.h"
#include "window/PeriodTableModel.h"

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int ScreenRows = 50;

// A point on the first of every month from January 1000 to December 9999.
const LineSeries& Months()
{
    static const LineSeries* series = [] {
        auto* points = new LineSeries;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> figure(1, 1000);
        for (int year = 1000; year <= 9999; ++year) {
            for (int month = 1; month <= 12; ++month)
                points->append(static_cast<double>(points->count()), figure(random), u"", *DayNumberOf({year, month, 1}));
        }
        return points;
    }();
    return *series;
}

const QLocale& Russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

std::shared_ptr<const PeriodTotals> TotalsOf(const std::shared_ptr<const PeriodBars>& bars)
{
    return {bars, &bars->totals};
}

void MakeBars(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(makePeriodBars(Months(), PeriodKind::Month, {}, Russian()));
    state.counters["rows"] = double(Months().count());
}

// New totals of other periods: the rows made afresh, sorted by the period.
void NewTotals(benchmark::State& state)
{
    const auto months = TotalsOf(makePeriodBars(Months(), PeriodKind::Month, {}, Russian()));
    const auto weeks = TotalsOf(makePeriodBars(Months(), PeriodKind::Week, {}, Russian()));
    PeriodTableModel model;
    bool week = false;
    for (auto _ : state) {
        week = !week;
        model.setTotals(week ? weeks : months, ',', Russian());
    }
}

void SortByTotal(benchmark::State& state)
{
    PeriodTableModel model;
    model.setTotals(TotalsOf(makePeriodBars(Months(), PeriodKind::Month, {}, Russian())), ',', Russian());
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        model.sort(PeriodTableModel::TotalColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

// Every cell of 50 rows at a place anywhere in the table, as a scroll there repaints them.
void ScreenOfRows(benchmark::State& state)
{
    PeriodTableModel model;
    model.setTotals(TotalsOf(makePeriodBars(Months(), PeriodKind::Month, {}, Russian())), ',', Russian());
    model.sort(PeriodTableModel::TotalColumn, Qt::DescendingOrder);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> first(0, model.rowCount() - ScreenRows);
    for (auto _ : state) {
        const int top = first(random);
        for (int row = top; row < top + ScreenRows; ++row) {
            for (int column = 0; column < PeriodTableModel::ColumnCount; ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
        }
    }
}

void CopyAllRows(benchmark::State& state)
{
    PeriodTableModel model;
    model.setTotals(TotalsOf(makePeriodBars(Months(), PeriodKind::Month, {}, Russian())), ',', Russian());
    for (auto _ : state) {
        QString text;
        for (int row = 0; row < model.rowCount(); ++row)
            text += model.rowTexts(row).join(u'\t') + u'\n';
        benchmark::DoNotOptimize(text.data());
    }
}

}  // namespace

BENCHMARK(MakeBars)->Unit(benchmark::kMillisecond);
BENCHMARK(NewTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenOfRows)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyAllRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoals (fastest repetition of each), 108,000 months\n");
    reporter.printTime("the bars made (the chart's, for reference)", "MakeBars", 1000);
    reporter.printTime("new totals shown in the table", "NewTotals", 16);
    reporter.printTime("sort by the total", "SortByTotal", 100);
    reporter.printTime("a screenful of 50 rows", "ScreenOfRows", 4);
    reporter.printTime("the copy of every row", "CopyAllRows", 1000);
    benchmark::Shutdown();
    return 0;
}
