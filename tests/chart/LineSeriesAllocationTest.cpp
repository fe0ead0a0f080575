// Runs every append of a growing series, one point or many at once, with each of its allocations
// failing in turn, and checks that a failed append leaves the series exactly as it was and usable.
#include "chart/LineSeries.h"
#include "tests/support/FailingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The allocation that fails, and every one after it: counted down by every operator new while
// armed, on any thread.
std::atomic<long> g_allocationsBeforeFailure = -1;

bool CountsDownToFailure(std::size_t)
{
    long left = g_allocationsBeforeFailure.load();
    while (left > 0 && !g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

// Armed for the whole program: while the count is -1 nothing fails.
const bool g_armed = (FailAllocation = CountsDownToFailure, true);

}  // namespace

namespace {

struct Snapshot {
    std::size_t count;
    AxisRange xRange;
    AxisRange yRange;
    std::pair<double, double> allYs;
    QString lastLabel;
    bool hasDays;
    std::optional<DayNumber> lastDay;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshotOf(const LineSeries& series)
{
    const std::size_t n = series.count();
    return {n, series.xRange(), series.yRange(), n ? series.yMinMax(0, n) : std::pair<double, double>{},
            n ? series.label(n - 1) : QString(), series.hasDays(), n ? series.day(n - 1) : std::nullopt};
}

// Runs `append` with its first allocation failing, then its second, and so on until it gets
// through; every failed try must leave the series as it was. Returns how many tries failed.
template<typename Append>
int AppendThroughEveryFailure(LineSeries& series, Append&& append, const std::string& what)
{
    int failures = 0;
    for (long failAt = 0;; ++failAt) {
        const Snapshot before = snapshotOf(series);
        g_allocationsBeforeFailure = failAt;
        try {
            append();
            g_allocationsBeforeFailure = -1;
            return failures;
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        g_allocationsBeforeFailure = -1;
        if (!(snapshotOf(series) == before)) {
            ADD_FAILURE() << what << ", allocation " << failAt << ": the series changed";
            return failures;
        }
    }
}

TEST(LineSeriesAllocation, AFailedAppendLeavesTheSeriesAsItWas)
{
    LineSeries series;
    int failures = 0;
    // 300 points cross the first chunk's growth steps and two levels of min/max blocks; the days
    // start at the hundredth.
    for (int i = 0; i < 300; ++i) {
        const QString label = QString::number(i) + QString(i % 7, u'x');
        const double y = (i * 37) % 101 - 50;
        const DayNumber day = i >= 100 ? i : NoDay;
        failures += AppendThroughEveryFailure(series, [&] { series.append(i, y, label, day); }, "point " + std::to_string(i));
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(series.count(), std::size_t(i) + 1);
        ASSERT_EQ(series.label(i), label);
        ASSERT_EQ(series.y(i), y);
        ASSERT_EQ(series.day(i).value_or(NoDay), day);
    }
    EXPECT_FALSE(series.day(99));
    // The min/max blocks agree with a plain scan after all those failures.
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 17; i < 290; ++i)
        lo = std::min(lo, series.y(i)), hi = std::max(hi, series.y(i));
    EXPECT_EQ(series.yMinMax(17, 290), std::make_pair(lo, hi));
    EXPECT_GT(failures, 20) << "the test should have made appends fail";
}

TEST(LineSeriesAllocation, ClearingAllocatesNothingAndTheNextAppendStillMakesRoomFirst)
{
    LineSeries series;
    for (int i = 0; i < 40; ++i)
        series.append(i, i, QString::number(i));
    g_allocationsBeforeFailure = 0;
    series.clear();  // Any allocation here would throw.
    g_allocationsBeforeFailure = -1;
    EXPECT_EQ(series.count(), 0u);
    // The first append after a clear allocates every array afresh; each of its failures leaves the
    // series empty and usable.
    ASSERT_EQ(snapshotOf(series), (Snapshot{0, {}, {}, {}, {}, false, {}}));
    AppendThroughEveryFailure(series, [&] { series.append(0, 7, u"seven"); }, "the first point after a clear");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(series.label(0), "seven");
    EXPECT_EQ(series.xRange(), (AxisRange{0, 0}));
    EXPECT_EQ(series.yRange(), (AxisRange{7, 7}));
}

// Labels for a bulk append: the number of each item, as ASCII.
struct NumberLabels {
    std::vector<std::string> texts;
    std::string_view bytes(std::size_t item) const { return texts[item]; }
    QStringView text(std::size_t item, QString& scratch) const
    {
        scratch = QString::fromStdString(texts[item]);
        return scratch;
    }
    std::size_t textBytes(std::size_t from, std::size_t to) const { return 8 * (to - from); }
};

TEST(LineSeriesAllocation, AFailedBulkAppendLeavesTheSeriesAsItWas)
{
    // Two threads' worth of points after some that end mid-block: every array and every level of
    // min/max blocks grows, and the second thread itself needs memory.
    LineSeries series;
    for (int i = 0; i < 37; ++i)
        series.append(i, -i, QString::number(i));
    std::vector<double> ys;
    std::vector<DayNumber> days;
    NumberLabels labels;
    for (int i = 0; i < 5000; ++i) {
        ys.push_back((i * 37) % 101 - 50);
        days.push_back(i);
        labels.texts.push_back(std::to_string(i));
    }
    const int failures = AppendThroughEveryFailure(series, [&] { series.appendBulk(ys, labels, 1, days); }, "the bulk append");
    ASSERT_FALSE(HasFailure());
    EXPECT_GE(failures, 3) << "the test should have made appends fail";
    ASSERT_EQ(series.count(), 5037u);
    EXPECT_EQ(series.label(5036), "4999");
    EXPECT_EQ(series.day(5036), std::optional<DayNumber>(4999));
    EXPECT_FALSE(series.day(36));
    EXPECT_EQ(series.yRange(), (AxisRange{-50, 50}));
    EXPECT_EQ(series.yMinMax(0, 37), std::make_pair(-36.0, 0.0));
}

TEST(LineSeriesAllocation, EachOfManySmallBulkAppendsFailsWhole)
{
    // As a followed file brings them: a few points at a time into arrays that have grown with room
    // to spare, some of which need more and some not.
    LineSeries series;
    int failures = 0;
    for (int bulk = 0; bulk < 120; ++bulk) {
        std::vector<double> ys;
        std::vector<DayNumber> days;
        NumberLabels labels;
        for (int i = 0; i < 23; ++i) {
            const int item = bulk * 23 + i;
            ys.push_back((item * 37) % 101 - 50);
            days.push_back(item);
            labels.texts.push_back(std::to_string(item));
        }
        failures += AppendThroughEveryFailure(series, [&] { series.appendBulk(ys, labels, LineSeries::TwoThreadPoints, days); },
                                              "bulk append " + std::to_string(bulk));
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_GE(failures, 10) << "the test should have made appends fail";
    ASSERT_EQ(series.count(), 120u * 23);
    for (std::size_t i = 0; i < series.count(); ++i) {
        ASSERT_EQ(series.y(i), double((int(i) * 37) % 101 - 50)) << "point " << i;
        ASSERT_EQ(series.label(i), QString::number(i)) << "point " << i;
        ASSERT_EQ(series.day(i), std::optional<DayNumber>(DayNumber(i))) << "point " << i;
    }
}

}  // namespace
