// How points are taken away from a series, and the hook that every change of it calls first: the
// chart's drawing thread reads the series between changes, and the widget waits for it there.
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Labels of one to five ASCII bytes for a bulk append.
class DigitLabels {
public:
    std::string_view bytes(std::size_t item) const { return std::string_view("12345").substr(0, 1 + item % 5); }
    QStringView text(std::size_t, QString& scratch) const { return scratch; }
    std::size_t textBytes(std::size_t from, std::size_t to) const { return 5 * (to - from); }
};

// What a reader of the series sees of it: if the hook sees this as it was before the change, no
// part of the change was written before the hook ran.
struct Seen {
    std::size_t count;
    std::uint64_t clearCount;
    AxisRange xRange;
    AxisRange yRange;
    bool xIsIndex;
    bool hasDays;
    std::pair<double, double> allYs;
    QString lastLabel;
    std::optional<DayNumber> lastDay;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen seenIn(const LineSeries& series)
{
    const std::size_t n = series.count();
    return {n, series.clearCount(), series.xRange(), series.yRange(), series.xIsIndex(), series.hasDays(),
            n ? series.yMinMax(0, n) : std::pair<double, double>{}, n ? series.label(n - 1) : QString(),
            n ? series.day(n - 1) : std::nullopt};
}

TEST(LineSeriesChange, EveryChangeCallsTheHookBeforeItWritesAnything)
{
    const std::vector<double> ys(3000, 2.5);
    struct Case {
        const char* name;
        std::function<void(LineSeries&)> change;
        bool changes;  // Whether the series is different afterwards.
    };
    const Case cases[] = {
        {"append", [](LineSeries& s) { s.append(double(s.count()), -7, u"новая", 12); }, true},
        {"append off the index", [](LineSeries& s) { s.append(double(s.count()) + 0.5, 7, u"x"); }, true},
        {"append refused", [](LineSeries& s) { s.append(-1, 7, u"back"); }, false},
        {"bulk append on one thread", [&](LineSeries& s) { s.appendBulk(std::span(ys).first(20), DigitLabels()); }, true},
        {"bulk append on two threads", [&](LineSeries& s) { s.appendBulk(ys, DigitLabels(), 1); }, true},
        {"bulk append with days", [&](LineSeries& s) {
             const std::vector<DayNumber> days(ys.size(), 40);
             s.appendBulk(ys, DigitLabels(), 1, days);
         }, true},
        {"clear", [](LineSeries& s) { s.clear(); }, true},
        {"truncate", [](LineSeries& s) { s.truncate(700); }, true},
        {"truncate to nothing", [](LineSeries& s) { s.truncate(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries* watched = nullptr;
        std::vector<Seen> seen;
        LineSeries series({}, [&] { seen.push_back(seenIn(*watched)); });
        watched = &series;
        for (int i = 0; i < 1000; ++i)
            series.append(i, i % 40, u"y", i % 2 ? NoDay : i);
        const Seen before = seenIn(series);
        seen.clear();
        try {
            c.change(series);
        } catch (const ChartError&) {
            EXPECT_FALSE(c.changes);
        }
        EXPECT_FALSE(seen.empty()) << "the hook was not called";
        for (const Seen& each : seen)
            EXPECT_EQ(each, before) << "the hook saw a change already made";
        EXPECT_EQ(seenIn(series) == before, !c.changes);
    }
}

TEST(LineSeriesChange, TruncatingPastTheEndChangesNothing)
{
    LineSeries series;
    series.append(0, 1, u"a");
    series.append(1, 2, u"b");
    for (const std::size_t count : {std::size_t(2), std::size_t(3), SIZE_MAX}) {
        series.truncate(count);
        EXPECT_EQ(series.count(), 2u);
        EXPECT_EQ(series.clearCount(), 0u);
    }
}

// Points taken away, all (clear()) or all but the first few (truncate()), leave the series that
// appending only the kept points would have made: the same points, labels, days, ranges and
// summaries, and points appended afterwards continue from there knowing nothing of the old ones.
TEST(LineSeriesChange, TakenBackIsAsIfOnlyTheKeptPointsHadBeenAppended)
{
    struct Case {
        const char* name;
        std::function<void(LineSeries&)> takeAway;
        std::size_t kept;
    };
    const Case cases[] = {
        {"clear", [](LineSeries& s) { s.clear(); }, 0},
        {"truncate to nothing", [](LineSeries& s) { s.truncate(0); }, 0},
        {"truncate to one point", [](LineSeries& s) { s.truncate(1); }, 1},
        {"truncate to a block's end", [](LineSeries& s) { s.truncate(16); }, 16},
        {"truncate within a block", [](LineSeries& s) { s.truncate(257); }, 257},
        {"truncate past a label block", [](LineSeries& s) { s.truncate(4097); }, 4097},
        {"truncate to every point", [](LineSeries& s) { s.truncate(5000); }, 5000},
    };
    // Enough points for three levels of min/max blocks and several label blocks; labels of every
    // length up to 9, Latin-1 and wide; a day on every third point.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::vector<double> ys(5000);
    for (double& y : ys)
        y = value(random);
    const auto labelOf = [](std::size_t i) { return QString(i % 10, i % 3 ? u'é' : i % 7 ? u'x' : u'ж'); };
    const auto dayOf = [](std::size_t i) { return i % 3 ? NoDay : DayNumber(i); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries series;
        LineSeries appended;
        for (std::size_t i = 0; i < ys.size(); ++i) {
            series.append(double(i), ys[i], labelOf(i), dayOf(i));
            if (i < c.kept)
                appended.append(double(i), ys[i], labelOf(i), dayOf(i));
        }
        c.takeAway(series);
        ASSERT_EQ(series.count(), c.kept);
        EXPECT_EQ(series.empty(), c.kept == 0);
        // Truncating to every point takes nothing away.
        EXPECT_EQ(series.clearCount(), c.kept == ys.size() ? 0u : 1u);
        EXPECT_EQ(series.xRange(), appended.xRange());
        EXPECT_EQ(series.yRange(), appended.yRange());
        EXPECT_TRUE(series.xIsIndex());
        EXPECT_EQ(series.hasDays(), appended.hasDays());
        if (c.kept == 0) {
            EXPECT_EQ(series.xRange(), (AxisRange{0, 0}));
            EXPECT_EQ(series.yRange(), (AxisRange{0, 0}));
            EXPECT_FALSE(series.hasDays());
        }
        for (std::size_t i = 0; i < c.kept; i += 97) {
            EXPECT_EQ(series.label(i), appended.label(i));
            EXPECT_EQ(series.day(i), appended.day(i));
            EXPECT_EQ(series.yMinMax(i, c.kept), appended.yMinMax(i, c.kept));
        }
        // Points appended afterwards: a wide label, an empty one, and a run of ones.
        for (LineSeries* each : {&series, &appended}) {
            each->append(double(c.kept), -4000, u"четыре");
            each->append(double(c.kept + 1), 9000, u"");
            for (std::size_t i = c.kept + 2; i < c.kept + 40; ++i)
                each->append(double(i), 1, u"1");
        }
        ASSERT_EQ(series.count(), c.kept + 40);
        EXPECT_EQ(series.label(c.kept), QStringLiteral("четыре"));
        EXPECT_EQ(series.label(c.kept + 1), QString());
        EXPECT_EQ(series.yRange(), appended.yRange());
        EXPECT_EQ(series.yMinMax(0, c.kept + 40), appended.yMinMax(0, c.kept + 40));
        EXPECT_EQ(series.yMinMax(c.kept + 2, c.kept + 40), std::make_pair(1.0, 1.0));
        if (c.kept == 0) {
            EXPECT_EQ(series.yRange(), (AxisRange{-4000, 9000}));
            EXPECT_EQ(series.yMinMax(0, 40), std::make_pair(-4000.0, 9000.0));
        }
    }
}

}  // namespace
